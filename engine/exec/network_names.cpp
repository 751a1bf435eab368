/*
 * Finds the port of a service name, the IPv4 addresses of a host and the name of an address. Each
 * look-up is one heap record: Start counts it and hands it to a detached thread running Work,
 * which calls the resolver and pushes Complete to the main thread, where the callback runs or the
 * waiting caller is told. The waiting forms go through RunSync, which settles who frees the record
 * when the user stops the wait. Socket names pass the host and port parser first, then a waiting
 * look-up.
 */
#include "engine/exec/network_names.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "engine/exec/sockets.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "platform/notify.h"

namespace
{

// The name is held in the row so that the table needs no relocation at start-up.
struct ServiceRow
{
    // Fifteen characters and the closing zero fit, and "kerberos_master" fills the row exactly. A
    // longer name does not compile until the array is widened.
    char name[16];
    uint16_t port;
};

// Searched in order, the first exact match wins ("echo" stands twice: 7 comes first).
const ServiceRow kServiceTable[] = {
    {"tcpmux", 1}, {"echo", 7}, {"discard", 9}, {"sink", 9}, {"null", 9}, {"systat", 11}, {"users", 11},
    {"daytime", 13}, {"netstat", 15}, {"qotd", 17}, {"quote", 17}, {"msp", 18}, {"chargen", 19}, {"ftp-data", 20},
    {"ftp", 21}, {"fsp", 21}, {"fspd", 21}, {"ssh", 22}, {"telnet", 23}, {"private", 24}, {"smtp", 25},
    {"mail", 25}, {"unassigned", 26}, {"timserver", 37}, {"time", 37}, {"rlp", 39}, {"nameserver", 42},
    {"name", 42}, {"whois", 43}, {"re-mail-ck", 50}, {"domain", 53}, {"mtp", 57}, {"bootps", 67}, {"bootpc", 68},
    {"tftp", 69}, {"gopher", 70}, {"rje", 77}, {"finger", 79}, {"http", 80}, {"www", 80}, {"link", 87},
    {"ttylink", 87}, {"kerberos", 88}, {"kerberos5", 88}, {"krb5", 88}, {"supdup", 95}, {"reserved", 100},
    {"hostnames", 101}, {"hostname", 101}, {"iso-tsap", 102}, {"tsap", 102}, {"csnet-ns", 105},
    {"3com-tsmux", 106}, {"poppassd", 106}, {"rtelnet", 107}, {"pop-2", 109}, {"postoffice", 109}, {"pop-3", 110},
    {"portmapper", 111}, {"sunrpc", 111}, {"authentication", 113}, {"auth", 113}, {"tap", 113}, {"sftp", 115},
    {"uucp-path", 117}, {"nntp", 119}, {"readnews", 119}, {"ntp", 123}, {"netbios-ns", 137}, {"netbios-dgm", 138},
    {"netbios-ssn", 139}, {"imap", 143}, {"imap2", 143}, {"snmp", 161}, {"snmp-trap", 162}, {"snmptrap", 162},
    {"cmip-man", 163}, {"cmip-agent", 164}, {"xdmcp", 177}, {"nextstep", 178}, {"bgp", 179}, {"prospero", 191},
    {"irc", 194}, {"smux", 199}, {"at-rtmp", 201}, {"at-nbp", 202}, {"at-echo", 204}, {"at-zis", 206},
    {"qmtp", 209}, {"wais", 210}, {"z3950", 210}, {"ipx", 213}, {"imap3", 220}, {"rpc2portmap", 369},
    {"codaauth2", 370}, {"ulistserv", 372}, {"https", 443}, {"snpp", 444}, {"saft", 487}, {"npmp-local", 610},
    {"npmp-gui", 611}, {"hmmp-ind", 612}, {"exec", 512}, {"biff", 512}, {"login", 513}, {"who", 513},
    {"shell", 514}, {"syslog", 514}, {"printer", 515}, {"talk", 517}, {"ntalk", 518}, {"route", 520},
    {"router", 520}, {"routerd", 520}, {"timed", 525}, {"timeserver", 525}, {"tempo", 526}, {"newdate", 526},
    {"courier", 530}, {"rpc", 530}, {"conference", 531}, {"chat", 531}, {"netnews", 532}, {"netwall", 533},
    {"uucp", 540}, {"uucpd", 540}, {"afpovertcp", 548}, {"remotefs", 556}, {"klogin", 543}, {"kshell", 544},
    {"krcmd", 544}, {"kerberos-adm", 749}, {"webster", 765}, {"ingreslock", 1524}, {"prospero-np", 1525},
    {"datametrics", 1645}, {"sa-msg-port", 1646}, {"radius", 1812}, {"radacct", 1813}, {"cvspserver", 2401},
    {"venus", 2430}, {"venus-se", 2431}, {"codasrv", 2432}, {"codasrv-se", 2433}, {"mysql", 3306}, {"rfe", 5002},
    {"cfengine", 5308}, {"bbs", 7000}, {"kerberos4", 750}, {"kerberos_master", 751}, {"passwd_server", 752},
    {"krb_prop", 754}, {"krbupdate", 760}, {"kpasswd", 761}, {"kpop", 1109}, {"knetd", 2053}, {"zephyr-srv", 2102},
    {"zephyr-clt", 2103}, {"zephyr-hm", 2104}, {"eklogin", 2105}, {"supfilesrv", 871}, {"supfiledbg", 1127},
    {"rtmp", 1}, {"nbp", 2}, {"echo", 4}, {"zip", 6}, {"mailq", 174}, {"ssmtp", 465}, {"gdomap", 538},
    {"snews", 563}, {"ssl-ldap", 636}, {"omirr", 808}, {"rsync", 873}, {"simap", 993}, {"spop3", 995},
    {"socks", 1080}, {"rmtcfg", 1236}, {"xtel", 1313}, {"support", 1529}, {"cfinger", 2003}, {"ninstall", 2150},
    {"afbackup", 2988}, {"icp", 3130}, {"postgres", 5432}, {"fax", 4557}, {"hylafax", 4559}, {"noclog", 5354},
    {"hostmon", 5355}, {"ircd", 6667}, {"webcache", 8080}, {"tproxy", 8081}, {"mandelspawn", 9359},
    {"amanda", 10080}, {"kamanda", 10081}, {"amandaidx", 10082}, {"amidxtape", 10083}, {"isdnlog", 20011},
    {"vboxd", 20012}, {"binkp", 24554}, {"asp", 27374}, {"tfido", 60177}, {"fido", 60179}, {"linuxconf", 98},
    {"swat", 901},
};

// Goes up in Start and down once for each look-up: in Complete, in Work when the push is refused,
// or in Start when no thread could be made. It is atomic because Work may count down on the worker
// while the main thread counts too.
std::atomic<uint32_t> s_in_flight{0};

// Owned by the worker until it posts the completion, then by the main thread: freed there, or by the
// waiting caller once done is set (unless the caller gave up: abandoned, then the completion frees it).
struct Lookup
{
    // The question in a forward look-up, the answer in a reverse one. Records are filled by
    // position where they are created, so a field added or moved here must be matched in all three
    // initialisers.
    std::string host;
    uint32_t address;
    bool reverse;
    bool ok;
    std::vector<uint32_t> addresses;
    ZVNetworkLookupCallback callback;
    void *context;
    bool sync;
    bool done;
    // Set by the main thread when a waiting caller gave up; read by the worker when its push is refused.
    std::atomic<bool> abandoned;
};

// On the main thread; cancelled at shut-down, when nobody waits for the answer any more.
void Complete(void *p_context, bool p_cancelled)
{
    Lookup *t_lookup = static_cast<Lookup *>(p_context);
    s_in_flight.fetch_sub(1);
    if (t_lookup->sync)
    {
        // A caller that still waits has the result to read, so its record is kept and marked;
        // RunSync sees done on its next pass.
        if (t_lookup->abandoned || p_cancelled)
            delete t_lookup;
        else
            t_lookup->done = true;
        return;
    }
    // The callback borrows the address list, which goes away with the record once it returns, so
    // it must copy what it keeps. A cancelled look-up ends without a call.
    if (!p_cancelled && t_lookup->callback != nullptr)
        t_lookup->callback(t_lookup->context, t_lookup->ok, t_lookup->addresses);
    delete t_lookup;
}

void Work(Lookup *p_lookup)
{
    if (p_lookup->reverse)
    {
        sockaddr_in t_in{};
        t_in.sin_family = AF_INET;
        t_in.sin_addr.s_addr = htonl(p_lookup->address);
        char t_host[NI_MAXHOST];
        // NI_NAMEREQD makes an address without a name a failure; otherwise the call would succeed
        // with the dotted number standing in as the name.
        p_lookup->ok = getnameinfo(reinterpret_cast<sockaddr *>(&t_in), sizeof(t_in), t_host, sizeof(t_host),
                                   nullptr, 0, NI_NAMEREQD) == 0;
        if (p_lookup->ok)
            p_lookup->host = t_host;
    }
    else
    {
        addrinfo t_hints{};
        t_hints.ai_family = AF_INET;
        // Naming one socket type keeps the resolver from listing an address once per type, which
        // would leave duplicates in the result.
        t_hints.ai_socktype = SOCK_STREAM;
        addrinfo *t_list = nullptr;
        p_lookup->ok = getaddrinfo(p_lookup->host.c_str(), nullptr, &t_hints, &t_list) == 0;
        for (addrinfo *t_entry = t_list; p_lookup->ok && t_entry != nullptr; t_entry = t_entry->ai_next)
            if (t_entry->ai_family == AF_INET)
                p_lookup->addresses.push_back(
                    ntohl(reinterpret_cast<sockaddr_in *>(t_entry->ai_addr)->sin_addr.s_addr));
        if (t_list != nullptr)
            freeaddrinfo(t_list);
        // Success promises at least one address; ZVNetworkResolveSocketName takes entry 0 without
        // looking at the size.
        p_lookup->ok = p_lookup->ok && !p_lookup->addresses.empty();
    }
    // A refused push means the engine is shutting down: nobody waits for the answer any more.
    if (!ZVNotifyPush(reinterpret_cast<void (*)()>(Complete), p_lookup, false, false, true))
    {
        s_in_flight.fetch_sub(1);
        if (!p_lookup->sync || p_lookup->abandoned)
            delete p_lookup;
    }
}

// On false the record is still the caller's to free. On true the worker has it, and a callback
// look-up must not be touched again because it may already be gone.
bool Start(Lookup *p_lookup)
{
    // Counted before the thread exists: a quick worker could otherwise count down first and wrap
    // the unsigned count.
    s_in_flight.fetch_add(1);
    try
    {
        std::thread(Work, p_lookup).detach();
    }
    catch (...)
    {
        s_in_flight.fetch_sub(1);
        return false;
    }
    return true;
}

// One pass of a waiting look-up: true when the abort key (or quit) ended it.
bool WaitForCompletion()
{
    if (g_engine.screen != nullptr)
        return g_engine.screen->Wait(ZVSocketsGetTimeoutInterval(), false, true);
    // Without a screen the pass sleeps until a wake or the time limit and then dispatches the
    // notifications itself, which is what lets Complete run. Such a pass cannot report an abort.
    ZVNotifyWaitForWake(0.25);
    ZVNotifyResetWake();
    ZVNotifyDispatch(false);
    return false;
}

// Runs the look-up and waits for it; on abort the record is left to its completion.
bool RunSync(Lookup *p_lookup, bool &r_aborted)
{
    // True hands the finished record to the caller to read and delete. On false it was deleted
    // here or is left to its completion, so callers return without touching it.
    r_aborted = false;
    p_lookup->sync = true;
    if (!Start(p_lookup))
    {
        delete p_lookup;
        return false;
    }
    // The abort key is looked at before every pass and stops the wait even when the answer came in the same
    // pass: the user asked to stop.
    for (;;)
    {
        bool t_abort = g_engine.screen != nullptr && g_engine.screen->CheckAbortKey();
        if (!t_abort && p_lookup->done)
            break;
        if (t_abort || WaitForCompletion())
        {
            r_aborted = true;
            // With the answer in, Complete has already run for this record and it is freed here.
            // Otherwise the worker still uses it, and the flag passes the freeing on.
            if (p_lookup->done)
                delete p_lookup;
            else
                p_lookup->abandoned = true;
            return false;
        }
    }
    return true;
}

// Dotted IPv4 text needs no worker.
bool ParseDotted(const std::string &p_host, uint32_t &r_address)
{
    in_addr t_in;
    // inet_pton takes just the full four-part form, so "127.1" goes on to the resolver like a
    // name.
    if (inet_pton(AF_INET, p_host.c_str(), &t_in) != 1)
        return false;
    r_address = ntohl(t_in.s_addr);
    return true;
}

} // namespace

