// The engine's socket layer: one ZVSocket per TCP connection or listener, all in one table. Reads and
// writes are queues of requests; a request with a callback message completes by posting it to the object
// that asked, one without blocks the script (waiting without dispatching) until it completes. Every socket
// joins the engine wait's poll set, so the wait sleeps on the notification event and all sockets at once.
// Only the main thread touches sockets; name look-ups run on worker threads (network_names.h).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/objects/object_handle.h"
#include "foundation/value.h"
#include "platform/posix_sockets.h"

class ZVExecContext;
class ZVObject;

struct ZVSocketRead
{
    uint32_t count;
    // A count read when has_terminator is false.
    bool has_terminator;
    std::string terminator;
    // Set when the request reaches the head of the queue: the time-out covers the whole read, however
    // the bytes come.
    double deadline;
    ZVObjectHandle object;
    // Null for a blocking read.
    ZVNameRef message;
    // Set when the request can complete: the bytes it takes off the buffer.
    uint32_t length;
    // The bytes at the front of the buffer already searched for the terminator (while at the head).
    size_t scanned;
};

struct ZVSocketWrite
{
    double deadline;
    ZVObjectHandle object;
    ZVNameRef message;
    std::string bytes;
    size_t sent;
};

enum ZVSocketResolveState : uint32_t
{
    kZVSocketResolveNone,
    kZVSocketResolveRunning,
    kZVSocketResolveDone,
    kZVSocketResolveClosedMeanwhile,
    kZVSocketResolveFailed,
};

class ZVSocket
{
  public:
    ZVSocket(ZVNameRef p_name, ZVObject *p_object, ZVNameRef p_message);
    ~ZVSocket();
    ZVSocket(const ZVSocket &) = delete;
    ZVSocket &operator=(const ZVSocket &) = delete;

    ZVNameRef GetName() const { return m_name; }
    bool IsClosing() const { return m_closing; }
    bool IsListening() const { return m_listening; }
    int GetHandle() const { return m_handle; }
    // True for the object that opened it, and for every object once that one is gone.
    bool IsOwnedBy(const ZVObject *p_object) const { return !m_object.IsValid() || m_object == p_object; }

    // The poll events this socket waits for now (0 for none).
    short PollEvents() const;
    // What the poll saw.
    void HandleEvents(short p_events);

    void ReadFromNetwork();
    void WriteQueued();
    void Accept();
    void ProcessReadQueue();
    // The close command: reads are dropped, queued writes still go, then the handle closes silently.
    void RequestClose();
    void Close();
    void CloseAndNotify();
    // Can the head read complete (its length set)? r_eof when it completes because the peer is gone.
    bool FindReadTerminator(ZVSocketRead &x_read, bool &r_eof) const;

    // Sweep step: true when the socket timed out (the clocks then restart).
    bool CheckTimeout(double p_now, double &x_earliest);
    bool IsRemovable() const;

    void Connect(const ZVSocketAddress &p_to);
    void OnResolved(bool p_ok, const ZVSocketAddress &p_address);
    void SetError(const char *p_text) { m_error = p_text; }
    void SetErrorCode(const char *p_format, int p_code);

    // The blocking and queued forms; the answer of a blocking read is r_data (null when it failed, the
    // reason then in the result).
    void PerformRead(ZVExecContext &x_context, uint32_t p_count, const std::string *p_terminator,
                     ZVNameRef p_message, ZVDataRef &r_data);
    void PerformWrite(ZVExecContext &x_context, std::string &&p_bytes, ZVNameRef p_message);

    // The secure command: TLS over this connection from now on (its handshake starts at once when the
    // connection is made, else once it is). A connection this engine opened is the client; one a listener
    // accepted is the server, with the certificate named here or else its listener's (p_verify then asks
    // the peer for a certificate of a trusted authority). False with the reason when it cannot start.
    bool Secure(bool p_verify, ZVStringRef p_host, const std::string &p_certificate, const std::string &p_key,
                std::string &r_failure);
    // TLS: started once the connection is made; reads and writes wait for the handshake.
    bool StartTls();
    // The server side, for a connection a secure listener accepted: the handshake in accept state on the
    // listener's context.
    bool StartServerTls(struct ssl_ctx_st *p_context);
    void HandshakeStep();
    long Receive(void *r_buffer, size_t p_size, bool &r_would_block, int &r_error);
    long Send(const void *p_bytes, size_t p_size, bool &r_would_block, int &r_error);
    // One round of a blocking read or write: true when it must stop, with the socket's error in r_error or
    // the reason in r_stop (p_closed once the socket is closed, "timeout" past the deadline, "interrupted"
    // at the abort key).
    bool BlockingRoundEnds(double p_deadline, const char *p_closed, const char *&r_stop, std::string &r_error);

    bool m_secure = false;
    bool m_verify = true;
    bool m_tcp_connected = false;
    bool m_handshake_done = false;
    // An accepted connection of a secure listener: it answers the handshake, and m_verify asks the peer
    // for a certificate that the trusted authorities signed. A secure listener's m_tls_context is the
    // server context that its connections share.
    bool m_server_tls = false;
    // A connection a listener accepted, and the server certificate (a PEM file) and key file that its
    // listener names for it, kept as paths so that the connection can outlive the listener.
    bool m_accepted = false;
    std::string m_server_certificate;
    std::string m_server_key;
    short m_tls_wants = 0;
    std::string m_tls_host;
    struct ssl_ctx_st *m_tls_context = nullptr;
    struct ssl_st *m_tls = nullptr;

