// The network bodies that are facts of this host rather than of sockets: its host name and the name
// servers it is configured with. Sockets, address look-ups and proxies need the network layer, which this
// build does not have: they fail with a line that names the form.
#include <unistd.h>

#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "engine/script/functions/function_bodies.h"
#include "foundation/error.h"
#include "foundation/list.h"
#include "foundation/string.h"
#include "engine/runtime/system_front_end.h"

void ZVNetworkEvalHostName(ZVExecContext &x_context, ZVStringRef &r_name)
{
    r_name = nullptr;
    char t_host[256];
    if (gethostname(t_host, sizeof(t_host)) != 0)
        t_host[0] = '\0';
    t_host[sizeof(t_host) - 1] = '\0';
    if (!ZVStringCreateWithCString(t_host, r_name))
    {
        r_name = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVNetworkEvalDnsServers(ZVExecContext &x_context, ZVStringRef &r_servers)
{
    r_servers = nullptr;
    if (!x_context.CheckNetworkAccess())
        return;
    ZVAutoRelease<ZVListRef> t_list;
    if (!ZVSystemGetDNSServers(t_list.Out()) || t_list.Get() == nullptr ||
        !ZVListCopyAsString(t_list.Get(), r_servers))
    {
        r_servers = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

// ---- Sockets, address look-ups and proxies: these need the network layer, which this build does not have.

void ZVNetworkEvalOpenSockets(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the openSockets", "the network layer");
}

void ZVNetworkEvalHostAddress(ZVExecContext &x_context, ZVNameRef, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "hostAddress()", "the network layer");
}

void ZVNetworkEvalHostAddressToName(ZVExecContext &x_context, ZVStringRef, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "hostAddressToName()", "the network layer");
}

void ZVNetworkEvalPeerAddress(ZVExecContext &x_context, ZVNameRef, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "peerAddress()", "the network layer");
}

void ZVNetworkEvalThereIsAUrl(ZVExecContext &x_context, ZVStringRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "there is a url (other than file: and binfile:)", "the network layer");
}

void ZVNetworkEvalHostNameToAddress(ZVExecContext &x_context, ZVStringRef, ZVNameRef, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "hostNameToAddress()", "the network layer");
}