bool ZVNetworkServicePort(const char *p_name, uint16_t &r_port)
{
    for (const ServiceRow &t_row : kServiceTable)
        if (strcmp(t_row.name, p_name) == 0)
        {
            r_port = t_row.port;
            return true;
        }
    return false;
}

bool ZVNetworkParseHostPort(const std::string &p_text, std::string &r_host, bool &r_has_port, uint16_t &r_port,
                            const char *&r_error)
{
    r_error = nullptr;
    r_has_port = false;
    r_port = 0;
    // The first colon splits: "a:b:c" leaves the port "b:c", which is refused. The host may come
    // back empty, as for ":80"; ZVNetworkSplitSocketName makes that an error of its own.
    size_t t_colon = p_text.find(':');
    if (t_colon == std::string::npos)
    {
        r_host = p_text;
        return true;
    }
    r_host = p_text.substr(0, t_colon);
    std::string t_port = p_text.substr(t_colon + 1);
    char *t_end = nullptr;
    unsigned long t_number = t_port.empty() ? 0 : strtoul(t_port.c_str(), &t_end, 10);
    // strtoul alone would take a leading blank or sign, so the text must also be digits
    // throughout: "8080" is a number, while "+80" goes to the service table and fails there. A
    // number too big for unsigned long comes back as the largest one and falls to the 65535 test.
    if (!t_port.empty() && t_end != nullptr && *t_end == '\0' && t_port.find_first_not_of("0123456789") == std::string::npos)
    {
        if (t_number > 65535)
        {
            r_error = "not a valid port";
            return false;
        }
        r_port = uint16_t(t_number);
    }
    else if (!ZVNetworkServicePort(t_port.c_str(), r_port))
    {
        r_error = "not a valid port";
        return false;
    }
    r_has_port = true;
    return true;
}