    // UDP: every datagram goes to the socket's message; a listener's peers share its handle and send to
    // the address their name holds.
    void ReadDatagrams();
    bool m_datagram = false;
    bool m_shares_handle = false;
    ZVSocketAddress m_peer_address{0, 0};

    bool m_listening = false;
    bool m_connected = false;
    bool m_closing = false;
    bool m_busy = false;
    // The peer shut its side (seen before its end of stream is read), and its end of stream was read: reads
    // then complete with what is left, and the socket stays open for writing until the script closes it.
    bool m_peer_ended = false;
    bool m_stream_ended = false;
    // socketClosed was posted (it is posted once).
    bool m_closed_posted = false;
    // A listener short of descriptors or memory waits before it tries to accept again (seconds on the
    // engine's clock, and the current pause; 0 when it accepts normally).
    double m_accept_resume = 0;
    double m_accept_pause = 0;
    uint32_t m_resolve_state = kZVSocketResolveNone;
    int m_handle = -1;
    double m_deadline = 0;
    ZVNameRef m_from_address = nullptr;

  private:
    void Post(ZVObject *p_object, ZVNameRef p_message, ZVValueRef p_first, ZVValueRef p_second);
    void PostClosedOnce();
    // The buffer holds its bytes from m_buffer_start on: delivered reads advance the start, and the front
    // is given back only once it is the larger part, so that each byte moves at most once on average.
    size_t Buffered() const { return m_buffer.size() - m_buffer_start; }
    const char *BufferBytes() const { return m_buffer.data() + m_buffer_start; }
    void TakeFromBuffer(size_t p_count);
    void ClearBuffer();
    // Can the head read complete from what is buffered (without reading)?
    bool HeadCanComplete() const;
    // The head read's clock starts when it reaches the head.
    void StartHeadClock();
    // Out of descriptors or memory: the listener pauses, reporting the first failure of a series.
    void PauseAccepting(int p_error);
    ZVNameRef m_name;
    ZVObjectHandle m_object;
    ZVNameRef m_message;
    std::deque<std::unique_ptr<ZVSocketRead>> m_reads;
    std::deque<std::unique_ptr<ZVSocketWrite>> m_writes;
    std::string m_buffer;
    size_t m_buffer_start = 0;
    std::string m_error;
};

// Settings of the layer. The certificates are lines of files and folders (of ".pem" files) of trusted
// authorities; empty means the host's own store.
const std::string &ZVSocketsGetCertificates();
void ZVSocketsSetCertificates(const std::string &p_lines);
double ZVSocketsGetTimeoutInterval();
void ZVSocketsSetTimeoutInterval(double p_seconds);

// The default network interface (the text as set, its address; empty for none) and the broadcast option
// of new datagram sockets.
const std::string &ZVSocketsGetDefaultInterfaceText();
void ZVSocketsSetDefaultInterface(const std::string &p_text, uint32_t p_address);
bool ZVSocketsGetAllowBroadcasts();
void ZVSocketsSetAllowBroadcasts(bool p_allow);

// The bytes that taking delivered reads off the front of the sockets' buffers has moved (a count of work
// for tests).
uint64_t ZVSocketsBytesMoved();

// The table.
uint32_t ZVOpenSocketsCount();
ZVSocket *ZVOpenSocketsGet(uint32_t p_index);
// Runs the time-out sweep first; null when no socket has the name (caselessly).
ZVSocket *ZVOpenSocketsFind(ZVNameRef p_name);
double ZVOpenSocketsCheckTimeouts(double p_now);
void ZVOpenSocketsCloseForObject(ZVObject *p_object);
// Destroys every socket (engine shut-down).
void ZVOpenSocketsCloseAll();

// Connection: a new socket added to the table, or null with the reason in the result.
ZVSocket *ZVSocketOpen(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_from, ZVNameRef p_message);
// The same over TLS, verifying the peer (against p_host when given, else the name's host part) when asked.
ZVSocket *ZVSocketOpenSecure(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_from, ZVNameRef p_message,
                             bool p_verify, ZVStringRef p_host);
ZVSocket *ZVSocketListen(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message);
// A plain listener whose connections may turn secure later (`secure socket`) with this certificate and
// key; both are loaded once now, so that a file that cannot serve refuses the listener. Null with the
// reason in the result.
ZVSocket *ZVSocketListenWithCertificate(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message,
                                        const std::string &p_certificate, const std::string &p_key);
// A listener whose connections run TLS as the server, with the certificate chain of a PEM file and the
// private key of another (or of the same file when p_key is empty). With p_verify the peers must show a
// certificate that the sslCertificates' authorities signed. Null with the reason in the result.
ZVSocket *ZVSocketListenSecure(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message, bool p_verify,
                               const std::string &p_certificate, const std::string &p_key);
ZVSocket *ZVSocketOpenDatagram(ZVExecContext &x_context, ZVNameRef p_name, ZVNameRef p_message);
ZVSocket *ZVSocketListenDatagram(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message);
bool ZVSocketIsDatagram(const ZVSocket *p_socket);

// The wait's hooks (the socket seam).
void ZVSocketsInstallSeam();
