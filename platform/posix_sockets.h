// BSD stream sockets for the engine's socket layer: every descriptor is non-blocking, IPv4 only, and
// readiness comes from one poll over the wake event and every socket at once. Each call answers a success
// flag with its out-parameters last; on failure r_error (when asked for) holds the errno.
#pragma once

#include <cstddef>
#include <cstdint>

// An IPv4 address and port in host byte order.
struct ZVSocketAddress
{
    uint32_t address;
    uint16_t port;
};

bool ZVSocketCreateStream(int &r_fd);
// Binds to the address (0 = any) and port (0 = the system chooses), listens, and answers the bound port.
bool ZVSocketListenOn(uint32_t p_address, uint16_t p_port, int &r_fd, uint16_t &r_port, int &r_error);
// Starts a non-blocking connect; r_in_progress when the system will finish it later.
bool ZVSocketConnectTo(int p_fd, const ZVSocketAddress &p_to, bool &r_in_progress, int &r_error);
// Binds a socket before connecting (a chosen local end).
bool ZVSocketBindTo(int p_fd, const ZVSocketAddress &p_at, int &r_error);
// The error of a finished non-blocking connect (0 when it connected).
int ZVSocketPendingError(int p_fd);
// A connection waiting on the listener; false with r_fd -1 when none is waiting, or with r_exhausted (and
// the errno in r_error) when the process or the system has no descriptor or memory left for it: the
// connection then still waits, and the listener stays readable.
bool ZVSocketAcceptFrom(int p_listener, int &r_fd, ZVSocketAddress &r_peer, bool &r_exhausted, int &r_error);
// The calls to the system's accept this process has made (a count of work for tests).
uint64_t ZVSocketAcceptAttempts();
// Answers the count moved: 0 with r_would_block when nothing could move now, 0 without it at the peer's
// orderly close (reads), -1 on failure with r_error.
long ZVSocketReceive(int p_fd, void *r_buffer, size_t p_size, bool &r_would_block, int &r_error);
long ZVSocketSend(int p_fd, const void *p_bytes, size_t p_size, bool &r_would_block, int &r_error);
// Datagram sockets: one datagram per receive (with its sender), one per send (to the given address, or to
// the connected peer when p_to is null).
bool ZVSocketCreateDatagram(bool p_broadcast, int &r_fd);
bool ZVSocketBindDatagram(uint32_t p_address, uint16_t p_port, int &r_fd, uint16_t &r_port, int &r_error);
long ZVSocketReceiveFrom(int p_fd, void *r_buffer, size_t p_size, ZVSocketAddress &r_from, bool &r_would_block,
                         int &r_error);
bool ZVSocketSendTo(int p_fd, const void *p_bytes, size_t p_size, const ZVSocketAddress *p_to, int &r_error);
void ZVSocketCloseDescriptor(int p_fd);
bool ZVSocketGetLocal(int p_fd, ZVSocketAddress &r_address);
bool ZVSocketGetPeer(int p_fd, ZVSocketAddress &r_address);
// Dotted form into a buffer of at least 16 bytes.
void ZVSocketFormatAddress(uint32_t p_address, char *r_text);
// The IPv4 addresses of the host's adapters that are up, one per line, into the buffer (truncated to fit).
bool ZVSocketListAdapterAddresses(char *r_text, size_t p_size);
// The IPv4 address of the first adapter that is up and not a loopback one; false when there is none.
bool ZVSocketFindExternalAddress(uint32_t &r_address);
