// Secure listeners: connections accepted with a server certificate run TLS as the server. Our own client
// and openssl s_client talk to a listener in this engine; with verification only a peer that shows a
// certificate of a trusted authority gets through. Certificates are made here, under a temporary folder.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/exec/sockets.h"
#include "tests/engine/commands/script_fixture.h"
#include "tests/support/local_peers.h"

namespace
{

// The server echoes one line and closes; every event is noted in gR, and gS says how far it went.
const char *const kServer = R"(
on gotConnection pSocket
  read from socket pSocket for 1 line with message "gotLine"
end gotConnection

on gotLine pSocket, pLine
  global gR, gS
  put "server got " & pLine after gR
  write "echo " & pLine to socket pSocket
  close socket pSocket
  put "served" into gS
end gotLine

on socketError pSocket, pError
  global gR, gS
  put "error: " & pError & return after gR
  put "failed" into gS
end socketError

-- Until gS is the state, then until no more than the given number of sockets are open (a closed
-- connection has sent what it was given).
on waitFor pState, pSockets
  global gS
  repeat 400 times
    if gS is pState and the number of lines of the openSockets <= pSockets then exit repeat
    wait 25 milliseconds with messages
  end repeat
end waitFor

on connected pSocket
  write "ping" & return to socket pSocket
  read from socket pSocket for 1 line with message "gotEcho"
end connected

on gotEcho pSocket, pLine
  global gR, gS
  put "client got " & pLine after gR
  put "echoed" into gS
end gotEcho
)";

// A plain listener's connection turned secure: the client asks in plain text, the server answers "go" and
// takes the server side of TLS (with the certificate in gCertificate, else its listener's), then the line
// goes through TLS as in kServer.
const char *const kStartTls = R"(
on gotPlainConnection pSocket
  read from socket pSocket for 1 line with message "gotStart"
end gotPlainConnection

on gotStart pSocket, pLine
  global gR, gCertificate, gKey
  put "server got plain " & pLine after gR
  write "go" & return to socket pSocket
  if gCertificate is empty then
    secure socket pSocket
  else
    secure socket pSocket using certificate gCertificate with key gKey
  end if
  put "[" & the result & "]" & return after gR
  read from socket pSocket for 1 line with message "gotLine"
end gotStart

on plainConnected pSocket
  write "starttls" & return to socket pSocket
  read from socket pSocket for 1 line with message "gotGo"
end plainConnected

on gotGo pSocket, pLine
  global gR
  put "client got plain " & pLine after gR
  secure socket pSocket with verification
  write "ping" & return to socket pSocket
  read from socket pSocket for 1 line with message "gotEcho"
end gotGo

-- The connection is secured at once (asking the peer for a certificate when gVerify is true); the
-- result of the secure command goes to gR.
on gotConnectionToSecure pSocket
  global gR, gVerify
  if gVerify is true then
    secure socket pSocket with verification
  else
    secure socket pSocket
  end if
  put "[" & the result & "]" & return after gR
  read from socket pSocket for 1 line with message "gotLine"
end gotConnectionToSecure
)";

