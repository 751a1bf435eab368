#include "engine/exec/sockets.h"

#include <poll.h>

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <new>
#include <string_view>

#include "engine/exec/network_names.h"
#include "engine/exec/tls_library.h"
#include "engine/exec/tls_names.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/socket_services.h"
#include "engine/runtime/screen.h"
#include "engine/script/exec_context.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

std::vector<std::unique_ptr<ZVSocket>> s_sockets;
double s_timeout_interval = 10.0;
std::string s_certificates;
std::string s_interface_text;
uint32_t s_interface_address = 0;
bool s_allow_broadcasts = false;
// The biggest single receive: a larger buffered backlog is read in several passes.
constexpr size_t kReadChunk = 65536;
// The most a read waiting for its terminator may buffer: a peer that never sends it must not take all
// memory. Count reads and reads to the end of the stream ask for their size themselves and are not held to it.
constexpr size_t kReadLimit = size_t(16) << 20;
const char *const kReadLimitText = "no terminator within the read limit of 16 MB";
// A listener that cannot accept for want of descriptors or memory waits before it tries again, from the
// first pause doubling up to the longest, so that the waiting connection does not keep the wait spinning.
constexpr double kAcceptPauseFirst = 0.05;
constexpr double kAcceptPauseLongest = 1.0;
uint64_t s_bytes_moved = 0;

double Now()
{
    return ZVSystemGetTime();
}

// A read until a terminator other than the end of the stream: the one kind the read limit holds.
bool WaitsForTerminator(const ZVSocketRead &p_read)
{
    return p_read.has_terminator && !p_read.terminator.empty() && p_read.terminator[0] != 4;
}

ZVNameRef FixedName(const char *p_text)
{
    ZVNameRef t_name = nullptr;
    ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(p_text), uint32_t(strlen(p_text)), t_name);
    return t_name;
}

bool MakeString(const std::string &p_text, ZVStringRef &r_string)
{
    return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_text.data()), uint32_t(p_text.size()),
                                         r_string);
}

// Waits for socket activity or a notification without dispatching script messages; true on abort.
bool WaitForActivity(double p_seconds)
{
    if (g_engine.screen != nullptr)
        return g_engine.screen->Wait(p_seconds, false, true);
    return false;
}

ZVSocket *FindByPointer(const ZVSocket *p_socket)
{
    for (auto &t_entry : s_sockets)
        if (t_entry.get() == p_socket)
            return t_entry.get();
    return nullptr;
}

struct ResolveContext
{
    ZVSocket *socket;
    uint16_t port;
};

void OnSocketResolved(void *p_context, bool p_ok, const std::vector<uint32_t> &p_addresses)
{
    ResolveContext *t_context = static_cast<ResolveContext *>(p_context);
    // The socket may have been swept out of the table while the look-up ran only when it was not
    // resolving, so it is still there; the check keeps a late completion harmless all the same.
    ZVSocket *t_socket = FindByPointer(t_context->socket);
    if (t_socket != nullptr)
        t_socket->OnResolved(p_ok, ZVSocketAddress{p_ok ? p_addresses[0] : 0, t_context->port});
    delete t_context;
}

// A line of the trusted certificates: a file of them, or a folder whose ".pem" files (any case) are.
template <typename Load> bool ZVSocketsLoadTrustedPath(const std::string &p_path, Load p_load)
{
    std::error_code t_error;
    if (std::filesystem::is_regular_file(p_path, t_error))
        return p_load(p_path.c_str());
    if (!std::filesystem::is_directory(p_path, t_error))
        return false;
    for (const auto &t_entry : std::filesystem::directory_iterator(p_path, t_error))
    {
        std::string t_name = t_entry.path().filename().string();
        if (t_entry.is_directory(t_error) || t_name.size() < 4 ||
            strcasecmp(t_name.c_str() + t_name.size() - 4, ".pem") != 0)
            continue;
        if (!p_load((p_path + "/" + t_name).c_str()))
            return false;
    }
    return !t_error;
}

// The poll set's sockets of the last fill, in the order of their entries.
std::vector<ZVSocket *> s_polled;

double FillPoll(std::vector<pollfd> &x_set, double p_now)
{
    double t_earliest = ZVOpenSocketsCheckTimeouts(p_now);
    s_polled.clear();
    for (auto &t_socket : s_sockets)
    {
        short t_events = t_socket->PollEvents();
        if (t_events == 0)
            continue;
        x_set.push_back(pollfd{t_socket->GetHandle(), t_events, 0});
        s_polled.push_back(t_socket.get());
    }
    return t_earliest;
}

bool HandlePoll(const pollfd *p_set, uint32_t p_count)
{
    bool t_moved = false;
    for (uint32_t i = 0; i < p_count && i < s_polled.size(); i++)
    {
        if (p_set[i].revents == 0)
            continue;
        // Handling never removes a socket (only the sweep does), so the pointer is still good; its handle
        // may have been closed by an earlier entry, which the socket checks itself.
        ZVSocket *t_socket = s_polled[i];
        if (t_socket->GetHandle() != p_set[i].fd)
            continue;
        t_socket->HandleEvents(p_set[i].revents);
        t_moved = true;
    }
    return t_moved;
}

void CloseForObject(ZVObject *p_object)
{
    ZVOpenSocketsCloseForObject(p_object);
}

constexpr ZVSocketServices kSocketServices = {
    CloseForObject,
    FillPoll,
    HandlePoll,
};

} // namespace

// ---- The socket.

ZVSocket::ZVSocket(ZVNameRef p_name, ZVObject *p_object, ZVNameRef p_message)
    : m_name(static_cast<ZVNameRef>(ZVValueRetain(p_name))), m_object(p_object),
      m_message(p_message != nullptr ? static_cast<ZVNameRef>(ZVValueRetain(p_message)) : nullptr)
{
    m_deadline = Now() + s_timeout_interval;
}

ZVSocket::~ZVSocket()
{
    Close();
    for (auto &t_read : m_reads)
        ZVValueRelease(t_read->message);
    ZVValueRelease(m_name);
    ZVValueRelease(m_message);
    ZVValueRelease(m_from_address);
}

void ZVSocket::SetErrorCode(const char *p_format, int p_code)
{
    char t_text[64];
    snprintf(t_text, sizeof(t_text), p_format, p_code);
    m_error = t_text;
}

void ZVSocket::Post(ZVObject *p_object, ZVNameRef p_message, ZVValueRef p_first, ZVValueRef p_second)
{
    if (p_object != nullptr && p_message != nullptr && g_engine.screen != nullptr)
        g_engine.screen->AddPendingMessageWithArgs(p_object, p_message, p_first, p_second);
}

short ZVSocket::PollEvents() const
{
    if (m_handle < 0 || m_resolve_state == kZVSocketResolveRunning || m_resolve_state == kZVSocketResolveFailed)
        return 0;
    if (m_datagram)
        return m_shares_handle || m_closing ? 0 : POLLIN;
    if (m_listening)
        return m_accept_resume > Now() ? 0 : POLLIN;
    if (m_secure && m_tcp_connected && !m_handshake_done)
        return m_tls_wants;
    short t_events = 0;
    if (!m_connected || !m_writes.empty())
        t_events |= POLLOUT;
    // Stream data is asked for only while a read waits for what is not buffered yet; until then it stays
    // with the system, which is what slows a sender down. The peer's end is watched until it comes, so that
    // the script hears of it; after it only a reset or hang-up is left to report, which poll reports
    // whatever is asked (POLLHUP stands for that here and keeps the socket in the set).
    if (m_connected && !m_closing)
    {
        if (m_stream_ended)
            t_events |= POLLHUP;
        else if (!m_reads.empty() && !HeadCanComplete())
            t_events |= POLLIN | POLLRDHUP;
        else if (!m_peer_ended)
            t_events |= POLLRDHUP;
    }
    return t_events;
}

