// Sockets end to end: a script echo server runs in a second engine process (a fork of this one, which
// serves its messages from the wait loop) and a script client here talks to it over loopback with the
// blocking forms; the queued forms with messages are shown inside one engine.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "engine/exec/sockets.h"
#include "engine/exec/network_names.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

// The serve handler leaves the chosen port in gR for StartServer to pass on. A read with a message
// delivers once, so each branch that keeps the connection queues the next read itself. The "mute"
// branch sends nothing but still queues one, which lets a client time out and then go on using the
// same connection. pLine still carries its line end, so "echo " & pLine is already a complete
// line.
const char *const kEchoServer = R"(
on serve
  global gR
  accept connections on port 0 with message "newConnection"
  put it into gR
end serve

on newConnection pSocket
  read from socket pSocket until return with message "gotLine"
end newConnection

on gotLine pSocket, pLine
  if pLine begins with "cut" then
    -- The peer closes in the middle of its answer: no line end follows.
    write "half an ans" to socket pSocket
    close socket pSocket
  else if pLine begins with "mute" then
    read from socket pSocket until return with message "gotLine"
  else
    write "echo " & pLine to socket pSocket
    read from socket pSocket until return with message "gotLine"
  end if
end gotLine
)";

// Plain POSIX ends for the engine to talk to, each bounded by a 10-second receive time-out so that a
// peer whose engine side misbehaves still stops by itself.
int LoopbackConnect(uint16_t p_port)
{
    int t_fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval t_limit{10, 0};
    setsockopt(t_fd, SOL_SOCKET, SO_RCVTIMEO, &t_limit, sizeof(t_limit));
    sockaddr_in t_to{};
    t_to.sin_family = AF_INET;
    t_to.sin_port = htons(p_port);
    t_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure the descriptor is closed here and -1 is returned; on success the caller owns the
    // descriptor and has to close it.
    if (connect(t_fd, reinterpret_cast<sockaddr *>(&t_to), sizeof(t_to)) != 0)
    {
        close(t_fd);
        return -1;
    }
    return t_fd;
}

// A listener on a port the system chooses; accepts one connection (bounded by the same time-out).
struct LoopbackListener
{
    LoopbackListener()
    {
        // The zeroed address asks for port 0, so the port is only known after bind, and
        // getsockname reads it back. Because listen has run by the end of the constructor, a
        // client can connect before AcceptOne is called: the connection waits in the backlog.
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in t_at{};
        t_at.sin_family = AF_INET;
        t_at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t t_length = sizeof(t_at);
        bind(fd, reinterpret_cast<sockaddr *>(&t_at), sizeof(t_at));
        listen(fd, 4);
        getsockname(fd, reinterpret_cast<sockaddr *>(&t_at), &t_length);
        port = ntohs(t_at.sin_port);
    }
    ~LoopbackListener() { close(fd); }
    int AcceptOne()
    {
        pollfd t_wait{fd, POLLIN, 0};
        // accept alone could block without end if the engine never connects. The poll limits that
        // to 10 seconds and gives -1; otherwise the caller owns the returned descriptor.
        if (poll(&t_wait, 1, 10000) != 1)
            return -1;
        int t_fd = accept(fd, nullptr, nullptr);
        timeval t_limit{10, 0};
        setsockopt(t_fd, SOL_SOCKET, SO_RCVTIMEO, &t_limit, sizeof(t_limit));
        return t_fd;
    }
    int fd;
    uint16_t port;
};

void SendAll(int p_fd, const std::string &p_bytes)
{
    size_t t_sent = 0;
    while (t_sent < p_bytes.size())
    {
        // send may take only part of the bytes, so the loop continues from t_sent. MSG_NOSIGNAL
        // turns a write to a closed connection into an error result; without it SIGPIPE would end
        // the whole test process. The error is dropped silently, which the read limit test relies
        // on when the engine closes in the middle of the stream.
        ssize_t t_count = send(p_fd, p_bytes.data() + t_sent, p_bytes.size() - t_sent, MSG_NOSIGNAL);
        if (t_count <= 0)
            return;
        t_sent += size_t(t_count);
    }
}

// Everything until the other end closes or the time-out passes.
std::string ReceiveAll(int p_fd)
{
    std::string t_bytes;
    char t_chunk[4096];
    ssize_t t_count;
    // recv gives 0 when the other end has closed and a negative value on an error or time-out.
    // Both end the loop, and the bytes collected so far are returned either way.
    while ((t_count = recv(p_fd, t_chunk, sizeof(t_chunk), 0)) > 0)
        t_bytes.append(t_chunk, size_t(t_count));
    return t_bytes;
}

class SocketsTest : public ScriptTest
{
  protected:
    // The order matters. Closing the engine's sockets first gives a peer blocked in recv its end
    // of stream, so the join that follows can finish. The server loops forever and has to be
    // killed, and waitpid then collects it so that no zombie stays behind. The base fixture is
    // torn down last.
    void TearDown() override
    {
        ZVOpenSocketsCloseAll();
        if (m_peer.joinable())
            m_peer.join();
        // m_server is -1 before a fork and after a failed one, and kill with -1 would signal every
        // process this user may signal.
        if (m_server > 0)
        {
            kill(m_server, SIGKILL);
            waitpid(m_server, nullptr, 0);
        }
        ScriptTest::TearDown();
    }

