// The network bodies that are facts of this host rather than of sockets: its host name and the name
// servers it is configured with. Sockets, address look-ups and proxies need the network layer, which this
// build does not have (their stand-ins are in function_hooks.cpp).
#include <unistd.h>

#include "engine/script/exec_context.h"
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
