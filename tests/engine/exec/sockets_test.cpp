// Sockets end to end: a script echo server runs in a second engine process (a fork of this one, which
// serves its messages from the wait loop) and a script client here talks to it over loopback with the
// blocking forms; the queued forms with messages are shown inside one engine.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/exec/sockets.h"
#include "engine/exec/network_names.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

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

class SocketsTest : public ScriptTest
{
  protected:
    void TearDown() override
    {
        ZVOpenSocketsCloseAll();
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
        m_server = fork();
        if (m_server == 0)
        {
            close(t_pipe[0]);
            std::string t_port;
            if (Run("serve", kEchoServer) == kZVExecStatusNormal)
                t_port = Global("gR");
            t_port += "\n";
            if (write(t_pipe[1], t_port.data(), t_port.size()) < 0)
                _exit(1);
            close(t_pipe[1]);
            // The server's messages run from the wait, as they would in the engine's main loop.
            for (;;)
                g_engine.screen->Wait(60, true, false);
        }
        close(t_pipe[1]);
        std::string t_port;
        char t_char;
        while (read(t_pipe[0], &t_char, 1) == 1 && t_char != '\n')
            t_port += t_char;
        close(t_pipe[0]);
        return t_port;
    }

    pid_t m_server = -1;
};

TEST_F(SocketsTest, TalksToAnEchoServerInAnotherEngineProcess)
{
    std::string t_port = StartServer();
    ASSERT_FALSE(t_port.empty());
    ASSERT_NE(t_port, "0");
    std::string t_host = "\"127.0.0.1:" + t_port + "\"";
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
                  "set the socketTimeoutInterval to 0\n"
                  "put \"zero:\" && the socketTimeoutInterval after gR\n"
                  "set the socketTimeoutInterval to 10000\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "interval: 300\n"
                            "silent peer:[][timeout]\n"
                            "cut:[half an ans][eof]\n"
                            "after the end:[socket is not open]\n"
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
    EXPECT_EQ(Global("gR"), "true true");
}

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
    EXPECT_EQ(Global("gT"), "3|779");
}

// A screen whose abort key is pressed once, while the first name look-up runs.
class AbortingScreen : public ZVScreen
{
  public:
    bool CheckAbortKey() override
    {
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
    delete g_engine.screen;
    g_engine.screen = new AbortingScreen();
    ASSERT_EQ(Run("put \"[\" & hostNameToAddress(\"localhost\") & \"] \" & the result into gR\n"
                  "put \"|\" & (\"127.0.0.1\" is among the lines of hostNameToAddress(\"localhost\")) after gR\n"),
              kZVExecStatusNormal);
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
    EXPECT_EQ(Global("gR"), "true localhost");
    EXPECT_EQ(Global("gS"), "|invalid host address|not a valid port|not a valid port|"
                            "can't accept secure connections: no server certificate is configured");
    EXPECT_EQ(Global("gT"), "0|true");
}

} // namespace