    // Forks the echo server; answers its port.
    std::string StartServer()
    {
        int t_pipe[2];
        if (pipe(t_pipe) != 0)
            return "";
        // The child gets a copy of the engine set up by the fixture. It must never return from its
        // branch, or the rest of the test program would run a second time in the copy; it leaves
        // only through _exit or by being killed.
        m_server = fork();
        if (m_server == 0)
        {
            close(t_pipe[0]);
            std::string t_port;
            if (Run("serve", kEchoServer) == kZVExecStatusNormal)
                t_port = Global("gR");
            // The line end tells the parent that the port is complete. If the script failed, the
            // line is empty, so StartServer answers an empty string and the caller's ASSERT_FALSE
            // stops the test.
            t_port += "\n";
            if (write(t_pipe[1], t_port.data(), t_port.size()) < 0)
                _exit(1);
            close(t_pipe[1]);
            // The server's messages run from the wait, as they would in the engine's main loop.
            for (;;)
                g_engine.screen->Wait(60, true, false);
        }
        // The parent has to give up its own copy of the write end. Otherwise the read below would
        // never see the end of the pipe if the child died before sending its line.
        close(t_pipe[1]);
        std::string t_port;
        char t_char;
        while (read(t_pipe[0], &t_char, 1) == 1 && t_char != '\n')
            t_port += t_char;
        close(t_pipe[0]);
        return t_port;
    }

    // The test's own end runs on a thread beside the engine's main thread.
    void StartPeer(std::function<void()> p_body) { m_peer = std::thread(std::move(p_body)); }
    // Joining makes the values written by the peer's lambda, such as t_received, ready to read. It
    // is also needed before another StartPeer, since assigning to a std::thread that is still
    // joinable terminates the program. TearDown joins again only if a test has not done so.
    void JoinPeer()
    {
        if (m_peer.joinable())
            m_peer.join();
    }

    pid_t m_server = -1;
    std::thread m_peer;
};

TEST_F(SocketsTest, TalksToAnEchoServerInAnotherEngineProcess)
{
    std::string t_port = StartServer();
    ASSERT_FALSE(t_port.empty());
    // A port of "0" would mean that the script got back the number it asked for and not the one
    // the system chose.
    ASSERT_NE(t_port, "0");
    std::string t_host = "\"127.0.0.1:" + t_port + "\"";
    // t_host includes its quotes, so it goes into the script as a string literal. After each
    // blocking statement the script logs the result, which is empty on success, and for reads also
    // the data in it. gR thus becomes a transcript that is compared in one go.
    ASSERT_EQ(Run("put " + t_host + " into tSocket\n"
                  "open socket tSocket\n"
                  "put \"open:[\" & the result & \"]\" & return into gR\n"
                  "write \"hello\" & return to socket tSocket\n"
                  "read from socket tSocket until return\n"
                  "put \"line:[\" & it & \"][\" & the result & \"]\" & return after gR\n"
                  "write \"two\" & return & \"three\" & return to socket tSocket\n"
                  "read from socket tSocket for 2 lines\n"
                  "put \"first line of two:[\" & it & \"]\" & return after gR\n"
                  "read from socket tSocket for 5 bytes\n"
                  "put \"five bytes:[\" & it & \"]\" & return after gR\n"
                  "read from socket tSocket until return\n"
                  "put \"rest:[\" & it & \"]\" & return after gR\n"
                  "put (tSocket is among the lines of the openSockets) & return after gR\n"
                  "put (peerAddress(tSocket) is \"127.0.0.1\") && (hostAddress(tSocket) is \"127.0.0.1\") & return after gR\n"
                  "put peerAddress(\"nowhere:1\") & return after gR\n"
                  "open socket toUpper(tSocket)\n"
                  "put \"again:[\" & the result & \"]\" & return after gR\n"
                  "close socket tSocket\n"
                  "put (tSocket is among the lines of the openSockets) & return after gR\n"
                  "write \"x\" to socket tSocket\n"
                  "put \"after close:[\" & the result & \"]\" after gR\n"),
              kZVExecStatusNormal);
    // The read for 2 lines delivers only the first, "echo two\n". The second reply stays buffered
    // and is taken in two pieces: "echo " by the read for 5 bytes and "three\n" by the read until
    // return. This shows that byte and line reads draw on the same buffer without losing anything
    // between them.
    EXPECT_EQ(Global("gR"), "open:[]\n"
                            "line:[echo hello\n][]\n"
                            "first line of two:[echo two\n]\n"
                            "five bytes:[echo ]\n"
                            "rest:[three\n]\n"
                            "true\n"
                            "true true\n"
                            "not an open socket\n"
                            "again:[socket is already open]\n"
                            "false\n"
                            "after close:[socket is not open]");
}

