// Sockets over loopback: 10,000 request-reply round trips (a line out, its echo back) and a 100 MB
// transfer, by a script over the engine's sockets and by a small C client with blocking sockets, against
// the same C peer (a thread of this program).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/bench_engine.h"
#include "bench/support/bench_stack.h"
#include "engine/exec/sockets.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "foundation/string.h"

namespace
{

// Two pairs of benchmarks time the same traffic, once from a script sent through RunScript and
// once from plain socket calls on a descriptor from Connect. All of them talk to one Peer, started
// on first use, whose port the system picks and which Host and Connect ask for. The first byte on
// a connection chooses between echo and transfer. Each iteration opens its own connection and has
// to close it, because the peer serves one client at a time and accepts the next only when it is
// done with the last.
constexpr int kRoundTrips = 10000;
// This is 104,857,600 bytes. The peer sends this many, and both clients check that they received
// exactly as many.
constexpr size_t kTransfer = 100u * 1024 * 1024;

// The peer: echoes lines ("E") or sends the 100 MB and closes ("T"), one connection at a time.
class Peer
{
  public:
    // Binds without naming a port, so the system picks a free one, and getsockname reads it back
    // into t_in. If a step fails, the port stays 0 and no thread is started.
    Peer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        int t_one = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &t_one, sizeof(t_one));
        sockaddr_in t_in{};
        t_in.sin_family = AF_INET;
        t_in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t t_length = sizeof(t_in);
        if (bind(m_listener, reinterpret_cast<sockaddr *>(&t_in), sizeof(t_in)) != 0 || listen(m_listener, 16) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr *>(&t_in), &t_length) != 0)
            return;
        m_port = ntohs(t_in.sin_port);
        // The socket is already listening, so a client may connect before the thread reaches
        // accept: the system queues the connection, and nobody has to wait for the thread.
        m_thread = std::thread([this] { Serve(); });
    }
    // The flag is set first, then the shutdown wakes a thread blocked in accept, which on Linux a
    // close alone does not do. Only then can the join return.
    ~Peer()
    {
        m_stop = true;
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        // There is no thread to join when the constructor returned early.
        if (m_thread.joinable())
            m_thread.join();
    }
    uint16_t Port() const { return m_port; }

  private:
    void Serve()
    {
        std::vector<char> t_block(1 << 20, 'x');
        while (!m_stop)
        {
            int t_fd = accept(m_listener, nullptr, nullptr);
            // Also the normal way out: the destructor's shutdown makes accept fail.
            if (t_fd < 0)
                return;
            int t_one = 1;
            setsockopt(t_fd, IPPROTO_TCP, TCP_NODELAY, &t_one, sizeof(t_one));
            char t_mode;
            // The mode byte is consumed and not echoed: after E and a ping line, only the ping
            // line comes back. Any byte other than T selects the echo.
            if (recv(t_fd, &t_mode, 1, MSG_WAITALL) == 1 && t_mode == 'T')
            {
                for (size_t t_sent = 0; t_sent < kTransfer;)
                {
                    // The minimum keeps the last block from going past the total, and MSG_NOSIGNAL
                    // turns a client that has gone away into an error result instead of a SIGPIPE
                    // that would end the program.
                    ssize_t t_count = send(t_fd, t_block.data(), std::min(t_block.size(), kTransfer - t_sent), MSG_NOSIGNAL);
                    if (t_count <= 0)
                        break;
                    // A send may take less than the block, so progress follows the count it
                    // returned.
                    t_sent += size_t(t_count);
                }
            }
            else
            {
                char t_buffer[4096];
                ssize_t t_count;
                // Bytes go back as they arrive, with no regard to line ends, until the client
                // closes and recv returns 0.
                while ((t_count = recv(t_fd, t_buffer, sizeof(t_buffer), 0)) > 0)
                    if (send(t_fd, t_buffer, size_t(t_count), MSG_NOSIGNAL) != t_count)
                        break;
            }
            close(t_fd);
        }
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    // Atomic because the destructor's thread writes it while the serving thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

Peer &ThePeer()
{
    static Peer s_peer;
    return s_peer;
}

void RunScript(benchmark::State &p_state, const std::string &p_script)
{
    BenchEngine t_engine(p_state);
    if (!t_engine.IsStarted())
        return;
    {
        BenchStack t_root(nullptr);
        // The root is its parent and is declared first, so it is destroyed after this stack.
        BenchStack t_stack(&t_root);
        if (!t_stack.SetScript(p_script))
            p_state.SkipWithError("the script does not parse");
        else
            for (auto _ : p_state)
                if (ZVObjectMessage(&t_stack, ZVNAME("run"), nullptr, true, false, false) != kZVExecStatusNormal)
                {
                    p_state.SkipWithError("the script failed");
                    break;
                }
        // A script that throws does not reach its close socket line. Its connection has to go
        // here, or the peer would stay in that echo and not accept the next benchmark.
        ZVOpenSocketsCloseAll();
    }
}

std::string Host()
{
    return "\"127.0.0.1:" + std::to_string(ThePeer().Port()) + "\"";
}

// Host is called while the script text is put together, so the peer is started before the timed
// loop.
void RoundTripsOurs(benchmark::State &p_state)
{
    // The script fails (and the run with it) when an echo does not come back whole.
    RunScript(p_state, "on run\n"
                       "  put " + Host() + " into tSocket\n"
                       "  open socket tSocket\n"
                       "  write \"E\" to socket tSocket\n"
                       "  repeat " + std::to_string(kRoundTrips) + " times\n"
                       "    write \"ping\" & return to socket tSocket\n"
                       "    read from socket tSocket until return\n"
                       "    if it is not \"ping\" & return then throw \"bad echo\"\n"
                       "  end repeat\n"
                       "  close socket tSocket\n"
                       "end run\n");
}

void TransferOurs(benchmark::State &p_state)
{
    RunScript(p_state, "on run\n"
                       "  put " + Host() + " into tSocket\n"
                       "  open socket tSocket\n"
                       "  write \"T\" to socket tSocket\n"
                       "  read from socket tSocket for " + std::to_string(kTransfer) + " bytes\n"
                       "  if the number of bytes of it is not " + std::to_string(kTransfer) + " then throw \"short\"\n"
                       "  close socket tSocket\n"
                       "end run\n");
}

// Gives a connected descriptor that the caller has to close, or -1 with nothing left open.
int Connect()
{
    int t_fd = socket(AF_INET, SOCK_STREAM, 0);
    int t_one = 1;
    // The mode byte and the first ping are two small writes in a row. Without this option the
    // second could be held until the first is acknowledged, and the benchmark would time that
    // wait.
    setsockopt(t_fd, IPPROTO_TCP, TCP_NODELAY, &t_one, sizeof(t_one));
    sockaddr_in t_in{};
    t_in.sin_family = AF_INET;
    t_in.sin_port = htons(ThePeer().Port());
    t_in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(t_fd, reinterpret_cast<sockaddr *>(&t_in), sizeof(t_in)) != 0)
    {
        close(t_fd);
        return -1;
    }
    return t_fd;
}