void ZVSocket::HandleEvents(short p_events)
{
    if (m_datagram)
    {
        if ((p_events & (POLLIN | POLLERR)) != 0)
            ReadDatagrams();
        return;
    }
    if (m_listening)
    {
        if ((p_events & POLLIN) != 0)
            Accept();
        return;
    }
    if (!m_tcp_connected && (p_events & (POLLOUT | POLLERR | POLLHUP)) != 0)
    {
        int t_error = ZVSocketPendingError(m_handle);
        if (t_error != 0)
        {
            m_error = "can't connect to host";
            CloseAndNotify();
            return;
        }
        m_tcp_connected = true;
        if (m_secure)
        {
            if (StartTls())
                HandshakeStep();
            return;
        }
    }
    if (m_secure && !m_handshake_done)
    {
        HandshakeStep();
        return;
    }
    if ((p_events & POLLOUT) != 0)
        WriteQueued();
    if (m_handle < 0)
        return;
    // The peer ended its side: what it sent is read up to its end, and this side may still write.
    if ((p_events & POLLRDHUP) != 0)
        m_peer_ended = true;
    if ((p_events & (POLLIN | POLLRDHUP | POLLERR | POLLHUP)) != 0 && !m_stream_ended)
        ReadFromNetwork();
    // Reset or hung up (this side never shuts its own): nothing more can come or go.
    if (m_handle >= 0 && (p_events & (POLLERR | POLLHUP)) != 0)
    {
        int t_error = ZVSocketPendingError(m_handle);
        if (t_error != 0)
            SetErrorCode("Error %d on socket", t_error);
        CloseAndNotify();
    }
}

void ZVSocket::ReadDatagrams()
{
    std::string t_datagram(65536, '\0');
    while (m_handle >= 0)
    {
        ZVSocketAddress t_from{0, 0};
        bool t_would_block;
        int t_error;
        long t_count = ZVSocketReceiveFrom(m_handle, t_datagram.data(), t_datagram.size(), t_from, t_would_block,
                                           t_error);
        if (t_would_block)
            return;
        if (t_count < 0)
        {
            // A refused datagram (nobody listens at the peer) reports here on a connected socket.
            SetErrorCode("Error %d on socket", t_error);
            CloseAndNotify();
            return;
        }
        if (m_message == nullptr || !m_object.IsValid())
            continue;
        char t_dotted[16], t_text[40];
        ZVSocketFormatAddress(t_from.address, t_dotted);
        snprintf(t_text, sizeof(t_text), "%s:%u", t_dotted, unsigned(t_from.port));
        ZVAutoRelease<ZVNameRef> t_peer(FixedName(t_text));
        ZVAutoRelease<ZVDataRef> t_data;
        if (t_peer.Get() == nullptr ||
            !ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_datagram.data()), uint32_t(t_count), t_data.Out()))
            continue;
        if (m_listening)
        {
            bool t_known = false;
            for (auto &t_socket : s_sockets)
                t_known = t_known || ZVNameIsEqualToCaseless(t_socket->GetName(), t_peer.Get());
            if (!t_known)
            {
                auto t_socket = std::make_unique<ZVSocket>(t_peer.Get(), m_object.Get(), nullptr);
                t_socket->m_datagram = true;
                t_socket->m_shares_handle = true;
                t_socket->m_peer_address = t_from;
                t_socket->m_handle = m_handle;
                t_socket->m_connected = true;
                t_socket->m_tcp_connected = true;
                s_sockets.push_back(std::move(t_socket));
            }
        }
        if (g_engine.screen != nullptr)
        {
            ZVValueRef t_values[3] = {t_peer.Get(), t_data.Get(), m_name};
            ZVParameter *t_chain = nullptr;
            uint32_t t_id;
            if (ZVParameterChainCreateWithValues(t_values, 3, t_chain) &&
                !g_engine.screen->AddPendingMessage(m_object.Get(), m_message, ZVSystemGetTime(), t_chain, t_id))
                ZVParameterChainDelete(t_chain);
        }
    }
}

void ZVSocket::ReadFromNetwork()
{
    if (m_datagram)
    {
        ReadDatagrams();
        return;
    }
    if (m_listening)
    {
        Accept();
        return;
    }
    // Reading follows demand: it stops once the head read can complete or, with none queued (the peer has
    // ended its side), once a read's limit is buffered; the rest stays with the system. TLS reads on until
    // the library has nothing left, since what it holds decrypted would wake no poll.
    while (m_handle >= 0 && !m_stream_ended)
    {
        if (m_tls == nullptr && (m_reads.empty() ? Buffered() >= kReadLimit : HeadCanComplete()))
            break;
        if (!m_reads.empty() && Buffered() >= kReadLimit && WaitsForTerminator(*m_reads.front()) &&
            !HeadCanComplete())
        {
            // What was buffered cannot be delivered to this read, nor the stream be resumed after it.
            m_error = kReadLimitText;
            ClearBuffer();
            CloseAndNotify();
            return;
        }
        size_t t_old = m_buffer.size();
        m_buffer.resize(t_old + kReadChunk);
        bool t_would_block;
        int t_error;
        long t_count = Receive(m_buffer.data() + t_old, kReadChunk, t_would_block, t_error);
        m_buffer.resize(t_old + size_t(t_count > 0 ? t_count : 0));
        if (t_count > 0)
            continue;
        if (t_would_block)
            break;
        if (t_count < 0)
        {
            SetErrorCode("Error %d reading socket", t_error);
            CloseAndNotify();
            return;
        }
        // The peer's end of the stream: reads complete with what is left, the write side stays open.
        m_stream_ended = true;
        m_peer_ended = true;
        if (!m_busy && Buffered() == 0 && m_reads.empty())
            PostClosedOnce();
    }
    ProcessReadQueue();
}

bool ZVSocket::FindReadTerminator(ZVSocketRead &x_read, bool &r_eof) const
{
    r_eof = false;
    bool t_gone = m_handle < 0 || m_stream_ended;
    size_t t_buffered = Buffered();
    if (x_read.has_terminator)
    {
        if (x_read.terminator.empty())
        {
            x_read.length = uint32_t(t_buffered);
            r_eof = t_gone;
            return true;
        }
        if (x_read.terminator[0] == 4)
        {
            if (!t_gone || !m_error.empty())
                return false;
            x_read.length = uint32_t(t_buffered);
            r_eof = true;
            return true;
        }
        // The search resumes where the last one stopped, less what could be the start of a terminator
        // split between two arrivals.
        std::string_view t_bytes(BufferBytes(), t_buffered);
        size_t t_at = t_bytes.find(x_read.terminator, x_read.scanned);
        if (t_at != std::string_view::npos)
        {
            x_read.length = uint32_t(t_at + x_read.terminator.size());
            return true;
        }
        size_t t_partial = x_read.terminator.size() - 1;
        x_read.scanned = t_buffered > t_partial ? t_buffered - t_partial : 0;
    }
    else if (x_read.count > 0)
    {
        if (t_buffered >= x_read.count)
        {
            x_read.length = x_read.count;
            return true;
        }
    }
    else if (t_buffered != 0 || t_gone)
    {
        x_read.length = uint32_t(t_buffered);
        r_eof = t_gone;
        return true;
    }
    // The peer is gone: what remains completes the read, at its end.
    if (t_gone && m_error.empty())
    {
        x_read.length = uint32_t(t_buffered);
        r_eof = true;
        return true;
    }
    return false;
}