TEST_F(SocketsTest, ServesManyClientsAtOnce)
{
    // The "|" and number after the host give each connection a name of its own, from "|1" to
    // "|100". With the bare host the second open would meet a socket that is already open. Reading
    // from 100 down to 1 means that the earliest replies wait longest and must still reach the
    // socket they belong to.
    std::string t_port = StartServer();
    ASSERT_FALSE(t_port.empty());
    // Every client writes before any reads: the server must hold a hundred connections open together, more
    // than a fixed set of 64 could watch.
    ASSERT_EQ(Run("put \"127.0.0.1:" + t_port + "\" into tHost\n"
                  "repeat with i = 1 to 100\n"
                  "  open socket tHost & \"|\" & i\n"
                  "  write \"client \" & i & return to socket (tHost & \"|\" & i)\n"
                  "end repeat\n"
                  "put the number of lines of the openSockets into gS\n"
                  "put 0 into gR\n"
                  "repeat with i = 100 down to 1\n"
                  "  read from socket (tHost & \"|\" & i) until return\n"
                  "  if it is \"echo client \" & i & return then add 1 to gR\n"
                  "  close socket (tHost & \"|\" & i)\n"
                  "end repeat\n"),
              kZVExecStatusNormal);
    // gS is taken after the last open and before the first close, so 100 shows that all
    // connections were open at the same moment. gR counts only replies that match their own
    // client's number, so swapped replies would lower it.
    EXPECT_EQ(Global("gS"), "100");
    EXPECT_EQ(Global("gR"), "100");
}

TEST_F(SocketsTest, PeerClosingMidMessageAndTimeOuts)
{
    std::string t_port = StartServer();
    ASSERT_FALSE(t_port.empty());
    ASSERT_EQ(Run("put \"127.0.0.1:" + t_port + "\" into tHost\n"
                  "set the socketTimeoutInterval to 300\n"
                  "put \"interval:\" && the socketTimeoutInterval & return into gR\n"
                  "open socket tHost\n"
                  "write \"mute\" & return to socket tHost\n"
                  "read from socket tHost until return\n"
                  "put \"silent peer:[\" & it & \"][\" & the result & \"]\" & return after gR\n"
                  "write \"cut\" & return to socket tHost\n"
                  "read from socket tHost until return\n"
                  "put \"cut:[\" & it & \"][\" & the result & \"]\" & return after gR\n"
                  "read from socket tHost until return\n"
                  "put \"after the end:[\" & the result & \"]\" & return after gR\n"
                  "close socket tHost\n"
                  "set the socketTimeoutInterval to 0\n"
                  "put \"zero:\" && the socketTimeoutInterval after gR\n"
                  "set the socketTimeoutInterval to 10000\n"),
              kZVExecStatusNormal);
    // The time-out after "mute" leaves the connection usable, since "cut" then travels over it.
    // The closing peer's unfinished "half an ans" is handed over together with eof, and a further
    // read finds nothing but eof. An interval of 0 is not kept: it reads back as 1.
    EXPECT_EQ(Global("gR"), "interval: 300\n"
                            "silent peer:[][timeout]\n"
                            "cut:[half an ans][eof]\n"
                            "after the end:[eof]\n"
                            "zero: 1");
}

TEST_F(SocketsTest, QueuedFormsReportThroughMessages)
{
    // Both ends in this engine: everything completes through messages run while the script waits.
    ASSERT_EQ(Run("accept connections on port 0 with message \"gotConnection\"\n"
                  "put it into tPort\n"
                  "put empty into gR\n"
                  "open socket \"localhost:\" & tPort with message \"connected\"\n"
                  "put \"open:[\" & the result & \"]\" & return after gR\n"
                  "wait until gS is \"done\" with messages\n"
                  "close socket (\"localhost:\" & tPort)\n"
                  "close socket tPort\n"
                  "put \"listener closed:\" && (tPort is among the lines of the openSockets) after gR\n",
                  "on connected pSocket\n"
                  "  global gR\n"
                  "  put \"connected \" & (pSocket begins with \"localhost:\") & return after gR\n"
                  "  write \"ping\" & numToChar(10) & \"pong\" & numToChar(10) to socket pSocket with message \"sent\"\n"
                  "end connected\n"
                  "on sent pSocket\n"
                  "  global gR\n"
                  "  put \"sent\" & return after gR\n"
                  "end sent\n"
                  "on gotConnection pSocket, pListener\n"
                  "  global gT\n"
                  "  put \"accepted on listener \" & (pListener is a number) into gT\n"
                  "  read from socket pSocket for 2 lines with message \"gotData\"\n"
                  "end gotConnection\n"
                  "on gotData pSocket, pData\n"
                  "  global gR, gS\n"
                  "  put \"got [\" & pData & \"]\" & return after gR\n"
                  "  if pData is \"pong\" & numToChar(10) then\n"
                  "    put \"done\" into gS\n"
                  "  else\n"
                  "    read from socket pSocket for 1 line with message \"gotData\"\n"
                  "  end if\n"
                  "end gotData\n"),
              kZVExecStatusNormal);
    // "open:[]" comes first because the queued open returns at once and its message can only run
    // during the wait. The read for 2 lines again delivers just "ping\n", so gotData has to queue
    // another read to get "pong\n", which then ends the wait. gotConnection reports in gT, so its
    // timing relative to connected and sent cannot disturb the order expected here.
    EXPECT_EQ(Global("gR"), "open:[]\n"
                            "connected true\n"
                            "sent\n"
                            "got [ping\n]\n"
                            "got [pong\n]\n"
                            "listener closed: false");
    EXPECT_EQ(Global("gT"), "accepted on listener true");
}