// Dotted text has no shortcut here and goes to a worker like a name, so the answer comes through
// Complete in either case.
bool ZVNetworkLookupName(const std::string &p_host, ZVNetworkLookupCallback p_callback, void *p_context)
{
    if (p_host.empty())
        return false;
    Lookup *t_lookup = new (std::nothrow) Lookup{p_host, 0, false, false, {}, p_callback, p_context, false, false, {false}};
    if (t_lookup == nullptr)
        return false;
    if (!Start(t_lookup))
    {
        delete t_lookup;
        return false;
    }
    return true;
}

bool ZVNetworkLookupNameSync(const std::string &p_host, std::vector<uint32_t> &r_addresses, bool &r_aborted)
{
    r_aborted = false;
    r_addresses.clear();
    // No name names no host: nothing to ask the resolver.
    if (p_host.empty())
        return false;
    uint32_t t_address;
    if (ParseDotted(p_host, t_address))
    {
        r_addresses.push_back(t_address);
        return true;
    }
    Lookup *t_lookup = new (std::nothrow) Lookup{p_host, 0, false, false, {}, nullptr, nullptr, true, false, {false}};
    if (t_lookup == nullptr || !RunSync(t_lookup, r_aborted))
        return false;
    bool t_ok = t_lookup->ok;
    r_addresses = std::move(t_lookup->addresses);
    delete t_lookup;
    return t_ok;
}