bool ZVSocket::HeadCanComplete() const
{
    bool t_eof;
    return !m_reads.empty() && FindReadTerminator(*m_reads.front(), t_eof);
}

void ZVSocket::StartHeadClock()
{
    if (!m_reads.empty())
    {
        m_reads.front()->deadline = Now() + s_timeout_interval;
        m_reads.front()->scanned = 0;
    }
}

void ZVSocket::TakeFromBuffer(size_t p_count)
{
    m_buffer_start += p_count;
    if (m_buffer_start >= m_buffer.size())
        ClearBuffer();
    else if (m_buffer_start >= kReadChunk && m_buffer_start > m_buffer.size() - m_buffer_start)
    {
        // The bytes moved are fewer than those taken since the last move.
        s_bytes_moved += m_buffer.size() - m_buffer_start;
        m_buffer.erase(0, m_buffer_start);
        m_buffer_start = 0;
    }
}

void ZVSocket::ClearBuffer()
{
    m_buffer.clear();
    m_buffer_start = 0;
}

void ZVSocket::PostClosedOnce()
{
    if (m_closed_posted)
        return;
    m_closed_posted = true;
    ZVAutoRelease<ZVNameRef> t_closed(FixedName("socketClosed"));
    Post(m_object.Get(), t_closed.Get(), m_name, nullptr);
}

void ZVSocket::ProcessReadQueue()
{
    if (m_busy)
        return;
    while (!m_reads.empty())
    {
        ZVSocketRead &t_head = *m_reads.front();
        bool t_eof;
        if (t_head.message == nullptr || !FindReadTerminator(t_head, t_eof))
            break;
        ZVAutoRelease<ZVDataRef> t_data;
        if (!ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(BufferBytes()), t_head.length, t_data.Out()))
            break;
        TakeFromBuffer(t_head.length);
        std::unique_ptr<ZVSocketRead> t_read = std::move(m_reads.front());
        m_reads.pop_front();
        StartHeadClock();
        Post(t_read->object.Get(), t_read->message, m_name, t_data.Get());
        ZVValueRelease(t_read->message);
        if (Buffered() == 0 && (m_handle < 0 || m_stream_ended))
            PostClosedOnce();
    }
}

void ZVSocket::WriteQueued()
{
    if (!m_connected && m_message != nullptr && m_object.IsValid())
    {
        // The open's message is the "connected" callback, sent once.
        Post(m_object.Get(), m_message, m_name, nullptr);
        ZVValueRelease(m_message);
        m_message = nullptr;
    }
    m_connected = true;
    while (!m_writes.empty() && m_handle >= 0)
    {
        ZVSocketWrite &t_head = *m_writes.front();
        bool t_would_block;
        int t_error;
        long t_count = t_head.bytes.size() == t_head.sent
                           ? 0
                           : Send(t_head.bytes.data() + t_head.sent, t_head.bytes.size() - t_head.sent,
                                  t_would_block, t_error);
        if (t_count < 0)
        {
            SetErrorCode("Error %d on socket", t_error);
            CloseAndNotify();
            return;
        }
        if (t_count == 0 && t_head.sent < t_head.bytes.size())
            break;
        t_head.sent += size_t(t_count);
        t_head.deadline = Now() + s_timeout_interval;
        // A blocking write takes its request off itself.
        if (t_head.sent < t_head.bytes.size() || t_head.message == nullptr)
            break;
        std::unique_ptr<ZVSocketWrite> t_write = std::move(m_writes.front());
        m_writes.pop_front();
        Post(t_write->object.Get(), t_write->message, m_name, nullptr);
        ZVValueRelease(t_write->message);
    }
    if (m_closing && m_writes.empty())
    {
        m_busy = true;
        Close();
        m_busy = false;
    }
}

void ZVSocket::Accept()
{
    int t_fd;
    ZVSocketAddress t_peer;
    bool t_exhausted = false;
    int t_code = 0;
    // Every connection waiting is taken: one readiness report may stand for several.
    while (ZVSocketAcceptFrom(m_handle, t_fd, t_peer, t_exhausted, t_code))
    {
        m_accept_pause = 0;
        if (!m_object.IsValid())
        {
            ZVSocketCloseDescriptor(t_fd);
            continue;
        }
        char t_dotted[16], t_text[40];
        ZVSocketFormatAddress(t_peer.address, t_dotted);
        snprintf(t_text, sizeof(t_text), "%s:%d", t_dotted, t_fd);
        ZVAutoRelease<ZVNameRef> t_name(FixedName(t_text));
        ZVSocket *t_socket = new (std::nothrow) ZVSocket(t_name.Get(), m_object.Get(), nullptr);
        if (t_name.Get() == nullptr || t_socket == nullptr)
        {
            delete t_socket;
            ZVSocketCloseDescriptor(t_fd);
            continue;
        }
        t_socket->m_handle = t_fd;
        t_socket->m_connected = true;
        t_socket->m_tcp_connected = true;
        t_socket->m_accepted = true;
        t_socket->m_server_certificate = m_server_certificate;
        t_socket->m_server_key = m_server_key;
        s_sockets.emplace_back(t_socket);
        Post(m_object.Get(), m_message, t_name.Get(), m_name);
        // Reads and writes on the new connection wait for its handshake; a failed one reaches the
        // listener's object as a socketError after the message above.
        if (m_secure)
        {
            t_socket->m_secure = true;
            t_socket->m_server_tls = true;
            t_socket->m_verify = m_verify;
            t_socket->StartServerTls(m_tls_context);
        }
    }
    if (t_exhausted)
        PauseAccepting(t_code);
}

void ZVSocket::PauseAccepting(int p_error)
{
    bool t_first = m_accept_pause == 0;
    m_accept_pause = t_first ? kAcceptPauseFirst
                             : (m_accept_pause * 2 < kAcceptPauseLongest ? m_accept_pause * 2 : kAcceptPauseLongest);
    m_accept_resume = Now() + m_accept_pause;
    if (!t_first)
        return;
    char t_text[160];
    snprintf(t_text, sizeof(t_text), "Error %d accepting connections: %s", p_error, strerror(p_error));
    ZVAutoRelease<ZVStringRef> t_message_text;
    ZVAutoRelease<ZVNameRef> t_message(FixedName("socketError"));
    if (ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(t_text), uint32_t(strlen(t_text)),
                                      t_message_text.Out()))
        Post(m_object.Get(), t_message.Get(), m_name, t_message_text.Get());
}

void ZVSocket::RequestClose()
{
    for (auto &t_read : m_reads)
        ZVValueRelease(t_read->message);
    m_reads.clear();
    ClearBuffer();
    if (m_writes.empty())
        Close();
    m_closing = true;
}