TEST_F(SocketsTest, AnUnansweredQueuedReadTimesOutEveryIntervalAndStaysOpen)
{
    ASSERT_EQ(Run("set the socketTimeoutInterval to 150\n"
                  "accept connections on port 0 with message \"silent\"\n"
                  "put \"127.0.0.1:\" & it into tHost\n"
                  "open socket tHost\n"
                  "read from socket tHost until return with message \"never\"\n"
                  "put 0 into gR\n"
                  "wait 700 milliseconds with messages\n"
                  "put (gR >= 3) && (tHost is among the lines of the openSockets) into gR\n"
                  "set the socketTimeoutInterval to 10000\n",
                  "on silent\nend silent\n"
                  "on socketTimeout pSocket\n  global gR\n  add 1 to gR\nend socketTimeout\n"),
              kZVExecStatusNormal);
    // Four intervals of 150 ms fit into the wait of 700 ms, and at least three messages are
    // required, which leaves room for a late one. More than one message shows that the read stays
    // queued after a time-out. The first "true" is that count, the second the socket still being
    // listed.
    EXPECT_EQ(Global("gR"), "true true");
}

// Both ends live in this engine: each datagram reaches gotDatagram, whose reply goes back to the
// client socket and arrives as gotReply. The wait ends at "re two", so both exchanges are complete
// before the open sockets are counted.
TEST_F(SocketsTest, DatagramsGoToTheMessageWithAPeerSocketPerSender)
{
    ASSERT_EQ(Run("accept datagram connections on port 0 with message \"gotDatagram\"\n"
                  "put it into tPort\n"
                  "open datagram socket (\"127.0.0.1:\" & tPort) with message \"gotReply\"\n"
                  "write \"one\" to socket (\"127.0.0.1:\" & tPort)\n"
                  "write \"two\" to socket (\"127.0.0.1:\" & tPort)\n"
                  "wait until gS is \"done\" with messages\n"
                  "put the number of lines of the openSockets into gT\n"
                  "try\n"
                  "  read from socket (\"127.0.0.1:\" & tPort) for 3 bytes\n"
                  "catch tError\n"
                  "  put \"|\" & item 1 of line 1 of tError after gT\n"
                  "end try\n",
                  "on gotDatagram pPeer, pData, pListener\n"
                  "  global gR\n"
                  "  put pData & \",\" & (pListener is a number) & \",\" & (pPeer begins with \"127.0.0.1:\") & return after gR\n"
                  "  write \"re \" & pData to socket pPeer\n"
                  "end gotDatagram\n"
                  "on gotReply pPeer, pData\n"
                  "  global gS, gReplies\n"
                  "  put pData & return after gReplies\n"
                  "  if pData is \"re two\" then put \"done\" into gS\n"
                  "end gotReply\n"),
              kZVExecStatusNormal);
    // The two datagrams of one sender make one peer socket beside the listener and the client.
    EXPECT_EQ(Global("gR"), "one,true,true\ntwo,true,true\n");
    EXPECT_EQ(Global("gReplies"), "re one\nre two\n");
    // The 779 is the first item of the error thrown by the blocking read on the datagram socket.
    // The script's try catches it, so Run still ends normally.
    EXPECT_EQ(Global("gT"), "3|779");
}

// A screen whose abort key is pressed once, while the first name look-up runs.
class AbortingScreen : public ZVScreen
{
  public:
    bool CheckAbortKey() override
    {
        // The key counts as pressed only while a look-up is in flight, so a check made earlier
        // does not use up the single press. Once m_pressed is set the answer stays false, which
        // lets the next look-up run to its end.
        if (m_pressed || ZVNetworkLookupsInFlight() == 0)
            return false;
        m_pressed = true;
        return true;
    }

  private:
    bool m_pressed = false;
};

TEST_F(SocketsTest, AWaitingLookUpStopsAtTheAbortKey)
{
    // The current screen is deleted before the pointer is overwritten. The replacement has to be
    // in place before Run, because the waiting look-up asks g_engine.screen about the abort key.
    delete g_engine.screen;
    g_engine.screen = new AbortingScreen();
    ASSERT_EQ(Run("put \"[\" & hostNameToAddress(\"localhost\") & \"] \" & the result into gR\n"
                  "put \"|\" & (\"127.0.0.1\" is among the lines of hostNameToAddress(\"localhost\")) after gR\n"),
              kZVExecStatusNormal);
    // The first look-up is cut short: its value is empty and the result says "interrupted". The
    // second one for the same name succeeds, so an interrupted look-up does not spoil later ones.
    EXPECT_EQ(Global("gR"), "[] interrupted|true");
}

TEST_F(SocketsTest, NamesAndRefusals)
{
    ASSERT_EQ(Run("put hostNameToAddress(\"localhost\") into gR\n"
                  "put (\"127.0.0.1\" is among the lines of gR) && hostAddressToName(\"127.0.0.1:80\") into gR\n"
                  "put hostNameToAddress(\":80\") & \"|\" & the result into gS\n"
                  "open socket \"127.0.0.1:70000\"\n"
                  "put \"|\" & the result after gS\n"
                  "open socket \"127.0.0.1:http2\"\n"
                  "put \"|\" & the result after gS\n"
                  "accept secure connections on port 0 with message \"x\"\n"
                  "put \"|\" & the result after gS\n"
                  "put the number of lines of the openSockets into gT\n"
                  "put \"|\" & (\"127.0.0.1\" is among the lines of the networkInterfaces) after gT\n"),
              kZVExecStatusNormal);
    // The ":80" in the argument of hostAddressToName does not get in the way of finding the name.
    EXPECT_EQ(Global("gR"), "true localhost");
    // The text starts with "|" because the look-up of ":80", which has no host, gives an empty
    // value. 70000 is refused because a port has 16 bits and ends at 65535, and "http2" because it
    // is not a number. The last part is the refusal to listen securely without a certificate.
    EXPECT_EQ(Global("gS"), "|invalid host address|not a valid port|not a valid port|"
                            "can't accept secure connections: no server certificate is configured");
    // The 0 shows that none of the three refused statements left an entry in the openSockets.
    EXPECT_EQ(Global("gT"), "0|true");
}

} // namespace