// Gives each test its own folder with a test authority, a server certificate for localhost and a
// client certificate, and runs listener scripts against them. Run blocks until its script ends,
// and the script's waitFor loop is what lets the socket messages be handled meanwhile. Handlers
// append to gR and set gS, which the tests read back with Global. The peer is either a second
// socket in the same script or an openssl child process, whose id is in m_client while it still
// has to be waited for.
class SecureListenerTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // mkdtemp overwrites the X characters with the chosen name, so this must be a writable
        // array and not a pointer to a literal.
        char t_template[] = "/tmp/qv_tls_server_XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_dir = t_template;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // openssl reads it. The name it holds goes into the server certificate, where the clients
        // look for "localhost".
        std::ofstream(m_dir + "/ext.cnf") << "subjectAltName=DNS:localhost\n";
        // The commands are joined by &&, so a failure in one of them gives a non-zero status and
        // stops the test here. -nodes leaves the keys unencrypted, so nothing asks for a
        // passphrase. combined.pem holds certificate and key together for the tests that name a
        // single file, while server.pem alone has no key.
        ASSERT_EQ(Shell("openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
                        "-subj /CN=TestCA && "
                        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=localhost && "
                        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem "
                        "-days 2 -extfile ext.cnf && "
                        "openssl req -newkey rsa:2048 -nodes -keyout client.key -out client.csr -subj /CN=client && "
                        "openssl x509 -req -in client.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out client.pem "
                        "-days 2 && cat server.pem server.key > combined.pem"),
                  0);
    }
    // Sockets are closed and the child is gone before its folder is removed, and the base fixture
    // is taken down last.
    void TearDown() override
    {
        ZVOpenSocketsCloseAll();
        // The test for a positive id matters: kill with -1 would signal every process this user
        // may signal, and with 0 the test's own process group.
        if (m_client > 0)
        {
            kill(m_client, SIGKILL);
            waitpid(m_client, nullptr, 0);
        }
        std::error_code t_error;
        // Passing an error_code keeps a failed removal from throwing out of the teardown.
        std::filesystem::remove_all(m_dir, t_error);
        ScriptTest::TearDown();
    }
    int Shell(const std::string &p_command) const { return local_peers::Shell(m_dir, p_command); }
    // A port is picked beforehand when the openssl client is used, because that client starts
    // before the listener exists and must be told where to connect. The callers treat 0 as
    // failure.
    static uint16_t FreePort() { return local_peers::FreePort(); }
    // openssl s_client sends "hello" once the listener is up (it tries again while the port refuses),
    // trusting only the test authority and asking for the host name "localhost"; its output goes to
    // client.out.
    void StartClient(uint16_t p_port, const std::string &p_options)
    {
        // Up to 100 tries with a pause of 0.05 seconds allow at least five seconds for the
        // listener to appear. Each try truncates client.out, and the loop ends at the first
        // success, so the output is that of the successful try. -verify_return_error turns a
        // failed certificate check into a failed connection.
        std::string t_command = "for i in $(seq 100); do printf 'hello\\n' | openssl s_client -connect 127.0.0.1:" +
                                std::to_string(p_port) +
                                " -quiet -CAfile ca.pem -verify_return_error -verify_hostname localhost " +
                                p_options + " >client.out 2>client.err && break; sleep 0.05; done";
        m_client = fork();
        // The child moves into the test folder because the command names its files without a path.
        // It leaves through _exit if something fails, so it never runs the parent's exit handlers
        // or goes on with the tests.
        if (m_client == 0)
        {
            if (chdir(m_dir.c_str()) != 0)
                _exit(1);
            execlp("sh", "sh", "-c", t_command.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    // Waits for the child to end before reading, so the output is complete; the call blocks until
    // then. Setting m_client to -1 afterwards keeps later cleanup from signalling an id that the
    // system may have given to another process.
    std::string ClientOutput()
    {
        if (m_client > 0)
        {
            waitpid(m_client, nullptr, 0);
            m_client = -1;
        }
        std::ifstream t_file(m_dir + "/client.out");
        std::stringstream t_text;
        t_text << t_file.rdbuf();
        return t_text.str();
    }
    // The port is text that goes straight into the script; p_rest carries the optional
    // verification and certificate clauses. New connections go to gotConnection in kServer.
    std::string Accept(const std::string &p_port, const std::string &p_rest) const
    {
        return "accept secure connections on port " + p_port + " with message \"gotConnection\" " + p_rest + "\n";
    }

    std::string m_dir;
    pid_t m_client = -1;
};

TEST_F(SecureListenerTest, OurOwnClientVerifiesTheListenerAndTheLineGoesThroughTls)
{
    // Port 0 lets the system choose, and the command leaves the real port in "it". The authority
    // is set first because the client's verification relies on it. In the expected "[true ]" the
    // blank comes from &&, which joins with a space, and the empty result after it means no error.
    // The limit of 99 sockets makes waitFor depend on the state alone.
    ASSERT_EQ(Run("set the sslCertificates to \"" + m_dir + "/ca.pem\"\n" +
                      Accept("0", "using certificate \"" + m_dir + "/server.pem\" with key \"" + m_dir +
                                      "/server.key\"") +
                      "put it into tPort\n"
                      "put \"[\" & (tPort is a number) && the result & \"]\" & return into gR\n"
                      "open secure socket (\"localhost:\" & tPort) with message \"connected\" with verification\n"
                      "waitFor \"echoed\", 99\n"
                      "set the sslCertificates to empty\n",
                  kServer),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "[true ]\nserver got ping\nclient got echo ping\n");
}

TEST_F(SecureListenerTest, OpensslClientVerifiesTheListenerFromOneFileWithCertificateAndKey)
{
    uint16_t t_port = FreePort();
    ASSERT_NE(t_port, 0);
    // The client has to be started first, since Run does not return until the script is done; its
    // retry loop covers the time before the port is open.
    StartClient(t_port, "");
    // No key clause is given, so the key must come from the certificate's own file. The limit of 1
    // allows for the listener, which stays open: waitFor goes on until the accepted connection has
    // closed, and with that has sent its echo.
    ASSERT_EQ(Run(Accept(std::to_string(t_port), "using certificate \"" + m_dir + "/combined.pem\"") +
                      "waitFor \"served\", 1\n",
                  kServer),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "server got hello\n");
    EXPECT_EQ(ClientOutput(), "echo hello\n");
}

TEST_F(SecureListenerTest, WithVerificationOnlyAPeerWithATrustedCertificateGetsThrough)
{
    // The pass without a certificate must end in socketError, which sets "failed"; the one with
    // client.pem, signed by the test authority, must reach "served".
    for (bool t_with_certificate : {false, true})
    {
        uint16_t t_port = FreePort();
        ASSERT_NE(t_port, 0);
        StartClient(t_port, t_with_certificate ? "-cert client.pem -key client.key" : "");
        // gR and gS are emptied first because the handlers append to gR, and text from the first
        // pass would otherwise mix with the second's.
        ASSERT_EQ(Run("put empty into gR\nput empty into gS\n"
                      "set the sslCertificates to \"" + m_dir + "/ca.pem\"\n" +
                          Accept(std::to_string(t_port),
                                 "with verification using certificate \"" + m_dir + "/server.pem\" with key \"" +
                                     m_dir + "/server.key\"") +
                          "waitFor " + std::string(t_with_certificate ? "\"served\", 1" : "\"failed\", 99") + "\n"
                          "set the sslCertificates to empty\n",
                      kServer),
                  kZVExecStatusNormal);
        if (t_with_certificate)
        {
            EXPECT_EQ(Global("gR"), "server got hello\n");
            EXPECT_EQ(ClientOutput(), "echo hello\n");
        }
        else
        {
            // The wording of the error is partly the TLS library's, so the test looks for
            // fragments. The check that "server got" is missing shows that no line from the
            // unverified peer reached the script.
            EXPECT_NE(Global("gR").find("error: "), std::string::npos) << Global("gR");
            EXPECT_NE(Global("gR").find("certificate"), std::string::npos) << Global("gR");
            EXPECT_EQ(Global("gR").find("server got"), std::string::npos) << Global("gR");
        }
        // Ends the pass as TearDown would, so that the next one starts with no listener. After a
        // refusal the client may still be in its retry loop and has to be killed; after a success
        // ClientOutput has already set m_client to -1.
        ZVOpenSocketsCloseAll();
        if (m_client > 0)
        {
            kill(m_client, SIGKILL);
            waitpid(m_client, nullptr, 0);
            m_client = -1;
        }
    }
}

TEST_F(SecureListenerTest, ACertificateThatCannotServeRefusesTheListener)
{
    // rest is the clause added to the accept command, and result is how the command's result must
    // begin. With server.pem alone the key is looked for in the same file, so the message names
    // that file as the key.
    struct Case
    {
        std::string rest;
        std::string result;
    } t_cases[] = {
        {"", "can't accept secure connections: no server certificate is configured"},
        {"using certificate \"" + m_dir + "/missing.pem\"",
         "can't accept secure connections: can't load the certificate " + m_dir + "/missing.pem"},
        {"using certificate \"" + m_dir + "/server.pem\"",
         "can't accept secure connections: can't load the private key " + m_dir + "/server.pem"},
        // The key of another certificate.
        {"using certificate \"" + m_dir + "/server.pem\" with key \"" + m_dir + "/ca.key\"",
         "can't accept secure connections: can't load the private key " + m_dir + "/ca.key"},
    };
    for (const Case &t_case : t_cases)
    {
        // "it" goes before the bar and the result after it, so text that starts with "|" shows
        // that no port was given.
        ASSERT_EQ(Run(Accept("0", t_case.rest) + "put it & \"|\" & the result into gR\n"
                                                 "put the number of lines of the openSockets into gS\n"),
                  kZVExecStatusNormal);
        // The library's own reason may follow the text.
        EXPECT_EQ(Global("gR").substr(0, t_case.result.size() + 1), "|" + t_case.result) << t_case.rest;
        // A refused command must not leave a listening socket behind.
        EXPECT_EQ(Global("gS"), "0") << t_case.rest;
    }
}

TEST_F(SecureListenerTest, SecureSocketOnAnAcceptedConnectionServesTheCertificateTheCommandNames)
{
    // The globals are declared so that gotStart sees the certificate and key. The client connects
    // to "localhost" by name, which is the name the certificate carries. The exchange runs
    // "starttls", then "go" in plain text, then both sides secure the socket and "ping" is echoed
    // through TLS.
    ASSERT_EQ(Run("global gCertificate, gKey\n"
                  "set the sslCertificates to \"" + m_dir + "/ca.pem\"\n"
                  "put \"" + m_dir + "/server.pem\" into gCertificate\n"
                  "put \"" + m_dir + "/server.key\" into gKey\n"
                  "accept connections on port 0 with message \"gotPlainConnection\"\n"
                  "open socket (\"localhost:\" & it) with message \"plainConnected\"\n"
                  "waitFor \"echoed\", 99\n"
                  "set the sslCertificates to empty\n",
                  std::string(kServer) + kStartTls),
              kZVExecStatusNormal);
    // The client verified the server's certificate for localhost, so the server side ran TLS.
    EXPECT_EQ(Global("gR"), "server got plain starttls\n[]\nclient got plain go\nserver got ping\n"
                            "client got echo ping\n");
}

TEST_F(SecureListenerTest, OpensslClientVerifiesAnAcceptedConnectionSecuredWithTheListenersCertificate)
{
    uint16_t t_port = FreePort();
    ASSERT_NE(t_port, 0);
    StartClient(t_port, "");
    // The listener is a plain one that just carries a certificate. The openssl client starts TLS
    // straight away, so gotConnectionToSecure secures the socket before its first read, and it
    // names no certificate, leaving the listener's to be used.
    ASSERT_EQ(Run("accept connections on port " + std::to_string(t_port) +
                      " with message \"gotConnectionToSecure\" using certificate \"" + m_dir + "/combined.pem\"\n"
                      "waitFor \"served\", 1\n",
                  std::string(kServer) + kStartTls),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "[]\nserver got hello\n");
    EXPECT_EQ(ClientOutput(), "echo hello\n");
}

TEST_F(SecureListenerTest, AnAcceptedConnectionSecuredWithVerificationAsksThePeerForACertificate)
{
    for (bool t_with_certificate : {false, true})
    {
        uint16_t t_port = FreePort();
        ASSERT_NE(t_port, 0);
        StartClient(t_port, t_with_certificate ? "-cert client.pem -key client.key" : "");
        // gVerify makes gotConnectionToSecure ask for the peer's certificate. It is set back to
        // false at the end because it is a global that the handler reads for each connection.
        ASSERT_EQ(Run("global gVerify\nput true into gVerify\nput empty into gR\nput empty into gS\n"
                      "set the sslCertificates to \"" + m_dir + "/ca.pem\"\n"
                      "accept connections on port " + std::to_string(t_port) +
                          " with message \"gotConnectionToSecure\" using certificate \"" + m_dir +
                          "/combined.pem\"\n"
                          "waitFor " + std::string(t_with_certificate ? "\"served\", 1" : "\"failed\", 99") + "\n"
                          "set the sslCertificates to empty\nput false into gVerify\n",
                      std::string(kServer) + kStartTls),
                  kZVExecStatusNormal);
        if (t_with_certificate)
        {
            EXPECT_EQ(Global("gR"), "[]\nserver got hello\n");
            EXPECT_EQ(ClientOutput(), "echo hello\n");
        }
        else
        {
            // The refusal arrives through socketError, and the line "hello" must not have reached
            // the server's script.
            EXPECT_NE(Global("gR").find("error: "), std::string::npos) << Global("gR");
            EXPECT_EQ(Global("gR").find("server got"), std::string::npos) << Global("gR");
        }
        ZVOpenSocketsCloseAll();
        if (m_client > 0)
        {
            kill(m_client, SIGKILL);
            waitpid(m_client, nullptr, 0);
            m_client = -1;
        }
    }
}

TEST_F(SecureListenerTest, AnAcceptedConnectionWithoutAUsableCertificateStaysPlainAndSaysWhy)
{
    // An empty certificate makes gotStart use the form that names none, and the listener has none
    // to fall back on. The last case loads a valid certificate, but server.key does not belong to
    // it, so the message blames the key.
    struct Case
    {
        std::string certificate;
        std::string result;
    } t_cases[] = {
        {"", "can't secure socket: an accepted connection needs a server certificate"},
        {m_dir + "/missing.pem", "can't secure socket: can't load the certificate " + m_dir + "/missing.pem"},
        // The key of another certificate.
        {m_dir + "/ca.pem", "can't secure socket: can't load the private key " + m_dir + "/server.key"},
    };
    for (const Case &t_case : t_cases)
    {
        // The client sends in plain text and gets the answer in plain text: the failed command changed nothing.
        ASSERT_EQ(Run("global gCertificate, gKey\nput empty into gR\nput empty into gS\n"
                      "put \"" + t_case.certificate + "\" into gCertificate\n"
                      "put \"" + m_dir + "/server.key\" into gKey\n"
                      "accept connections on port 0 with message \"gotPlainConnection\"\n"
                      "open socket (\"127.0.0.1:\" & it) with message \"connected\"\n"
                      "waitFor \"echoed\", 99\n",
                      std::string(kServer) + kStartTls),
                  kZVExecStatusNormal);
        const std::string &t_got = Global("gR");
        // The client uses "connected", which sends "ping" at once, so that is the line gotStart
        // receives; the text compared is 21 characters long.
        EXPECT_EQ(t_got.substr(0, 21), "server got plain ping") << t_case.certificate;
        // The bracket opens the recorded result of the secure command. Its beginning alone is
        // compared, as the library may add a reason of its own.
        size_t t_open = t_got.find('[');
        ASSERT_NE(t_open, std::string::npos) << t_got;
        EXPECT_EQ(t_got.substr(t_open + 1, t_case.result.size()), t_case.result) << t_got;
        // The client takes the plain "go" for its echo, and gotEcho then sets the "echoed" that
        // waitFor is waiting for.
        EXPECT_NE(t_got.find("client got go\n"), std::string::npos) << t_got;
        ZVOpenSocketsCloseAll();
    }
    // A plain listener naming a certificate that cannot serve is refused at once.
    ASSERT_EQ(Run("accept connections on port 0 with message \"gotPlainConnection\" using certificate \"" + m_dir +
                  "/server.pem\"\nput it & \"|\" & the result into gR\n"),
              kZVExecStatusNormal);
    // Nothing stands before the bar, so no port was opened. The certificate is checked when the
    // listener is made and not left until a connection is secured.
    const std::string t_refused = "|can't accept connections: can't load the private key " + m_dir + "/server.pem";
    EXPECT_EQ(Global("gR").substr(0, t_refused.size()), t_refused);
}

} // namespace