void ZVSocket::Close()
{
    // A blocking write in progress owns its request: it takes it off the queue itself.
    for (auto t_it = m_writes.begin(); t_it != m_writes.end();)
    {
        if (m_busy && (*t_it)->message == nullptr)
        {
            ++t_it;
            continue;
        }
        ZVValueRelease((*t_it)->message);
        t_it = m_writes.erase(t_it);
    }
    const ZVTlsLibrary *t_tls = m_tls != nullptr || m_tls_context != nullptr ? ZVTlsLibraryGet() : nullptr;
    if (m_tls != nullptr)
    {
        if (m_handshake_done && m_handle >= 0)
            t_tls->shutdown(m_tls);
        t_tls->ssl_free(m_tls);
        m_tls = nullptr;
    }
    if (m_tls_context != nullptr)
    {
        t_tls->ctx_free(m_tls_context);
        m_tls_context = nullptr;
    }
    if (m_handle >= 0 && !m_shares_handle)
    {
        ZVSocketCloseDescriptor(m_handle);
        // Peers sharing the handle lose it with their listener.
        for (auto &t_socket : s_sockets)
            if (t_socket != nullptr && t_socket->m_shares_handle && t_socket->m_handle == m_handle)
                t_socket->m_handle = -1;
    }
    m_handle = -1;
}

long ZVSocket::Receive(void *r_buffer, size_t p_size, bool &r_would_block, int &r_error)
{
    // Until the handshake is done nothing may pass in plain text, nor past the handshake's own steps.
    if (m_secure && !m_handshake_done)
    {
        r_would_block = true;
        r_error = 0;
        return 0;
    }
    if (m_tls == nullptr)
        return ZVSocketReceive(m_handle, r_buffer, p_size, r_would_block, r_error);
    const ZVTlsLibrary *t_tls = ZVTlsLibraryGet();
    r_would_block = false;
    r_error = 0;
    int t_count = t_tls->read(m_tls, r_buffer, int(p_size > 65536 ? 65536 : p_size));
    if (t_count > 0)
        return t_count;
    int t_kind = t_tls->get_error(m_tls, t_count);
    if (t_kind == SSL_ERROR_WANT_READ || t_kind == SSL_ERROR_WANT_WRITE)
    {
        r_would_block = true;
        return 0;
    }
    if (t_kind == SSL_ERROR_ZERO_RETURN)
        return 0;
    // A peer that closes the connection without ending the session ends it all the same.
    if (t_kind == SSL_ERROR_SYSCALL || t_kind == SSL_ERROR_SSL)
    {
        unsigned long t_code = t_tls->err_get_error();
        if (t_code == 0)
            return 0;
        char t_text[256];
        t_tls->err_error_string_n(t_code, t_text, sizeof(t_text));
        m_error = t_text;
    }
    r_error = -1;
    return -1;
}

long ZVSocket::Send(const void *p_bytes, size_t p_size, bool &r_would_block, int &r_error)
{
    if (m_secure && !m_handshake_done)
    {
        r_would_block = true;
        r_error = 0;
        return 0;
    }
    if (m_tls == nullptr)
        return ZVSocketSend(m_handle, p_bytes, p_size, r_would_block, r_error);
    const ZVTlsLibrary *t_tls = ZVTlsLibraryGet();
    r_would_block = false;
    r_error = 0;
    int t_count = t_tls->write(m_tls, p_bytes, int(p_size > 65536 ? 65536 : p_size));
    if (t_count > 0)
        return t_count;
    int t_kind = t_tls->get_error(m_tls, t_count);
    if (t_kind == SSL_ERROR_WANT_READ || t_kind == SSL_ERROR_WANT_WRITE)
    {
        r_would_block = true;
        return 0;
    }
    r_error = -1;
    return -1;
}

// The trust store: each line of the sslCertificates a file of certificates or a folder of ".pem" files;
// none means the host's own store. False with the reason in r_failure.
static bool LoadTrustStore(const ZVTlsLibrary &p_tls, SSL_CTX *p_context, std::string &r_failure)
{
    bool t_loaded = true;
    std::string t_failed;
    if (s_certificates.empty())
        t_loaded = p_tls.ctx_set_default_verify_paths(p_context) == 1;
    else
    {
        size_t t_start = 0;
        while (t_loaded && t_start < s_certificates.size())
        {
            size_t t_end = s_certificates.find('\n', t_start);
            std::string t_line = s_certificates.substr(t_start, t_end == std::string::npos ? std::string::npos : t_end - t_start);
            t_start = t_end == std::string::npos ? s_certificates.size() : t_end + 1;
            if (t_line.empty())
                continue;
            t_loaded = ZVSocketsLoadTrustedPath(t_line, [&](const char *p_file) {
                return p_tls.ctx_load_verify_locations(p_context, p_file, nullptr) == 1;
            });
            if (!t_loaded)
                t_failed = t_line;
        }
    }
    if (!t_loaded)
        r_failure = t_failed.empty() ? "Error loading default CAs" : "Error loading CA file and/or directory " + t_failed;
    return t_loaded;
}

// The library's first queued error as text (p_fallback when there is none); the rest of the queue is
// dropped, so that a later failure is not reported with this one's reason.
static std::string TlsErrorText(const ZVTlsLibrary &p_tls, const char *p_fallback)
{
    std::string t_text = p_fallback;
    unsigned long t_code = p_tls.err_get_error();
    if (t_code != 0)
    {
        char t_buffer[256];
        p_tls.err_error_string_n(t_code, t_buffer, sizeof(t_buffer));
        t_text = t_buffer;
    }
    while (t_code != 0)
        t_code = p_tls.err_get_error();
    return t_text;
}