TEST_F(SocketsTest, APeerThatEndsItsSideMidLineStillGetsTheReply)
{
    // The peer sends half a line and shuts its write side only; it then reads until the engine closes.
    LoopbackListener t_listener;
    std::string t_received;
    // The lambda holds references to t_listener and t_received, so the thread has to end before
    // they go out of scope, and t_received may be read only after JoinPeer.
    StartPeer([&] {
        int t_fd = t_listener.AcceptOne();
        SendAll(t_fd, "half a li");
        // SHUT_WR sends the end of the stream but leaves the receiving direction open, so the
        // engine sees eof while its reply can still arrive here. A plain close would end both
        // directions.
        shutdown(t_fd, SHUT_WR);
        t_received = ReceiveAll(t_fd);
        close(t_fd);
    });
    ASSERT_EQ(Run("put \"127.0.0.1:" + std::to_string(t_listener.port) + "\" into tHost\n"
                  "open socket tHost\n"
                  "read from socket tHost until return\n"
                  "put \"partial:[\" & it & \"][\" & the result & \"]\" & return into gR\n"
                  "write \"got it\" & return to socket tHost\n"
                  "put \"reply:[\" & the result & \"]\" & return after gR\n"
                  "put \"listed:\" && (tHost is among the lines of the openSockets) & return after gR\n"
                  "read from socket tHost until return\n"
                  "put \"again:[\" & it & \"][\" & the result & \"]\" & return after gR\n"
                  "close socket tHost\n"
                  "put \"closed:\" && (tHost is among the lines of the openSockets) after gR\n"),
              kZVExecStatusNormal);
    JoinPeer();
    // The unfinished line is delivered with eof, yet the following write succeeds and the socket
    // stays listed. Reaching the end of the incoming stream therefore does not close the socket;
    // only the script's close does, and that in turn ends ReceiveAll on the peer's side.
    EXPECT_EQ(Global("gR"), "partial:[half a li][eof]\n"
                            "reply:[]\n"
                            "listed: true\n"
                            "again:[][eof]\n"
                            "closed: false");
    EXPECT_EQ(t_received, "got it\n");
}

TEST_F(SocketsTest, AnAcceptedPeerThatEndsItsSideMidLineGetsTheReplyToItsMessage)
{
    // The same through messages, on a connection the engine accepted: the partial line reaches the read's
    // message, the end of the stream follows as socketClosed, and the reply still goes out.
    const std::string t_handlers = "on gotConnection pSocket\n"
                                   "  read from socket pSocket until return with message \"gotLine\"\n"
                                   "end gotConnection\n"
                                   "on gotLine pSocket, pLine\n"
                                   "  global gR\n"
                                   "  put \"line:[\" & pLine & \"]\" & return after gR\n"
                                   "  write \"re \" & pLine & return to socket pSocket\n"
                                   "  put \"write:[\" & the result & \"]\" & return after gR\n"
                                   "end gotLine\n"
                                   "on socketClosed pSocket\n"
                                   "  global gR, gS\n"
                                   "  put \"closed\" & return after gR\n"
                                   "  close socket pSocket\n"
                                   "  put \"done\" into gS\n"
                                   "end socketClosed\n";
    std::string t_received;
    // The work is split into two runs because the peer needs the port before it can connect. The
    // listener stays open between them, and the handlers are passed both times because the
    // messages arrive during the second run.
    ASSERT_EQ(Run("accept connections on port 0 with message \"gotConnection\"\nput it into gT\n", t_handlers),
              kZVExecStatusNormal);
    uint16_t t_port = uint16_t(std::stoi(Global("gT")));
    StartPeer([&] {
        int t_fd = LoopbackConnect(t_port);
        SendAll(t_fd, "no line end");
        shutdown(t_fd, SHUT_WR);
        t_received = ReceiveAll(t_fd);
        close(t_fd);
    });
    ASSERT_EQ(Run("wait until gS is \"done\" with messages\nclose socket gT\n", t_handlers), kZVExecStatusNormal);
    JoinPeer();
    // The partial line has to come before "closed", and the write made inside gotLine must succeed
    // although the peer has already ended its side. socketClosed does not remove the socket by
    // itself here: the handler closes it, which lets the peer's ReceiveAll return.
    EXPECT_EQ(Global("gR"), "line:[no line end]\n"
                            "write:[]\n"
                            "closed\n");
    EXPECT_EQ(t_received, "re no line end\n");
}