bool ZVNetworkLookupAddressSync(uint32_t p_address, std::string &r_host, bool &r_aborted)
{
    Lookup *t_lookup = new (std::nothrow) Lookup{{}, p_address, true, false, {}, nullptr, nullptr, true, false, {false}};
    if (t_lookup == nullptr || !RunSync(t_lookup, r_aborted))
        return false;
    bool t_ok = t_lookup->ok;
    r_host = std::move(t_lookup->host);
    delete t_lookup;
    return t_ok;
}

bool ZVNetworkSplitSocketName(ZVStringRef p_name, std::string &r_host, uint16_t &r_port, const char *&r_error)
{
    r_error = nullptr;
    char *t_text = nullptr;
    if (!ZVStringConvertToUTF8String(p_name, t_text))
    {
        r_error = "can't resolve hostname";
        return false;
    }
    std::string t_name(t_text);
    ZVMemoryDeallocate(t_text);
    // The id is cut off before the port is parsed, so a colon in it does no harm: "host|a:b" gives
    // port 80, "host:8080|x" gives 8080.
    size_t t_bar = t_name.find('|');
    if (t_bar != std::string::npos)
        t_name.resize(t_bar);
    bool t_has_port;
    if (!ZVNetworkParseHostPort(t_name, r_host, t_has_port, r_port, r_error))
        return false;
    if (!t_has_port)
        r_port = 80;
    if (r_host.empty())
    {
        r_error = "can't resolve hostname";
        return false;
    }
    return true;
}

bool ZVNetworkResolveSocketName(ZVStringRef p_name, ZVSocketAddress &r_address, const char *&r_error)
{
    std::string t_host;
    uint16_t t_port;
    if (!ZVNetworkSplitSocketName(p_name, t_host, t_port, r_error))
        return false;
    std::vector<uint32_t> t_addresses;
    bool t_aborted;
    if (!ZVNetworkLookupNameSync(t_host, t_addresses, t_aborted))
    {
        r_error = t_aborted ? "interrupted" : "can't resolve hostname";
        return false;
    }
    r_address = ZVSocketAddress{t_addresses[0], t_port};
    return true;
}

// An abandoned look-up still counts until its worker has finished and the completion has run.
uint32_t ZVNetworkLookupsInFlight()
{
    return s_in_flight.load();
}