bool ZVSocket::StartTls()
{
    const ZVTlsLibrary *t_tls = ZVTlsLibraryGet();
    if (t_tls == nullptr)
    {
        m_error = "cannot load SSL library";
        CloseAndNotify();
        return false;
    }
    m_tls_context = t_tls->ctx_new(t_tls->client_method());
    if (m_tls_context == nullptr)
    {
        m_error = "cannot create the TLS context";
        CloseAndNotify();
        return false;
    }
    std::string t_failure;
    if (!LoadTrustStore(*t_tls, m_tls_context, t_failure))
    {
        m_error = t_failure;
        CloseAndNotify();
        return false;
    }
    t_tls->ctx_set_verify(m_tls_context, m_verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
    t_tls->ctx_set_verify_depth(m_tls_context, 9);
    m_tls = t_tls->ssl_new(m_tls_context);
    if (m_tls == nullptr || t_tls->set_fd(m_tls, m_handle) != 1)
    {
        m_error = "cannot create the TLS connection";
        CloseAndNotify();
        return false;
    }
    t_tls->set_connect_state(m_tls);
    // The name the server is asked for is the one checked below.
    t_tls->ctrl(m_tls, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char *>(m_tls_host.c_str()));
    m_tls_wants = POLLOUT;
    return true;
}

bool ZVSocket::StartServerTls(SSL_CTX *p_context)
{
    const ZVTlsLibrary *t_tls = ZVTlsLibraryGet();
    // The connection holds its own reference to the listener's context.
    m_tls = t_tls != nullptr && p_context != nullptr ? t_tls->ssl_new(p_context) : nullptr;
    if (m_tls == nullptr || t_tls->set_fd(m_tls, m_handle) != 1)
    {
        m_error = "cannot create the TLS connection";
        CloseAndNotify();
        return false;
    }
    t_tls->set_accept_state(m_tls);
    // The client speaks first.
    m_tls_wants = POLLIN;
    return true;
}

// A server context with the certificate chain of p_certificate and the private key of p_key (or of the
// certificate's file when p_key is empty); with p_verify the peer must show a certificate that the
// trusted authorities signed. Null with the reason in r_failure.
static SSL_CTX *NewServerContext(const ZVTlsLibrary &p_tls, bool p_verify, const std::string &p_certificate,
                                 const std::string &p_key, std::string &r_failure)
{
    SSL_CTX *t_context = p_tls.ctx_new(p_tls.server_method());
    const std::string &t_key = p_key.empty() ? p_certificate : p_key;
    if (t_context == nullptr)
        r_failure = "cannot create the TLS context";
    else if (p_tls.ctx_use_certificate_chain_file(t_context, p_certificate.c_str()) != 1)
        r_failure = "can't load the certificate " + p_certificate + ": " + TlsErrorText(p_tls, "no certificate");
    else if (p_tls.ctx_use_private_key_file(t_context, t_key.c_str(), SSL_FILETYPE_PEM) != 1)
        r_failure = "can't load the private key " + t_key + ": " + TlsErrorText(p_tls, "no key");
    else if (p_tls.ctx_check_private_key(t_context) != 1)
        r_failure = "the private key does not belong to the certificate " + p_certificate;
    else if (p_verify && LoadTrustStore(p_tls, t_context, r_failure))
    {
        p_tls.ctx_set_verify(t_context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        p_tls.ctx_set_verify_depth(t_context, 9);
    }
    else if (!p_verify)
        p_tls.ctx_set_verify(t_context, SSL_VERIFY_NONE, nullptr);
    if (r_failure.empty())
        return t_context;
    // The library's queue is emptied, so that its reasons do not reach a later error text.
    TlsErrorText(p_tls, "");
    if (t_context != nullptr)
        p_tls.ctx_free(t_context);
    return nullptr;
}

static bool CertificateMatches(const ZVTlsLibrary &p_tls, X509 *p_certificate, const std::string &p_host)
{
    std::vector<std::string> t_dns;
    GENERAL_NAMES *t_names =
        static_cast<GENERAL_NAMES *>(p_tls.get_ext_d2i(p_certificate, NID_subject_alt_name, nullptr, nullptr));
    if (t_names != nullptr)
    {
        const OPENSSL_STACK *t_stack = reinterpret_cast<const OPENSSL_STACK *>(t_names);
        for (int i = 0; i < p_tls.sk_num(t_stack); i++)
        {
            const GENERAL_NAME *t_name = static_cast<const GENERAL_NAME *>(p_tls.sk_value(t_stack, i));
            if (t_name->type != GEN_DNS)
                continue;
            const ASN1_STRING *t_text = t_name->d.dNSName;
            t_dns.emplace_back(reinterpret_cast<const char *>(p_tls.asn1_string_data(t_text)),
                               size_t(p_tls.asn1_string_length(t_text)));
        }
        p_tls.general_names_free(t_names);
    }
    char t_common[256];
    int t_length = p_tls.name_get_text_by_nid(p_tls.get_subject_name(p_certificate), NID_commonName, t_common,
                                              sizeof(t_common));
    std::string t_common_name = t_length > 0 ? std::string(t_common, size_t(t_length)) : std::string();
    return ZVSecurityCheckHostNames(t_dns, t_length > 0 ? &t_common_name : nullptr, p_host);
}

void ZVSocket::HandshakeStep()
{
    const ZVTlsLibrary *t_tls = ZVTlsLibraryGet();
    if (m_tls == nullptr || t_tls == nullptr)
        return;
    int t_done = t_tls->do_handshake(m_tls);
    if (t_done != 1)
    {
        int t_kind = t_tls->get_error(m_tls, t_done);
        if (t_kind == SSL_ERROR_WANT_READ || t_kind == SSL_ERROR_WANT_WRITE)
        {
            m_tls_wants = t_kind == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
            return;
        }
        long t_verify = t_tls->get_verify_result(m_tls);
        if (m_verify && t_verify != X509_V_OK)
            m_error = std::string("certificate verify failed: ") + t_tls->verify_error_string(t_verify);
        else
        {
            m_error = TlsErrorText(*t_tls, "the TLS handshake failed");
        }
        CloseAndNotify();
        return;
    }
    // A server verifies its peer's certificate in the handshake; a client also checks that the certificate
    // names the host it asked for.
    if (m_verify && !m_server_tls)
    {
        X509 *t_certificate = t_tls->get1_peer_certificate(m_tls);
        bool t_matches = t_certificate != nullptr && CertificateMatches(*t_tls, t_certificate, m_tls_host);
        if (t_certificate != nullptr)
            t_tls->x509_free(t_certificate);
        if (!t_matches)
        {
            m_error = "host name mismatch: the certificate is not for " + m_tls_host;
            CloseAndNotify();
            return;
        }
    }
    m_handshake_done = true;
    WriteQueued();
    ReadFromNetwork();
}

void ZVSocket::CloseAndNotify()
{
    Close();
    if (!m_busy)
    {
        if (!m_error.empty())
        {
            ZVAutoRelease<ZVStringRef> t_text;
            ZVAutoRelease<ZVNameRef> t_message(FixedName("socketError"));
            if (MakeString(m_error, t_text.Out()))
                Post(m_object.Get(), t_message.Get(), m_name, t_text.Get());
        }
        else if (Buffered() == 0)
            PostClosedOnce();
    }
    ProcessReadQueue();
}

bool ZVSocket::IsRemovable() const
{
    // A socket closed by an error leaves with what it still holds: its reads were answered as far as they
    // could be when it closed, and a reset peer's bytes would otherwise keep it (and its name, which a new
    // connection may be given) in the table for good.
    return !m_busy && m_handle < 0 && (Buffered() == 0 || !m_error.empty()) &&
           m_resolve_state != kZVSocketResolveRunning;
}

bool ZVSocket::CheckTimeout(double p_now, double &x_earliest)
{
    bool t_timed_out = false;
    if (!m_busy && !m_listening)
    {
        t_timed_out = (!m_connected && m_handle >= 0 && p_now > m_deadline) ||
                      (!m_writes.empty() && p_now > m_writes.front()->deadline) ||
                      (!m_reads.empty() && m_reads.front()->message != nullptr && p_now > m_reads.front()->deadline);
        if (t_timed_out)
        {
            double t_next = p_now + s_timeout_interval;
            if (!m_connected)
                m_deadline = t_next;
            if (!m_writes.empty())
                m_writes.front()->deadline = t_next;
            if (!m_reads.empty())
                m_reads.front()->deadline = t_next;
            ZVAutoRelease<ZVNameRef> t_message(FixedName("socketTimeout"));
            Post(m_object.Get(), t_message.Get(), m_name, nullptr);
        }
    }
    if (!m_connected && m_handle >= 0 && m_deadline < x_earliest)
        x_earliest = m_deadline;
    if (!m_writes.empty() && m_writes.front()->deadline < x_earliest)
        x_earliest = m_writes.front()->deadline;
    if (!m_reads.empty() && m_reads.front()->deadline < x_earliest)
        x_earliest = m_reads.front()->deadline;
    if (m_accept_resume > p_now && m_accept_resume < x_earliest)
        x_earliest = m_accept_resume;
    return t_timed_out;
}

void ZVSocket::Connect(const ZVSocketAddress &p_to)
{
    m_resolve_state = kZVSocketResolveDone;
    if (m_handle < 0)
        return;
    int t_error = 0;
    if (m_from_address != nullptr)
    {
        std::string t_host;
        uint16_t t_port = 0;
        const char *t_reason = nullptr;
        ZVSocketAddress t_local{0, 0};
        ZVAutoRelease<ZVStringRef> t_from(static_cast<ZVStringRef>(ZVValueRetain(ZVNameGetString(m_from_address))));
        char *t_text = nullptr;
        bool t_has_port = false;
        if (!ZVStringConvertToUTF8String(t_from.Get(), t_text) ||
            !ZVNetworkParseHostPort(t_text, t_host, t_has_port, t_port, t_reason))
        {
            ZVMemoryDeallocate(t_text);
            m_error = "error parsing the local host and port";
            CloseAndNotify();
            return;
        }
        ZVMemoryDeallocate(t_text);
        std::vector<uint32_t> t_addresses;
        bool t_aborted;
        if (!t_host.empty() && !ZVNetworkLookupNameSync(t_host, t_addresses, t_aborted))
        {
            m_error = "can't resolve local host and port";
            CloseAndNotify();
            return;
        }
        t_local = ZVSocketAddress{t_addresses.empty() ? s_interface_address : t_addresses[0], t_port};
        if (!ZVSocketBindTo(m_handle, t_local, t_error))
        {
            m_error = "can't bind to local host and port";
            CloseAndNotify();
            return;
        }
    }
    else if (s_interface_address != 0 && !ZVSocketBindTo(m_handle, ZVSocketAddress{s_interface_address, 0}, t_error))
    {
        m_error = "can't bind to local host and port";
        CloseAndNotify();
        return;
    }
    bool t_in_progress;
    if (!ZVSocketConnectTo(m_handle, p_to, t_in_progress, t_error))
    {
        m_error = "can't connect to host";
        CloseAndNotify();
    }
}

void ZVSocket::OnResolved(bool p_ok, const ZVSocketAddress &p_address)
{
    if (m_handle < 0)
    {
        m_resolve_state = kZVSocketResolveClosedMeanwhile;
        return;
    }
    if (!p_ok)
    {
        m_resolve_state = kZVSocketResolveFailed;
        m_error = "can't resolve hostname";
        CloseAndNotify();
        return;
    }
    Connect(p_address);
}

void ZVSocket::PerformRead(ZVExecContext &x_context, uint32_t p_count, const std::string *p_terminator,
                           ZVNameRef p_message, ZVDataRef &r_data)
{
    r_data = nullptr;
    if (m_datagram)
    {
        // A datagram socket is not read: its datagrams go to the message given here, from now on.
        if (p_message != nullptr)
        {
            ZVValueRelease(m_message);
            m_message = static_cast<ZVNameRef>(ZVValueRetain(p_message));
            m_object = x_context.GetObject();
        }
        return;
    }
    if (m_listening)
    {
        x_context.SetResultNativeString("can't read from this socket");
        return;
    }
    // The end of the stream was delivered already: a read with a message would complete with nothing,
    // again and again for a script that reads in its message, so it answers at once.
    if (p_message != nullptr && m_stream_ended && Buffered() == 0 && m_reads.empty())
    {
        x_context.SetResultNativeString("eof");
        return;
    }
    auto t_request = std::make_unique<ZVSocketRead>();
    t_request->count = p_count;
    t_request->has_terminator = p_terminator != nullptr;
    if (p_terminator != nullptr)
        t_request->terminator = *p_terminator;
    t_request->deadline = Now() + s_timeout_interval;
    t_request->object = x_context.GetObject();
    t_request->message = p_message != nullptr ? static_cast<ZVNameRef>(ZVValueRetain(p_message)) : nullptr;
    t_request->length = 0;
    t_request->scanned = 0;
    ZVSocketRead *t_read = t_request.get();
    m_reads.push_back(std::move(t_request));
    // A count read makes room for all of it at once, so that a large read does not copy itself as it grows
    // (a count beyond what memory can give is left to grow as the bytes come).
    if (p_terminator == nullptr && p_count > 0 && p_count <= (1u << 30) && Buffered() < p_count)
        m_buffer.reserve(m_buffer.size() + p_count + kReadChunk);
    if (p_message != nullptr)
    {
        // Whatever is buffered may complete it now; the rest comes from the wait's poll.
        ProcessReadQueue();
        x_context.ClearResult();
        return;
    }

    m_busy = true;
    const char *t_stop = nullptr;
    std::string t_error;
    bool t_done = false;
    bool t_eof = false;
    if (m_handle >= 0 && m_connected)
        ReadFromNetwork();
    for (;;)
    {
        if (m_reads.front().get() == t_read && FindReadTerminator(*t_read, t_eof))
        {
            t_done = true;
            break;
        }
        if (BlockingRoundEnds(t_read->deadline, "eof", t_stop, t_error))
            break;
    }
    if (t_done)
    {
        if (ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(BufferBytes()), t_read->length, r_data))
            TakeFromBuffer(t_read->length);
        if (t_eof)
            x_context.SetResultNativeString("eof");
    }
    else if (t_stop != nullptr)
        x_context.SetResultNativeString(t_stop);
    else
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (MakeString(t_error, t_text.Out()))
            x_context.SetResult(t_text.Get());
    }
    for (auto t_it = m_reads.begin(); t_it != m_reads.end(); ++t_it)
        if (t_it->get() == t_read)
        {
            bool t_was_head = t_it == m_reads.begin();
            m_reads.erase(t_it);
            if (t_was_head)
                StartHeadClock();
            break;
        }
    m_busy = false;
    // Queued reads behind the blocking one may complete from what is left.
    ProcessReadQueue();
}