TEST_F(SocketsTest, ReadingAStreamOfLinesMovesBytesInProportionToTheStream)
{
    // The peer sends numbered lines of 1024 bytes as fast as it can and closes; the script takes the first
    // hundred in one count read, then the rest one line at a time, checking each number. Taking a read off
    // the front must not move the rest of what is buffered each time.
    struct Case
    {
        size_t lines;
    };
    // Two sizes, one four times the other, tell growth in proportion to the stream from growth
    // with its square.
    for (Case t_case : {Case{1024}, Case{4096}})
    {
        LoopbackListener t_listener;
        StartPeer([&] {
            int t_fd = t_listener.AcceptOne();
            std::string t_all;
            char t_number[16];
            for (size_t i = 1; i <= t_case.lines; i++)
            {
                snprintf(t_number, sizeof(t_number), "%08zu", i);
                // Eight digits, 1015 letters and the line end make 1024 bytes, the length on which
                // the script's positions depend.
                t_all += t_number + std::string(1015, 'x') + "\n";
            }
            SendAll(t_fd, t_all);
            close(t_fd);
        });
        // The counter runs on from earlier work, so only the difference across this run is
        // compared.
        uint64_t t_moved = ZVSocketsBytesMoved();
        ASSERT_EQ(Run("put \"127.0.0.1:" + std::to_string(t_listener.port) + "\" into tHost\n"
                      "open socket tHost\n"
                      "read from socket tHost for 102400 bytes\n"
                      "put 0 into gR\n"
                      "if char 1 to 8 of it is \"00000001\" and char 101377 to 101384 of it is \"00000100\" then put 100 into gR\n"
                      "repeat forever\n"
                      "  read from socket tHost until return\n"
                      "  if the result is not empty then exit repeat\n"
                      "  if the number of bytes of it is 1024 and (char 1 to 8 of it) + 0 = gR + 1 then add 1 to gR\n"
                      "end repeat\n"
                      "put the result into gS\n"
                      "close socket tHost\n"),
                  kZVExecStatusNormal);
        // The join has to happen inside the loop: the next pass assigns a new thread to m_peer,
        // and this pass's listener is about to be destroyed.
        JoinPeer();
        t_moved = ZVSocketsBytesMoved() - t_moved;
        EXPECT_EQ(Global("gR"), std::to_string(t_case.lines));
        EXPECT_EQ(Global("gS"), "eof");
        // The bound allows each byte of the stream to be moved once on average. Shifting the
        // remaining buffer after every line could move about half the square of the line count:
        // for 4096 lines that is roughly 8 million lines where 4096 are allowed.
        EXPECT_LE(t_moved, t_case.lines * 1024) << t_case.lines << " lines";
    }
}

TEST_F(SocketsTest, TheTimeOutCoversTheWholeReadWhileBytesTrickleIn)
{
    // One byte every 50 ms for two seconds, then the line end: a read with a 300 ms interval times out
    // although bytes keep coming, and what came is still there for the next read.
    LoopbackListener t_listener;
    StartPeer([&] {
        int t_fd = t_listener.AcceptOne();
        // The gap of 50 ms is far below the 300 ms interval, so a timer restarted by each byte
        // would not expire in these two seconds. A timer for the whole read expires after about
        // six bytes.
        for (int i = 0; i < 40; i++)
        {
            SendAll(t_fd, "t");
            usleep(50000);
        }
        SendAll(t_fd, "\n");
        // The peer waits here for the engine to close, so the script's second read ends at the
        // line end and not at the end of the stream.
        ReceiveAll(t_fd);
        close(t_fd);
    });
    ASSERT_EQ(Run("put \"127.0.0.1:" + std::to_string(t_listener.port) + "\" into tHost\n"
                  "open socket tHost\n"
                  "set the socketTimeoutInterval to 300\n"
                  "read from socket tHost until return\n"
                  "put \"trickle:[\" & it & \"][\" & the result & \"]\" & return into gR\n"
                  "set the socketTimeoutInterval to 10000\n"
                  "read from socket tHost until return\n"
                  "put \"then:[\" & the number of bytes of it & \"][\" & the result & \"]\" after gR\n"
                  "close socket tHost\n"),
              kZVExecStatusNormal);
    JoinPeer();
    // The read that timed out returns nothing in it but keeps its bytes buffered. The second read
    // then gets all 41: the 40 letters and the line end.
    EXPECT_EQ(Global("gR"), "trickle:[][timeout]\n"
                            "then:[41][]");
}

TEST_F(SocketsTest, AQueuedReadTimesOutWhileBytesTrickleIn)
{
    // The same for a read with a message: socketTimeout comes one interval after the read was queued,
    // although a byte arrives every 50 ms.
    LoopbackListener t_listener;
    StartPeer([&] {
        int t_fd = t_listener.AcceptOne();
        for (int i = 0; i < 40; i++)
        {
            SendAll(t_fd, "t");
            usleep(50000);
        }
        SendAll(t_fd, "\n");
        ReceiveAll(t_fd);
        close(t_fd);
    });
    // The wait ends with whichever message comes first. The line is complete only after about two
    // seconds, while the time-out is due after 300 ms, so gR tells which of the two won. Closing
    // the socket straight afterwards leaves gotLine no chance to add to it.
    ASSERT_EQ(Run("put \"127.0.0.1:" + std::to_string(t_listener.port) + "\" into tHost\n"
                  "open socket tHost\n"
                  "set the socketTimeoutInterval to 300\n"
                  "put empty into gR\n"
                  "read from socket tHost until return with message \"gotLine\"\n"
                  "wait until gR is not empty with messages\n"
                  "set the socketTimeoutInterval to 10000\n"
                  "close socket tHost\n",
                  "on gotLine pSocket, pLine\n  global gR\n  put \"line\" after gR\nend gotLine\n"
                  "on socketTimeout pSocket\n  global gR\n  put \"timeout\" after gR\nend socketTimeout\n"),
              kZVExecStatusNormal);
    JoinPeer();
    EXPECT_EQ(Global("gR"), "timeout");
}

