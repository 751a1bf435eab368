// Host names to IPv4 addresses and back. The system's resolver blocks, so every look-up runs on a worker
// thread of its own and completes on the main thread through the cross-thread notifications; the waiting
// forms run the engine's wait (without dispatching) until the completion ran, and give up on the abort key.
// The "host:port" parser and its table of service names are here too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "platform/posix_sockets.h"

class ZVExecContext;

// Splits "host:port": r_has_port false when there is no colon; false with the reason ("not a valid
// host:port string", "not a valid port") when the port is neither a number up to 65535 nor a service name.
bool ZVNetworkParseHostPort(const std::string &p_text, std::string &r_host, bool &r_has_port, uint16_t &r_port,
                            const char *&r_error);
// The port of a service name; false when the table has no such name (names compare exactly).
bool ZVNetworkServicePort(const char *p_name, uint16_t &r_port);

// Called on the main thread with every IPv4 address of the host (empty after a failure).
typedef void (*ZVNetworkLookupCallback)(void *p_context, bool p_ok, const std::vector<uint32_t> &p_addresses);
// Starts the look-up of a host name; false when the worker cannot start (the callback is then not called).
bool ZVNetworkLookupName(const std::string &p_host, ZVNetworkLookupCallback p_callback, void *p_context);
// The waiting form; false with r_aborted when the abort key stopped the wait.
bool ZVNetworkLookupNameSync(const std::string &p_host, std::vector<uint32_t> &r_addresses, bool &r_aborted);
// Resolves a socket name ("host:port|id"; port 80 when none) to its first address, waiting.
bool ZVNetworkResolveSocketName(ZVStringRef p_name, ZVSocketAddress &r_address, const char *&r_error);
// The same split for the asynchronous form: host and port of the part before the bar.
bool ZVNetworkSplitSocketName(ZVStringRef p_name, std::string &r_host, uint16_t &r_port, const char *&r_error);
// The name of an address, waiting; false when the system has none.
bool ZVNetworkLookupAddressSync(uint32_t p_address, std::string &r_host, bool &r_aborted);
// The number of look-ups started and not yet completed.
uint32_t ZVNetworkLookupsInFlight();