bool ZVSocket::BlockingRoundEnds(double p_deadline, const char *p_closed, const char *&r_stop, std::string &r_error)
{
    if (!m_error.empty())
    {
        r_error = m_error;
        return true;
    }
    if (m_handle < 0)
    {
        r_stop = p_closed;
        return true;
    }
    double t_now = Now();
    if (t_now > p_deadline)
    {
        r_stop = "timeout";
        return true;
    }
    double t_left = p_deadline - t_now;
    if (WaitForActivity(t_left < 0.25 ? t_left : 0.25))
    {
        r_stop = "interrupted";
        return true;
    }
    return false;
}

void ZVSocket::PerformWrite(ZVExecContext &x_context, std::string &&p_bytes, ZVNameRef p_message)
{
    if (m_datagram)
    {
        int t_error;
        if (m_handle < 0 || m_listening ||
            !ZVSocketSendTo(m_handle, p_bytes.data(), p_bytes.size(), m_shares_handle ? &m_peer_address : nullptr,
                            t_error))
        {
            x_context.SetResultNativeString("error sending datagram");
            return;
        }
        Post(x_context.GetObject(), p_message, m_name, nullptr);
        return;
    }
    if (m_handle < 0 || m_closing)
    {
        x_context.SetResultNativeString("socket closed");
        return;
    }
    auto t_request = std::make_unique<ZVSocketWrite>();
    t_request->deadline = Now() + s_timeout_interval;
    t_request->object = x_context.GetObject();
    t_request->message = p_message != nullptr ? static_cast<ZVNameRef>(ZVValueRetain(p_message)) : nullptr;
    t_request->bytes = std::move(p_bytes);
    t_request->sent = 0;
    ZVSocketWrite *t_write = t_request.get();
    m_writes.push_back(std::move(t_request));
    if (p_message != nullptr)
    {
        if (m_connected)
            WriteQueued();
        return;
    }
    m_busy = true;
    if (m_connected)
        WriteQueued();
    const char *t_stop = nullptr;
    std::string t_error;
    for (;;)
    {
        // Sent in full counts even when the peer has closed since (it may have answered and gone).
        if (!m_writes.empty() && m_writes.front().get() == t_write && t_write->sent == t_write->bytes.size())
            break;
        if (BlockingRoundEnds(t_write->deadline, "socket closed", t_stop, t_error))
            break;
    }
    if (t_stop != nullptr)
        x_context.SetResultNativeString(t_stop);
    else if (!t_error.empty())
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (MakeString(t_error, t_text.Out()))
            x_context.SetResult(t_text.Get());
    }
    for (auto t_it = m_writes.begin(); t_it != m_writes.end(); ++t_it)
        if (t_it->get() == t_write)
        {
            ZVValueRelease((*t_it)->message);
            m_writes.erase(t_it);
            break;
        }
    m_busy = false;
    if (m_closing && m_writes.empty())
        Close();
}