TEST_F(SocketsTest, AReadWithoutItsTerminatorStopsAtTheReadLimit)
{
    // 32 MB without a line end: the read fails once the limit is buffered instead of taking it all.
    LoopbackListener t_listener;
    StartPeer([&] {
        int t_fd = t_listener.AcceptOne();
        timeval t_limit{10, 0};
        // Once the engine stops reading, the socket buffers fill up and send would block. The
        // limit makes it fail after 10 seconds, so JoinPeer cannot hang.
        setsockopt(t_fd, SOL_SOCKET, SO_SNDTIMEO, &t_limit, sizeof(t_limit));
        // One block is 1 MB, so 32 of them are twice the 16 MB limit named in the expected result.
        // After the engine has closed the connection, the remaining SendAll calls return at their
        // first failed send.
        const std::string t_block(1 << 20, 'z');
        for (int i = 0; i < 32; i++)
            SendAll(t_fd, t_block);
        close(t_fd);
    });
    ASSERT_EQ(Run("put \"127.0.0.1:" + std::to_string(t_listener.port) + "\" into tHost\n"
                  "open socket tHost\n"
                  "set the socketTimeoutInterval to 5000\n"
                  "read from socket tHost until return\n"
                  "put \"long:[\" & it & \"][\" & the result & \"]\" & return into gR\n"
                  "write \"x\" to socket tHost\n"
                  "put \"after:[\" & the result & \"]\" after gR\n"
                  "set the socketTimeoutInterval to 10000\n"),
              kZVExecStatusNormal);
    JoinPeer();
    // Unlike a time-out, hitting the limit ends the connection: nothing is handed over in it, and
    // the next write finds the socket closed. The script therefore needs no close of its own.
    EXPECT_EQ(Global("gR"), "long:[][no terminator within the read limit of 16 MB]\n"
                            "after:[socket is not open]");
}

TEST_F(SocketsTest, ConnectionsThatSendGarbageAndResetLeaveTheTable)
{
    constexpr int kClients = 200;
    // A reset may surface as socketError or as socketClosed, so both handlers add to the same
    // counter and the test does not depend on which one arrives.
    const std::string t_handlers = "on gotConnection pSocket\n"
                                   "  read from socket pSocket until return with message \"gotLine\"\n"
                                   "end gotConnection\n"
                                   "on gotLine\nend gotLine\n"
                                   "on socketError\n  global gS\n  add 1 to gS\nend socketError\n"
                                   "on socketClosed\n  global gS\n  add 1 to gS\nend socketClosed\n";
    ASSERT_EQ(Run("accept connections on port 0 with message \"gotConnection\"\nput it into gT\n", t_handlers),
              kZVExecStatusNormal);
    uint16_t t_port = uint16_t(std::stoi(Global("gT")));
    StartPeer([&] {
        for (int i = 0; i < kClients; i++)
        {
            int t_fd = LoopbackConnect(t_port);
            // The escape \x01 ends before the "g" only because that is not a hex digit; a text
            // starting with a letter from a to f would be swallowed into the escape.
            SendAll(t_fd, "\x01garbage without a line end");
            // A zero linger time makes the close a reset.
            linger t_reset{1, 0};
            setsockopt(t_fd, SOL_SOCKET, SO_LINGER, &t_reset, sizeof(t_reset));
            close(t_fd);
        }
    });
    // 200 turns of 50 ms give the messages about 10 seconds, and the loop ends early once every
    // connection has been counted. gS is then reused for the number of open sockets, which is why
    // the counter is first saved in gR.
    ASSERT_EQ(Run("put 0 into gS\n"
                  "repeat 200 times\n"
                  "  if gS >= " + std::to_string(kClients) + " then exit repeat\n"
                  "  wait 50 milliseconds with messages\n"
                  "end repeat\n"
                  "put gS into gR\n"
                  "put the number of lines of the openSockets into gS\n"
                  "close socket gT\n",
                  t_handlers),
              kZVExecStatusNormal);
    JoinPeer();
    // Exactly 200 means that each connection reported its end once, neither twice nor not at all.
    EXPECT_EQ(Global("gR"), std::to_string(kClients));
    // The one socket left is the listener, which is closed only after the count.
    EXPECT_EQ(Global("gS"), "1");
}

