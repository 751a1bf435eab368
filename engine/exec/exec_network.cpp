// The network bodies of the script language: the socket commands, the address functions and the host's
// own facts (its name, its name servers, its adapters' addresses).
#include "engine/exec/exec_network.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "engine/exec/network_names.h"
#include "engine/exec/sockets.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/runtime/screen.h"
#include "engine/script/variable.h"

#include <cctype>
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "platform/posix_sockets.h"

#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "engine/script/functions/function_bodies.h"
#include "foundation/error.h"
#include "foundation/list.h"
#include "foundation/string.h"
#include "engine/runtime/system_front_end.h"

// The error ids raised here.
constexpr uint32_t kZVExecErrorNetworkInterfaceAddress = 742;
// Thrown by ZVNetworkExecReadFromSocket alone, before it has touched "the result" or "it".
constexpr uint32_t kZVExecErrorReadDatagramStream = 779;

// Yields an empty name when the system cannot tell the host's name. An error status is set only
// when the string itself cannot be made, and r_name is then null.
void ZVNetworkEvalHostName(ZVExecContext &x_context, ZVStringRef &r_name)
{
    r_name = nullptr;
    char t_host[256];
    if (gethostname(t_host, sizeof(t_host)) != 0)
        t_host[0] = '\0';
    // POSIX does not promise a terminator when the name is cut to fit the buffer, so the last byte
    // is forced to zero before the text is read as a C string.
    t_host[sizeof(t_host) - 1] = '\0';
    if (!ZVStringCreateWithCString(t_host, r_name))
    {
        r_name = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

// Needs network access. When that check refuses, r_servers is left null and this body sets no
// status of its own.
void ZVNetworkEvalDnsServers(ZVExecContext &x_context, ZVStringRef &r_servers)
{
    r_servers = nullptr;
    if (!x_context.CheckNetworkAccess())
        return;
    ZVAutoRelease<ZVListRef> t_list;
    // A query that succeeds but hands back no list counts as a failure too, so the copy never runs
    // on a null list. The auto-release holder frees the list on each way out.
    if (!ZVSystemGetDNSServers(t_list.Out()) || t_list.Get() == nullptr ||
        !ZVListCopyAsString(t_list.Get(), r_servers))
    {
        r_servers = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

// ---- Sockets.

namespace
{

// Turns a string into its native single-byte characters. The length is carried explicitly, so zero
// bytes inside socket data survive. On failure r_bytes is not touched, which the property setters
// below rely on to keep their old value.
bool ToBytes(ZVStringRef p_text, std::string &r_bytes)
{
    char_t *t_chars = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToNative(p_text, t_chars, t_count))
        return false;
    r_bytes.assign(reinterpret_cast<const char *>(t_chars), t_count);
    ZVMemoryDeallocate(t_chars);
    return true;
}

// Makes the string a function or property returns from native characters. On failure r_value is
// null and the context carries an error status, so callers need no check of their own when this is
// their last step.
bool SetResultText(ZVExecContext &x_context, const std::string &p_text, ZVStringRef &r_value)
{
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_text.data()), uint32_t(p_text.size()),
                                       r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    return true;
}

// Writes one dotted address per line with the line break between entries, so there is none at the
// end, and an empty vector gives an empty text.
void DottedList(const std::vector<uint32_t> &p_addresses, std::string &r_text)
{
    r_text.clear();
    for (uint32_t t_address : p_addresses)
    {
        char t_dotted[16];
        ZVSocketFormatAddress(t_address, t_dotted);
        if (!r_text.empty())
            r_text += '\n';
        r_text += t_dotted;
    }
}

// The host part of a socket name or address text: before ":" and "|".
bool HostPart(ZVStringRef p_text, std::string &r_host)
{
    char *t_text = nullptr;
    if (!ZVStringConvertToUTF8String(p_text, t_text))
        return false;
    r_host = t_text;
    ZVMemoryDeallocate(t_text);
    // Cuts at whichever separator comes first: "example.com:80|a" becomes "example.com". A text
    // with neither separator is kept whole, and one that starts with a separator gives an empty
    // host.
    size_t t_end = r_host.find_first_of(":|");
    if (t_end != std::string::npos)
        r_host.resize(t_end);
    return true;
}

// What a lookup with a callback message carries until it ends. It holds its own references to
// message and name, so whoever deletes it must release both first: OnNameToAddress when the lookup
// was started, ZVNetworkEvalHostNameToAddress when it was not.
struct NameToAddressCall
{
    // A handle and not a plain pointer, because the object may be gone by the time the lookup
    // ends. It has to be tested with IsValid before Get.
    ZVObjectHandle object;
    ZVNameRef message;
    // The text as the script gave it, with any port or "|" part still on it, so the handler can
    // match the answer to its request.
    ZVStringRef name;
};

// Ends a lookup started with a callback message. A failed lookup still sends the message, with an
// empty address list, so the script learns of the failure there. When the object no longer exists
// or there is no screen, nothing is sent.
void OnNameToAddress(void *p_context, bool p_ok, const std::vector<uint32_t> &p_addresses)
{
    NameToAddressCall *t_call = static_cast<NameToAddressCall *>(p_context);
    std::string t_list;
    if (p_ok)
        DottedList(p_addresses, t_list);
    ZVAutoRelease<ZVStringRef> t_text;
    if (t_call->object.IsValid() && g_engine.screen != nullptr &&
        ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(t_list.data()), uint32_t(t_list.size()),
                                      t_text.Out()))
        g_engine.screen->AddPendingMessageWithArgs(t_call->object.Get(), t_call->message, t_call->name,
                                                   t_text.Get());
    // Runs whether or not the message was queued, since this call is the last owner of the record.
    ZVValueRelease(t_call->message);
    ZVValueRelease(t_call->name);
    delete t_call;
}

} // namespace

void ZVNetworkExecOpenSocket(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_from, ZVNameRef p_message)
{
    if (!x_context.CheckNetworkAccess())
        return;
    // The name is the key by which the other socket commands find a socket, so a second open under
    // a name in use is turned down through "the result" and the first socket stays as it is.
    if (ZVOpenSocketsFind(p_name) != nullptr)
    {
        x_context.SetResultNativeString("socket is already open");
        return;
    }
    // Cleared before the open and not after it, so that anything the open itself reports in "the
    // result" is not wiped.
    x_context.ClearResult();
    ZVSocketOpen(x_context, p_name, p_from, p_message);
}

// Follows the same order as the plain open (access, duplicate name, clear, open) and passes the
// verification choice and host name on for the TLS side.
void ZVNetworkExecOpenSecureSocket(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_from,
                                   ZVNameRef p_message, bool p_verify, ZVStringRef p_host)
{
    if (!x_context.CheckNetworkAccess())
        return;
    if (ZVOpenSocketsFind(p_name) != nullptr)
    {
        x_context.SetResultNativeString("socket is already open");
        return;
    }
    x_context.ClearResult();
    ZVSocketOpenSecure(x_context, p_name, p_from, p_message, p_verify, p_host);
}

// Works on a socket that is already open, so it makes no network access check. Failure text comes
// back from Secure and goes to "the result". Success clears it, so an empty result tells the
// script that the connection is now secured.
void ZVNetworkExecSecureSocket(ZVExecContext &x_context, ZVNameRef p_socket, bool p_verify, bool p_verify_said,
                               ZVStringRef p_host, const std::string &p_certificate, const std::string &p_key)
{
    ZVSocket *t_socket = ZVOpenSocketsFind(p_socket);
    if (t_socket == nullptr)
    {
        x_context.SetResultNativeString("socket is not open");
        return;
    }
    // A server asks its peer for a certificate only when told to: most clients have none.
    std::string t_failure;
    // Example: with no verification option in the script, p_verify can be true while p_verify_said
    // is false. A socket this engine opened then verifies its peer, and an accepted one does not
    // ask for a certificate.
    if (!t_socket->Secure(t_socket->m_accepted ? p_verify_said : p_verify, p_host, p_certificate, p_key,
                          t_failure))
    {
        x_context.SetResultNativeString(t_failure.c_str());
        return;
    }
    x_context.ClearResult();
}

// Datagram sockets share the name space of the stream sockets, so a name used by either kind
// counts as open here.
void ZVNetworkExecOpenDatagramSocket(ZVExecContext &x_context, ZVNameRef p_name, ZVNameRef p_message)
{
    if (!x_context.CheckNetworkAccess())
        return;
    if (ZVOpenSocketsFind(p_name) != nullptr)
    {
        x_context.SetResultNativeString("socket is already open");
        return;
    }
    x_context.ClearResult();
    ZVSocketOpenDatagram(x_context, p_name, p_message);
}

void ZVNetworkExecAcceptDatagramConnectionsOnPort(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message)
{
    // Both are reset ahead of the access check and the listen. A refusal or a failed listen
    // therefore leaves "it" empty and not holding the listener name of an earlier accept command.
    x_context.ClearResult();
    x_context.SetItToEmpty();
    if (!x_context.CheckNetworkAccess())
        return;
    ZVSocket *t_socket = ZVSocketListenDatagram(x_context, p_port, p_message);
    // The listener's name goes to "it" because the script needs that name to close the listener or
    // ask about it later.
    if (t_socket != nullptr)
        x_context.SetIt(ZVNameGetString(t_socket->GetName()));
}

// Keeps the order of the datagram form above: reset, check access, listen, then name the listener
// in "it" only if there is one.
void ZVNetworkExecAcceptConnectionsOnPort(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message)
{
    x_context.ClearResult();
    x_context.SetItToEmpty();
    if (!x_context.CheckNetworkAccess())
        return;
    ZVSocket *t_socket = ZVSocketListen(x_context, p_port, p_message);
    if (t_socket != nullptr)
        x_context.SetIt(ZVNameGetString(t_socket->GetName()));
}

// The certificate and key are handed to the listener here, so that a later
// ZVNetworkExecSecureSocket on an accepted connection can name none and use these.
void ZVNetworkExecAcceptConnectionsWithCertificate(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message,
                                                   const std::string &p_certificate, const std::string &p_key)
{
    x_context.ClearResult();
    x_context.SetItToEmpty();
    if (!x_context.CheckNetworkAccess())
        return;
    ZVSocket *t_socket = ZVSocketListenWithCertificate(x_context, p_port, p_message, p_certificate, p_key);
    if (t_socket != nullptr)
        x_context.SetIt(ZVNameGetString(t_socket->GetName()));
}

// Differs from the form with a certificate alone in that p_verify is fixed for the listener at
// this point and not chosen per connection afterwards.
void ZVNetworkExecAcceptSecureConnectionsOnPort(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message,
                                                bool p_verify, const std::string &p_certificate,
                                                const std::string &p_key)
{
    x_context.ClearResult();
    x_context.SetItToEmpty();
    if (!x_context.CheckNetworkAccess())
        return;
    ZVSocket *t_socket = ZVSocketListenSecure(x_context, p_port, p_message, p_verify, p_certificate, p_key);
    if (t_socket != nullptr)
        x_context.SetIt(ZVNameGetString(t_socket->GetName()));
}

// Has two modes. With a null p_message the read blocks and its data ends up in "it"; with a
// message "it" is left alone. An unknown socket is a miss told through "the result", while a
// stream read from a datagram socket is a thrown error.
void ZVNetworkExecReadFromSocket(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_count,
                                 ZVStringRef p_terminator, ZVNameRef p_message)
{
    ZVSocket *t_socket = ZVOpenSocketsFind(p_name);
    if (t_socket == nullptr)
    {
        x_context.SetResultNativeString("socket is not open");
        return;
    }
    // A datagram socket has no stream to read: only its message can be changed.
    if (ZVSocketIsDatagram(t_socket) && p_message == nullptr)
    {
        x_context.Throw(kZVExecErrorReadDatagramStream);
        return;
    }
    x_context.ClearResult();
    std::string t_terminator;
    // Null and empty terminators are different: null stays a null pointer in the call below and
    // means a read by count, while an empty string is still passed on as a terminator.
    if (p_terminator != nullptr && !ToBytes(p_terminator, t_terminator))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVAutoRelease<ZVDataRef> t_data;
    t_socket->PerformRead(x_context, p_count, p_terminator != nullptr ? &t_terminator : nullptr, p_message,
                          t_data.Out());
    // A blocking read that brought no data object sets "it" to empty data, so the script never
    // sees the value of an earlier read.
    if (p_message == nullptr && !ZVSocketIsDatagram(t_socket))
        x_context.SetIt(t_data.Get() != nullptr ? ZVValueRef(t_data.Get()) : ZVValueRef(kZVEmptyData));
}

// The data is sent as native single-byte characters, converted before the socket sees anything, so
// a failed conversion writes nothing. The bytes are then moved into the socket, and t_bytes must
// not be used after that call.
void ZVNetworkExecWriteToSocket(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_data, ZVNameRef p_message)
{
    ZVSocket *t_socket = ZVOpenSocketsFind(p_name);
    if (t_socket == nullptr)
    {
        x_context.SetResultNativeString("socket is not open");
        return;
    }
    x_context.ClearResult();
    std::string t_bytes;
    if (!ToBytes(p_data, t_bytes))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    t_socket->PerformWrite(x_context, std::move(t_bytes), p_message);
}

void ZVNetworkExecCloseSocket(ZVExecContext &x_context, ZVNameRef p_name)
{
    ZVSocket *t_socket = ZVOpenSocketsFind(p_name);
    if (t_socket == nullptr)
    {
        x_context.SetResultNativeString("socket is not open");
        return;
    }
    // This only asks for the close. The socket can stay in the open list for a while marked as
    // closing, which is why ZVNetworkEvalOpenSockets skips such entries.
    t_socket->RequestClose();
    x_context.ClearResult();
}

void ZVNetworkEvalOpenSockets(ZVExecContext &x_context, ZVStringRef &r_list)
{
    // Timeouts are brought up to date before the walk, so the names are gathered from the state
    // after that check.
    ZVOpenSocketsCheckTimeouts(ZVSystemGetTime());
    std::string t_list;
    for (uint32_t i = 0; i < ZVOpenSocketsCount(); i++)
    {
        ZVSocket *t_socket = ZVOpenSocketsGet(i);
        if (t_socket->IsClosing())
            continue;
        std::string t_name;
        if (!ToBytes(ZVNameGetString(t_socket->GetName()), t_name))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        if (!t_list.empty())
            t_list += '\n';
        t_list += t_name;
    }
    SetResultText(x_context, t_list, r_list);
}

// Shared by the host and peer address functions; p_peer picks the end. An unknown socket is
// reported in the returned value, as "not an open socket", and not through "the result" as the
// commands do.
static void SocketAddress(ZVExecContext &x_context, ZVNameRef p_socket, bool p_peer, ZVStringRef &r_address)
{
    r_address = nullptr;
    ZVSocket *t_socket = ZVOpenSocketsFind(p_socket);
    if (t_socket == nullptr)
    {
        SetResultText(x_context, "not an open socket", r_address);
        return;
    }
    ZVSocketAddress t_address;
    std::string t_text;
    // A negative handle means there is no system socket to ask yet or any more. In that case, and
    // when the query fails, t_text stays empty and the function returns an empty string. The port
    // is not part of the answer.
    if (t_socket->GetHandle() >= 0 && (p_peer ? ZVSocketGetPeer(t_socket->GetHandle(), t_address)
                                              : ZVSocketGetLocal(t_socket->GetHandle(), t_address)))
    {
        char t_dotted[16];
        ZVSocketFormatAddress(t_address.address, t_dotted);
        t_text = t_dotted;
    }
    SetResultText(x_context, t_text, r_address);
}

void ZVNetworkEvalHostAddress(ZVExecContext &x_context, ZVNameRef p_socket, ZVStringRef &r_address)
{
    SocketAddress(x_context, p_socket, false, r_address);
}

void ZVNetworkEvalPeerAddress(ZVExecContext &x_context, ZVNameRef p_socket, ZVStringRef &r_address)
{
    SocketAddress(x_context, p_socket, true, r_address);
}

// Looks up twice: the text is first resolved to addresses, then the first address is turned back
// into a name. A host name is therefore accepted as well as a dotted address, and the name
// returned may differ from the one given.
void ZVNetworkEvalHostAddressToName(ZVExecContext &x_context, ZVStringRef p_address, ZVStringRef &r_name)
{
    r_name = nullptr;
    if (!x_context.CheckNetworkAccess())
        return;
    std::string t_host, t_name;
    std::vector<uint32_t> t_addresses;
    bool t_aborted = false;
    // The order matters: t_addresses[0] may be read only after the forward lookup has succeeded,
    // which the short-circuit ensures.
    if (HostPart(p_address, t_host) && ZVNetworkLookupNameSync(t_host, t_addresses, t_aborted) &&
        ZVNetworkLookupAddressSync(t_addresses[0], t_name, t_aborted))
    {
        x_context.ClearResult();
        SetResultText(x_context, t_name, r_name);
        return;
    }
    // t_aborted is shared by both lookups, so an interruption in either one reads "interrupted";
    // other failures read "invalid host address". The function then returns empty, not an error.
    x_context.SetResultNativeString(t_aborted ? "interrupted" : "invalid host address");
    r_name = ZVValueRetain(kZVEmptyString);
}

// Has two modes. With a callback message the lookup runs on its own, the function returns empty at
// once and the addresses arrive in the message. Without one it blocks and returns the addresses,
// one per line.
void ZVNetworkEvalHostNameToAddress(ZVExecContext &x_context, ZVStringRef p_host, ZVNameRef p_callback,
                                    ZVStringRef &r_addresses)
{
    r_addresses = nullptr;
    if (!x_context.CheckNetworkAccess())
        return;
    std::string t_host;
    if (!HostPart(p_host, t_host))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // A callback with an empty name counts as none, so the call blocks instead of queueing a
    // message that has no name.
    if (p_callback != nullptr && !ZVStringIsEmpty(ZVNameGetString(p_callback)))
    {
        // The record takes its own references because the lookup can outlive this call and the
        // caller's values. The object is the one the context is running for, and it will get the
        // message.
        NameToAddressCall *t_call = new (std::nothrow)
            NameToAddressCall{x_context.GetObject(), static_cast<ZVNameRef>(ZVValueRetain(p_callback)),
                              static_cast<ZVStringRef>(ZVValueRetain(p_host))};
        // Once the lookup has started, OnNameToAddress owns the record and it must not be touched
        // here again. If the start fails, no callback will free it, so the branch below does.
        if (t_call == nullptr || !ZVNetworkLookupName(t_host, OnNameToAddress, t_call))
        {
            if (t_call != nullptr)
            {
                ZVValueRelease(t_call->message);
                ZVValueRelease(t_call->name);
                delete t_call;
            }
            x_context.SetResultNativeString("invalid host address");
        }
        r_addresses = ZVValueRetain(kZVEmptyString);
        return;
    }
    std::vector<uint32_t> t_addresses;
    bool t_aborted = false;
    if (!ZVNetworkLookupNameSync(t_host, t_addresses, t_aborted))
    {
        x_context.SetResultNativeString(t_aborted ? "interrupted" : "invalid host address");
        r_addresses = ZVValueRetain(kZVEmptyString);
        return;
    }
    x_context.ClearResult();
    std::string t_list;
    DottedList(t_addresses, t_list);
    SetResultText(x_context, t_list, r_addresses);
}

// Failing to list the adapters gives an empty list and still returns true. False means only that
// the string could not be made.
bool ZVNetworkCopyAdapterAddresses(ZVStringRef &r_list)
{
    char t_text[4096];
    if (!ZVSocketListAdapterAddresses(t_text, sizeof(t_text)))
        t_text[0] = '\0';
    return ZVStringCreateWithCString(t_text, r_list);
}

void ZVNetworkGetSocketTimeoutInterval(ZVExecContext &, void *, uint32_t &r_value)
{
    // The interval is kept in seconds and shown in milliseconds. Adding 0.5 rounds to the nearest
    // whole number, so a product a hair under 10 still reads 10 and not 9.
    r_value = uint32_t(ZVSocketsGetTimeoutInterval() * 1000.0 + 0.5);
}

void ZVNetworkSetSocketTimeoutInterval(ZVExecContext &, void *, uint32_t p_value)
{
    // Zero is the only unsigned value below 1. It stores 0.001 seconds, which the getter reads
    // back as 1; a value of 2500 stores 2.5 seconds.
    ZVSocketsSetTimeoutInterval(p_value < 1 ? 0.001 : p_value / 1000.0);
}

void ZVNetworkGetNetworkInterfaces(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    if (!ZVNetworkCopyAdapterAddresses(r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVSecurityGetSslCertificates(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    SetResultText(x_context, ZVSocketsGetCertificates(), r_value);
}

void ZVSecuritySetSslCertificates(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    // Paths are handed to the library in UTF-8.
    char *t_text = nullptr;
    if (!ZVStringConvertToUTF8String(p_value, t_text))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVSocketsSetCertificates(t_text);
    ZVMemoryDeallocate(t_text);
}

namespace
{

// Settings shared by the whole process and reachable only through the getters and setters below.
// The socket commands in these bodies do not read them, so changing them does not affect sockets
// already open or opened later.
std::string s_http_proxy, s_http_headers, s_ftp_host;
uint16_t s_ftp_port = 80;

// The form of ToBytes for property setters: it adds the error status. Because a failed conversion
// leaves r_text alone, a setter can pass its stored string directly and keep the old setting on
// failure.
bool ToText(ZVExecContext &x_context, ZVStringRef p_value, std::string &r_text)
{
    if (ToBytes(p_value, r_text))
        return true;
    x_context.SetStatus(kZVExecStatusError);
    return false;
}

// The first dotted IPv4 address standing as a word of its own in the text (four numbers up to 255).
bool FindDottedAddress(const std::string &p_text, uint32_t &r_address)
{
    for (size_t t_start = 0; t_start < p_text.size(); t_start++)
    {
        if (!isdigit(static_cast<unsigned char>(p_text[t_start])) ||
            (t_start > 0 && (isalnum(static_cast<unsigned char>(p_text[t_start - 1])) || p_text[t_start - 1] == '.')))
            continue;
        size_t t_at = t_start;
        uint32_t t_address = 0;
        int t_parts = 0;
        bool t_ok = true;
        while (t_ok && t_parts < 4)
        {
            size_t t_digits = 0;
            uint32_t t_part = 0;
            // Reads up to four digits though three are the limit, so that a run such as "1920" is
            // seen as too long and refused, not read as 192 followed by a stray 0.
            while (t_at < p_text.size() && isdigit(static_cast<unsigned char>(p_text[t_at])) && t_digits < 4)
                t_part = t_part * 10 + uint32_t(p_text[t_at++] - '0'), t_digits++;
            t_ok = t_digits > 0 && t_digits <= 3 && t_part <= 255;
            t_address = (t_address << 8) | t_part;
            t_parts++;
            // A dot is required after each of the first three numbers only. t_at moves on even
            // when the character is something else, but t_ok is then false and this start is given
            // up.
            if (t_ok && t_parts < 4)
                t_ok = t_at < p_text.size() && p_text[t_at++] == '.';
        }
        if (t_ok && (t_at == p_text.size() || !(isalnum(static_cast<unsigned char>(p_text[t_at])) || p_text[t_at] == '.')))
        {
            r_address = t_address;
            return true;
        }
    }
    return false;
}

} // namespace

void ZVNetworkGetHttpProxy(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    SetResultText(x_context, s_http_proxy, r_value);
}

void ZVNetworkSetHttpProxy(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    ToText(x_context, p_value, s_http_proxy);
}

void ZVNetworkGetHttpHeaders(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    SetResultText(x_context, s_http_headers, r_value);
}

void ZVNetworkSetHttpHeaders(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    ToText(x_context, p_value, s_http_headers);
}

void ZVNetworkGetFtpProxy(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    // The host decides whether a proxy is set. With an empty host the port is left out and the
    // property reads as empty, whatever port is stored.
    SetResultText(x_context, s_ftp_host.empty() ? std::string() : s_ftp_host + ":" + std::to_string(s_ftp_port),
                  r_value);
}

// Splits at the first colon: "proxy:8080" stores "proxy" and 8080, and "proxy" alone goes back to
// port 80. With "proxy:" or "proxy:99999" the host changes and the earlier port stays.
void ZVNetworkSetFtpProxy(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    std::string t_text;
    if (!ToText(x_context, p_value, t_text))
        return;
    size_t t_colon = t_text.find(':');
    if (t_colon == std::string::npos)
    {
        s_ftp_host = t_text;
        s_ftp_port = 80;
        return;
    }
    s_ftp_host = t_text.substr(0, t_colon);
    // A port that is not a number up to 65535 leaves the port as it was.
    std::string t_port = t_text.substr(t_colon + 1);
    // The length and digit tests come first so that std::stoul gets only one to five digits. It
    // throws on text without a number and on values out of range, and neither can reach it here.
    if (!t_port.empty() && t_port.size() <= 5 && t_port.find_first_not_of("0123456789") == std::string::npos &&
        std::stoul(t_port) <= 65535)
        s_ftp_port = uint16_t(std::stoul(t_port));
}

void ZVNetworkGetDefaultNetworkInterface(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    SetResultText(x_context, ZVSocketsGetDefaultInterfaceText(), r_value);
}

void ZVNetworkSetDefaultNetworkInterface(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    std::string t_text;
    if (!ToText(x_context, p_value, t_text))
        return;
    uint32_t t_address = 0;
    // Empty text skips the search and goes on with address 0, which clears the setting. Other text
    // without a dotted address throws and leaves the old interface in place.
    if (!t_text.empty() && !FindDottedAddress(t_text, t_address))
    {
        x_context.Throw(kZVExecErrorNetworkInterfaceAddress, p_value);
        return;
    }
    // The whole text is kept next to the address found in it, so the property reads back as it was
    // written even when the address was only one word of the text.
    ZVSocketsSetDefaultInterface(t_text, t_address);
}

void ZVNetworkGetAllowDatagramBroadcasts(ZVExecContext &, void *, bool &r_value)
{
    r_value = ZVSocketsGetAllowBroadcasts();
}

void ZVNetworkSetAllowDatagramBroadcasts(ZVExecContext &, void *, bool p_value)
{
    ZVSocketsSetAllowBroadcasts(p_value);
}

void ZVNetworkGetUrlResponse(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    r_value = nullptr;
    ZVVariable *t_response = ZVEngineGetUrlResultVariable();
    ZVAutoRelease<ZVValueRef> t_value;
    // No variable, a failed copy and a missing value all read as an empty string. Only a value
    // that cannot be turned into a string, tested below, is an error.
    if (t_response == nullptr || !t_response->CopyValueRef(t_value.Out()) || t_value.Get() == nullptr)
    {
        r_value = ZVValueRetain(kZVEmptyString);
        return;
    }
    if (!x_context.ConvertToString(t_value.Get(), r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}