// ---- Settings and the table.

const std::string &ZVSocketsGetCertificates()
{
    return s_certificates;
}

void ZVSocketsSetCertificates(const std::string &p_lines)
{
    s_certificates = p_lines;
}

const std::string &ZVSocketsGetDefaultInterfaceText()
{
    return s_interface_text;
}

void ZVSocketsSetDefaultInterface(const std::string &p_text, uint32_t p_address)
{
    s_interface_text = p_text;
    s_interface_address = p_text.empty() ? 0 : p_address;
}

bool ZVSocketsGetAllowBroadcasts()
{
    return s_allow_broadcasts;
}

void ZVSocketsSetAllowBroadcasts(bool p_allow)
{
    s_allow_broadcasts = p_allow;
}

double ZVSocketsGetTimeoutInterval()
{
    return s_timeout_interval;
}

void ZVSocketsSetTimeoutInterval(double p_seconds)
{
    s_timeout_interval = p_seconds < 0.001 ? 0.001 : p_seconds;
}

uint64_t ZVSocketsBytesMoved()
{
    return s_bytes_moved;
}

uint32_t ZVOpenSocketsCount()
{
    return uint32_t(s_sockets.size());
}

ZVSocket *ZVOpenSocketsGet(uint32_t p_index)
{
    return p_index < s_sockets.size() ? s_sockets[p_index].get() : nullptr;
}

double ZVOpenSocketsCheckTimeouts(double p_now)
{
    double t_earliest = p_now + 60.0;
    for (size_t i = 0; i < s_sockets.size();)
    {
        if (s_sockets[i]->IsRemovable())
        {
            // Destroyed once the table is whole again: closing looks through the table.
            std::unique_ptr<ZVSocket> t_removed = std::move(s_sockets[i]);
            s_sockets.erase(s_sockets.begin() + long(i));
            continue;
        }
        s_sockets[i]->CheckTimeout(p_now, t_earliest);
        i++;
    }
    return t_earliest;
}

ZVSocket *ZVOpenSocketsFind(ZVNameRef p_name)
{
    ZVOpenSocketsCheckTimeouts(Now());
    for (auto &t_socket : s_sockets)
        if (ZVNameIsEqualToCaseless(t_socket->GetName(), p_name))
            return t_socket.get();
    return nullptr;
}

void ZVOpenSocketsCloseForObject(ZVObject *p_object)
{
    // Every object deleted comes here: with no socket open there is nothing to time out or close, and no
    // reason to read the clock.
    if (s_sockets.empty())
        return;
    ZVOpenSocketsCheckTimeouts(Now());
    for (auto &t_socket : s_sockets)
        if (t_socket->GetHandle() >= 0 && t_socket->IsOwnedBy(p_object))
            t_socket->CloseAndNotify();
}

void ZVOpenSocketsCloseAll()
{
    std::vector<std::unique_ptr<ZVSocket>> t_all = std::move(s_sockets);
    s_sockets.clear();
    t_all.clear();
}

ZVSocket *ZVSocketOpen(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_from, ZVNameRef p_message)
{
    ZVSocketAddress t_address{0, 0};
    const char *t_error = nullptr;
    std::string t_host;
    uint16_t t_port = 0;
    if (p_message == nullptr)
    {
        if (!ZVNetworkResolveSocketName(ZVNameGetString(p_name), t_address, t_error))
        {
            x_context.SetResultNativeString(t_error);
            return nullptr;
        }
    }
    else if (!ZVNetworkSplitSocketName(ZVNameGetString(p_name), t_host, t_port, t_error))
    {
        x_context.SetResultNativeString(t_error);
        return nullptr;
    }
    int t_fd;
    if (!ZVSocketCreateStream(t_fd))
    {
        x_context.SetResultNativeString("can't create socket");
        return nullptr;
    }
    auto t_socket = std::make_unique<ZVSocket>(p_name, x_context.GetObject(), p_message);
    t_socket->m_handle = t_fd;
    if (p_from != nullptr && !ZVStringIsEmpty(p_from))
        ZVNameCreate(p_from, t_socket->m_from_address);
    if (p_message == nullptr)
    {
        t_socket->Connect(t_address);
        if (t_socket->GetHandle() < 0)
        {
            x_context.SetResultNativeString("can't connect to host");
            return nullptr;
        }
    }
    else
    {
        ResolveContext *t_context = new (std::nothrow) ResolveContext{t_socket.get(), t_port};
        t_socket->m_resolve_state = kZVSocketResolveRunning;
        if (t_context == nullptr || !ZVNetworkLookupName(t_host, OnSocketResolved, t_context))
        {
            delete t_context;
            x_context.SetResultNativeString("can't resolve hostname");
            return nullptr;
        }
    }
    s_sockets.push_back(std::move(t_socket));
    return s_sockets.back().get();
}

// The host a certificate is checked against: the given one, else the socket name's host part.
static std::string TlsHostName(ZVNameRef p_name, ZVStringRef p_host)
{
    ZVStringRef t_for = p_host != nullptr && !ZVStringIsEmpty(p_host) ? p_host : ZVNameGetString(p_name);
    char *t_text = nullptr;
    if (!ZVStringConvertToUTF8String(t_for, t_text))
        return std::string();
    std::string t_host = t_text;
    ZVMemoryDeallocate(t_text);
    size_t t_cut = t_host.find(':');
    if (t_cut == std::string::npos)
        t_cut = t_host.find('|');
    if (t_cut != std::string::npos)
        t_host.resize(t_cut);
    return t_host;
}