TEST_F(SocketsTest, AListenerOutOfDescriptorsBacksOffReportsItAndServesOnceThereAreSome)
{
    // In a child process whose descriptors are all in use, a waiting connection cannot be accepted. Over one
    // second of the engine's wait the listener must try only a few times (not thousands), report the
    // shortage once, and accept the connection once descriptors are free again.
    const std::string t_handlers = "on gotConnection\n  global gS\n  put \"accepted\" into gS\nend gotConnection\n"
                                   "on socketError pSocket, pError\n"
                                   "  global gR, gErrors\n"
                                   "  put pError into gR\n"
                                   "  add 1 to gErrors\n"
                                   "end socketError\n";
    // One pipe carries the child's two report lines to the parent, the other a single byte back,
    // which tells the child that the client has connected.
    int t_to_parent[2], t_to_child[2];
    ASSERT_EQ(pipe(t_to_parent), 0);
    ASSERT_EQ(pipe(t_to_child), 0);
    // Keeping the child in m_server lets TearDown kill and collect it even when an assertion
    // leaves the test early.
    m_server = fork();
    if (m_server == 0)
    {
        close(t_to_parent[0]);
        close(t_to_child[1]);
        std::string t_report;
        if (Run("global gErrors\nput 0 into gErrors\naccept connections on port 0 with message \"gotConnection\"\nput it into gT\n",
                t_handlers) == kZVExecStatusNormal)
            t_report = Global("gT") + "\n";
        if (write(t_to_parent[1], t_report.data(), t_report.size()) < 0)
            _exit(1);
        char t_go;
        // The child must not use up its descriptors before the parent's connection is waiting, or
        // there would be nothing to accept. If the parent goes away, the pipe ends, read gives 0
        // and the child exits.
        if (read(t_to_child[0], &t_go, 1) != 1)
            _exit(1);
        // The parent's connection waits in the backlog; now every descriptor is taken.
        rlimit t_limit{};
        getrlimit(RLIMIT_NOFILE, &t_limit);
        // A lower soft limit keeps the dup loop short. It may not exceed the hard limit, so a hard
        // limit below 512 is used as it is.
        t_limit.rlim_cur = t_limit.rlim_max < 512 ? t_limit.rlim_max : 512;
        setrlimit(RLIMIT_NOFILE, &t_limit);
        std::vector<int> t_taken;
        // dup fails once no descriptor is left, which ends the loop. From then on accept has none
        // to give to the waiting connection.
        for (int t_fd; (t_fd = dup(0)) >= 0;)
            t_taken.push_back(t_fd);
        uint64_t t_before = ZVSocketAcceptAttempts();
        double t_end = ZVSystemGetTime() + 1.0;
        // Wait may return before its time is up, so it is repeated with whatever remains of the
        // one second.
        while (ZVSystemGetTime() < t_end)
            g_engine.screen->Wait(t_end - ZVSystemGetTime(), true, false);
        uint64_t t_attempts = ZVSocketAcceptAttempts() - t_before;
        // Joined here: the sanitizers' type checks in the script's joins need descriptors of their own.
        std::string t_errors = Global("gErrors") + " " + Global("gR");
        for (int t_fd : t_taken)
            close(t_fd);
        // With the descriptors free again, the backed-off listener has up to 5 seconds to try once
        // more. The loop ends as soon as gotConnection has set gS.
        t_end = ZVSystemGetTime() + 5.0;
        while (ZVSystemGetTime() < t_end && Global("gS") != "accepted")
            g_engine.screen->Wait(0.1, true, false);
        t_report = std::to_string(t_attempts) + "|" + t_errors + "|" + Global("gS") + "\n";
        if (write(t_to_parent[1], t_report.data(), t_report.size()) < 0)
            _exit(1);
        _exit(0);
    }
    // Without closing the child's ends here, the parent would not see the end of the pipe when the
    // child exits.
    close(t_to_parent[1]);
    close(t_to_child[0]);
    // A child that spins in its wait never reports: give up on it after 20 seconds.
    auto t_read_line = [&] {
        std::string t_line;
        char t_char;
        pollfd t_wait{t_to_parent[0], POLLIN, 0};
        // The 20 seconds apply to each character, not to the whole line. A time-out or an ended
        // pipe returns what has arrived so far, so the callers check for an empty or incomplete
        // line.
        while (poll(&t_wait, 1, 20000) == 1 && read(t_to_parent[0], &t_char, 1) == 1 && t_char != '\n')
            t_line += t_char;
        return t_line;
    };
    std::string t_port = t_read_line();
    ASSERT_FALSE(t_port.empty());
    // The connect succeeds although the child does not accept yet, because the kernel completes it
    // and holds it in the listener's backlog.
    int t_client = LoopbackConnect(uint16_t(std::stoi(t_port)));
    ASSERT_GE(t_client, 0);
    ASSERT_EQ(write(t_to_child[1], "g", 1), 1);
    std::string t_report = t_read_line();
    close(t_client);
    close(t_to_parent[0]);
    close(t_to_child[1]);
    size_t t_bar = t_report.find('|');
    ASSERT_NE(t_bar, std::string::npos) << t_report;
    // The report has the form "attempts|errors|state". Only the number before the first bar varies
    // between runs, so it gets an upper bound while the rest is compared exactly.
    EXPECT_LE(std::stoull(t_report.substr(0, t_bar)), 20u) << t_report;
    // The 1 before the message is gErrors: several failed attempts may lie within that second, but
    // the shortage is reported once. 24 is EMFILE on Linux, and "accepted" shows that the waiting
    // connection was kept and served afterwards.
    EXPECT_EQ(t_report.substr(t_bar), "|1 Error 24 accepting connections: Too many open files|accepted") << t_report;
}