void RoundTripsBaseline(benchmark::State &p_state)
{
    for (auto _ : p_state)
    {
        int t_fd = Connect();
        if (t_fd < 0 || send(t_fd, "E", 1, 0) != 1)
        {
            p_state.SkipWithError("no peer");
            return;
        }
        // A line reader as a script's "until return": bytes up to the line end.
        std::string t_buffer;
        char t_chunk[4096];
        for (int i = 0; i < kRoundTrips; i++)
        {
            if (send(t_fd, "ping\n", 5, 0) != 5)
                break;
            size_t t_end;
            // An echo may arrive in pieces, such as "pi" and then "ng" with the line end, so it
            // reads on until a line end is in the buffer. If the peer closes first, t_end stays
            // npos and the check below reports it.
            while ((t_end = t_buffer.find('\n')) == std::string::npos)
            {
                ssize_t t_count = recv(t_fd, t_chunk, sizeof(t_chunk), 0);
                if (t_count <= 0)
                    break;
                t_buffer.append(t_chunk, size_t(t_count));
            }
            if (t_end == std::string::npos || t_buffer.compare(0, t_end + 1, "ping\n") != 0)
            {
                p_state.SkipWithError("bad echo");
                break;
            }
            // Only the finished line is removed; bytes read beyond it stay for the next round.
            t_buffer.erase(0, t_end + 1);
        }
        close(t_fd);
    }
}

void TransferBaseline(benchmark::State &p_state)
{
    for (auto _ : p_state)
    {
        int t_fd = Connect();
        if (t_fd < 0 || send(t_fd, "T", 1, 0) != 1)
        {
            p_state.SkipWithError("no peer");
            return;
        }
        // Kept whole, as the script keeps what it reads.
        std::string t_data;
        // Reserved up front so that the appends do not move the data as it grows.
        t_data.reserve(kTransfer);
        char t_chunk[65536];
        ssize_t t_count;
        // The size is tested first, so no further recv is made once everything has arrived; an
        // early close by the peer ends the loop too, and the size check below catches it.
        while (t_data.size() < kTransfer && (t_count = recv(t_fd, t_chunk, sizeof(t_chunk), 0)) > 0)
            t_data.append(t_chunk, size_t(t_count));
        close(t_fd);
        if (t_data.size() != kTransfer)
            p_state.SkipWithError("short transfer");
        // Makes the received bytes count as used, so that the compiler cannot drop the work of
        // keeping them.
        benchmark::DoNotOptimize(t_data.data());
    }
}

} // namespace

BENCHMARK(RoundTripsOurs)->Name("socket, 10000 request-reply round trips over loopback, vs C/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RoundTripsBaseline)->Name("socket, 10000 request-reply round trips over loopback, vs C/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TransferOurs)->Name("socket, 100 MB read over loopback, vs C/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TransferBaseline)->Name("socket, 100 MB read over loopback, vs C/baseline")->Unit(benchmark::kMillisecond);