bool ZVSocket::Secure(bool p_verify, ZVStringRef p_host, const std::string &p_certificate,
                      const std::string &p_key, std::string &r_failure)
{
    if (m_secure || m_listening || m_handle < 0)
        return true;
    if (m_accepted)
    {
        // The peer connected to us: this side answers the handshake, as a secure listener's connections do.
        const std::string &t_certificate = p_certificate.empty() ? m_server_certificate : p_certificate;
        const std::string &t_key = p_certificate.empty() ? m_server_key : p_key;
        if (t_certificate.empty())
        {
            r_failure = "can't secure socket: an accepted connection needs a server certificate";
            return false;
        }
        const ZVTlsLibrary *t_tls = ZVTlsLibraryGet();
        if (t_tls == nullptr)
        {
            r_failure = "can't secure socket: cannot load SSL library";
            return false;
        }
        SSL_CTX *t_context = NewServerContext(*t_tls, p_verify, t_certificate, t_key, r_failure);
        if (t_context == nullptr)
        {
            r_failure = "can't secure socket: " + r_failure;
            return false;
        }
        m_secure = true;
        m_server_tls = true;
        m_verify = p_verify;
        // What is already buffered arrived in plain text and stays as it is; all later traffic is TLS.
        StartServerTls(t_context);
        // The connection holds its own reference.
        t_tls->ctx_free(t_context);
        return true;
    }
    m_secure = true;
    m_verify = p_verify;
    m_tls_host = TlsHostName(m_name, p_host);
    if (m_tcp_connected || m_connected)
    {
        // What is already buffered arrived in plain text and stays as it is; all later traffic is TLS.
        m_tcp_connected = true;
        m_connected = false;
        if (StartTls())
            HandshakeStep();
    }
    return true;
}

ZVSocket *ZVSocketOpenSecure(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_from, ZVNameRef p_message,
                             bool p_verify, ZVStringRef p_host)
{
    std::string t_host = TlsHostName(p_name, p_host);
    ZVSocket *t_socket = ZVSocketOpen(x_context, p_name, p_from, p_message);
    if (t_socket != nullptr)
    {
        t_socket->m_secure = true;
        t_socket->m_verify = p_verify;
        t_socket->m_tls_host = t_host;
    }
    return t_socket;
}

// A socket that listens on the port the host gave it (named by that port), or the host's error in the
// result.
static ZVSocket *AddListener(ZVExecContext &x_context, bool p_opened, int p_fd, uint16_t p_port, int p_error,
                             ZVNameRef p_message, bool p_datagram)
{
    if (!p_opened)
    {
        char t_text[40];
        snprintf(t_text, sizeof(t_text), "Error %d on socket", p_error);
        x_context.SetResultNativeString(t_text);
        return nullptr;
    }
    char t_text[8];
    snprintf(t_text, sizeof(t_text), "%u", unsigned(p_port));
    ZVAutoRelease<ZVNameRef> t_name(FixedName(t_text));
    auto t_socket = std::make_unique<ZVSocket>(t_name.Get(), x_context.GetObject(), p_message);
    t_socket->m_handle = p_fd;
    t_socket->m_datagram = p_datagram;
    t_socket->m_listening = true;
    t_socket->m_connected = true;
    t_socket->m_tcp_connected = true;
    s_sockets.push_back(std::move(t_socket));
    return s_sockets.back().get();
}

ZVSocket *ZVSocketListen(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message)
{
    int t_fd = -1, t_error = 0;
    uint16_t t_port = 0;
    bool t_opened = ZVSocketListenOn(s_interface_address, p_port, t_fd, t_port, t_error);
    return AddListener(x_context, t_opened, t_fd, t_port, t_error, p_message, false);
}

ZVSocket *ZVSocketListenSecure(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message, bool p_verify,
                               const std::string &p_certificate, const std::string &p_key)
{
    const ZVTlsLibrary *t_tls = ZVTlsLibraryGet();
    if (t_tls == nullptr)
    {
        x_context.SetResultNativeString("can't accept secure connections: cannot load SSL library");
        return nullptr;
    }
    std::string t_failure;
    SSL_CTX *t_context = NewServerContext(*t_tls, p_verify, p_certificate, p_key, t_failure);
    if (t_context == nullptr)
    {
        x_context.SetResultNativeString(("can't accept secure connections: " + t_failure).c_str());
        return nullptr;
    }
    ZVSocket *t_socket = ZVSocketListen(x_context, p_port, p_message);
    if (t_socket == nullptr)
    {
        t_tls->ctx_free(t_context);
        return nullptr;
    }
    t_socket->m_secure = true;
    t_socket->m_verify = p_verify;
    t_socket->m_tls_context = t_context;
    return t_socket;
}

ZVSocket *ZVSocketListenWithCertificate(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message,
                                        const std::string &p_certificate, const std::string &p_key)
{
    const ZVTlsLibrary *t_tls = ZVTlsLibraryGet();
    if (t_tls == nullptr)
    {
        x_context.SetResultNativeString("can't accept connections: cannot load SSL library");
        return nullptr;
    }
    std::string t_failure;
    SSL_CTX *t_context = NewServerContext(*t_tls, false, p_certificate, p_key, t_failure);
    if (t_context == nullptr)
    {
        x_context.SetResultNativeString(("can't accept connections: " + t_failure).c_str());
        return nullptr;
    }
    t_tls->ctx_free(t_context);
    ZVSocket *t_socket = ZVSocketListen(x_context, p_port, p_message);
    if (t_socket != nullptr)
    {
        t_socket->m_server_certificate = p_certificate;
        t_socket->m_server_key = p_key;
    }
    return t_socket;
}

ZVSocket *ZVSocketOpenDatagram(ZVExecContext &x_context, ZVNameRef p_name, ZVNameRef p_message)
{
    ZVSocketAddress t_address{0, 0};
    const char *t_error = nullptr;
    if (!ZVNetworkResolveSocketName(ZVNameGetString(p_name), t_address, t_error))
    {
        x_context.SetResultNativeString(t_error);
        return nullptr;
    }
    int t_fd;
    if (!ZVSocketCreateDatagram(s_allow_broadcasts, t_fd))
    {
        x_context.SetResultNativeString("can't create socket");
        return nullptr;
    }
    bool t_in_progress;
    int t_code;
    if (!ZVSocketConnectTo(t_fd, t_address, t_in_progress, t_code))
    {
        ZVSocketCloseDescriptor(t_fd);
        x_context.SetResultNativeString("can't connect to host");
        return nullptr;
    }
    auto t_socket = std::make_unique<ZVSocket>(p_name, x_context.GetObject(), p_message);
    t_socket->m_handle = t_fd;
    t_socket->m_datagram = true;
    t_socket->m_connected = true;
    t_socket->m_tcp_connected = true;
    s_sockets.push_back(std::move(t_socket));
    return s_sockets.back().get();
}

ZVSocket *ZVSocketListenDatagram(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message)
{
    int t_fd = -1, t_error = 0;
    uint16_t t_port = 0;
    bool t_opened = ZVSocketBindDatagram(s_interface_address, p_port, t_fd, t_port, t_error);
    return AddListener(x_context, t_opened, t_fd, t_port, t_error, p_message, true);
}

bool ZVSocketIsDatagram(const ZVSocket *p_socket)
{
    return p_socket->m_datagram;
}

void ZVSocketsInstallSeam()
{
    g_zv_socket_services.Install(kSocketServices);
}
