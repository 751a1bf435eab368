// The engine hands http URLs to scripts: a small script library implements getURL and postURL over the
// engine's sockets, and `put url`, `post` and urlStatus work against a local python3 http.server (with a
// handler for POST that answers what it was sent).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/exec/sockets.h"
#include "tests/engine/commands/script_fixture.h"
#include "tests/support/local_peers.h"

namespace
{

// HTTP/1.0 over the engine's sockets: the server closes the connection after its answer, so the whole
// reply is what is read until the end.
const char *const kHttpLibrary = R"(
on getURL pUrl
  httpRequest "GET", pUrl, empty
end getURL

on postURL pData, pUrl
  httpRequest "POST", pUrl, pData
end postURL

on getURLStatus pUrl
  global gLastStatus
  return gLastStatus[pUrl]
end getURLStatus

-- The cache: what load fetched, until it is unloaded.
on loadURL pUrl, pMessage
  global gCache
  get url pUrl
  put it into gCache["data"]
  put pUrl into gCache["url"]
  put pMessage into gCache["message"]
end loadURL

on unloadURL pUrl
  global gCache
  put empty into gCache
end unloadURL

on getCachedURLs
  global gCache
  if gCache is empty then return empty
  return gCache["url"] & "|" & gCache["message"]
end getCachedURLs

command httpRequest pMethod, pUrl, pBody
  global gLastStatus
  put char 8 to -1 of pUrl into tRest
  put offset("/", tRest) into tSlash
  put char 1 to tSlash - 1 of tRest into tHost
  put char tSlash to -1 of tRest into tPath
  if pUrl begins with "https:" then
    delete char 1 of tRest
    put offset("/", tRest) into tSlash
    put char 1 to tSlash - 1 of tRest into tHost
    put char tSlash to -1 of tRest into tPath
    open secure socket tHost with verification
  else
    open socket tHost
  end if
  if the result is not empty then
    put the result into gLastStatus[pUrl]
    return the result with urlResult empty
  end if
  put pMethod && tPath && "HTTP/1.0" & crlf & "Host: " & tHost & crlf into tRequest
  put "Content-Length: " & the number of bytes of pBody & crlf & crlf & pBody after tRequest
  -- A connection that fails (a certificate refused, the peer gone) says why in the result.
  write tRequest to socket tHost
  if the result is empty then
    read from socket tHost until numToChar(4)
    put it into tReply
  end if
  if the result is not empty and the result is not "eof" then
    put the result into gLastStatus[pUrl]
    close socket tHost
    return gLastStatus[pUrl] with urlResult empty
  end if
  close socket tHost
  put offset(crlf & crlf, tReply) into tEnd
  put word 2 of line 1 of tReply into tCode
  if tCode is 200 then put "cached" into gLastStatus[pUrl]
  else put "error" into gLastStatus[pUrl]
  return ("status" && tCode) with urlResult (byte tEnd + 4 to -1 of tReply)
end httpRequest
)";

// Port 0 lets the kernel pick a free port, which the script prints as its first line. The flush
// matters because stdout is a pipe here and Python would otherwise hold the line back while
// serve_forever runs. Sending the body back reversed, with its length, shows that the whole of it
// arrived and that the answer is not just an echo of the request.
const char *const kServer = R"(
import http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        answer = b"posted " + str(len(body)).encode() + b" bytes: " + body[::-1]
        self.send_response(200)
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// Owns a temporary folder, a python3 child serving that folder, and the port the child reported.
// SetUp creates them in that order and TearDown ends the child before it deletes the folder.
class UrlLibraryTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char t_template[] = "/tmp/qv_http_XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_dir = t_template;
        std::ofstream(m_dir + "/page.txt") << "a page\nof two lines\n";
        std::ofstream(m_dir + "/server.py") << kServer;
        // The pipe must exist before the fork so that both processes hold its ends; the child's
        // port number comes back through it.
        int t_pipe[2];
        ASSERT_EQ(pipe(t_pipe), 0);
        m_server = fork();
        if (m_server == 0)
        {
            dup2(t_pipe[1], 1);
            close(t_pipe[0]);
            // The server is started by a relative name and serves its current directory, so the
            // child has to be in the folder before execlp.
            if (chdir(m_dir.c_str()) != 0)
                _exit(1);
            execlp("python3", "python3", "server.py", static_cast<char *>(nullptr));
            // Reached only when execlp fails. _exit ends the child at once, without returning into
            // the test run or running the parent's exit handlers a second time.
            _exit(127);
        }
        // The parent has to drop its own write end, or the read loop would never see the end of
        // the pipe if the child died before printing a port.
        close(t_pipe[1]);
        char t_char;
        // Collects the digits up to the newline. If the child exits early, read returns 0 and
        // m_port stays empty, which the test checks first.
        while (read(t_pipe[0], &t_char, 1) == 1 && t_char != '\n')
            m_port += t_char;
        close(t_pipe[0]);
    }
    void TearDown() override
    {
        ZVOpenSocketsCloseAll();
        // The guard also covers a failed fork and a SetUp that stopped early: kill with a pid of
        // -1 would signal every process the user may signal.
        if (m_server > 0)
        {
            kill(m_server, SIGTERM);
            // Waiting reaps the child, so no zombie is left and the folder is no longer its
            // working directory when it is removed.
            waitpid(m_server, nullptr, 0);
        }
        // The overload with an error code does not throw when the removal fails, so the rest of
        // the teardown still runs.
        std::error_code t_error;
        std::filesystem::remove_all(m_dir, t_error);
        // The URL response lives with the engine's globals, which the fixture does not finalise.
        delete g_engine.url_result;
        // The pointer is global and outlives the fixture, so it must not keep pointing at the
        // deleted value for the next test.
        g_engine.url_result = nullptr;
        ScriptTest::TearDown();
    }

    std::string m_dir;
    // Kept as text because it is only ever pasted into URLs.
    std::string m_port;
    pid_t m_server = -1;
};

TEST_F(UrlLibraryTest, GetAndPostGoThroughTheScriptLibrary)
{
    ASSERT_FALSE(m_port.empty());
    std::string t_base = "\"http://127.0.0.1:" + m_port + "/";
    ASSERT_EQ(Run("put url (" + t_base + "page.txt\") into gR\n"
                  // The result is what the getURL handler returned, after put and get alike.
                  "global gQ\n"
                  "put the result into gQ\n"
                  "get url (" + t_base + "missing.txt\")\n"
                  "put \"|\" & the result after gQ\n"
                  "put url (" + t_base + "missing.txt\") into gR2\n"
                  "put \"|\" & the result after gQ\n"
                  "put urlStatus(" + t_base + "page.txt\") into gS\n"
                  "post \"hello there\" to url (" + t_base + "echo\")\n"
                  "put it & \"|\" & the result into gT\n"
                  "get url (" + t_base + "missing.txt\")\n"
                  "put \"|\" & urlStatus(" + t_base + "missing.txt\") after gS\n"
                  "load url (" + t_base + "page.txt\") with message \"loaded\"\n"
                  "put return & the cachedURLs after gT\n"
                  "unload url (" + t_base + "page.txt\")\n"
                  "put return & \"[\" & the cachedURLs & \"]\" after gT\n",
                  kHttpLibrary),
              kZVExecStatusNormal);
    // The body starts 4 bytes after the place where the blank line was found, so the headers are
    // gone and both newlines of the file survive.
    EXPECT_EQ(Global("gR"), "a page\nof two lines\n");
    // One entry each for the put of the page and for the get and the put of the missing file,
    // taken from the library's "status" and reply code.
    EXPECT_EQ(Global("gQ"), "status 200|status 404|status 404");
    // The library files a status under each URL: a reply code of 200 becomes "cached" and any
    // other becomes "error".
    EXPECT_EQ(Global("gS"), "cached|error");
    // "hello there" is 11 bytes and comes back reversed. The next line is the URL and message that
    // loadURL stored, and the brackets are empty because unloadURL cleared that cache.
    EXPECT_EQ(Global("gT"), "posted 11 bytes: ereht olleh|status 200\nhttp://127.0.0.1:" + m_port +
                                "/page.txt|loaded\n[]");
}

// A local openssl s_server with a certificate for "localhost" (its common name says 127.0.0.1, which the
// alternative name hides) signed by a CA made here.
class TlsUrlTest : public ScriptTest
{
  protected:
    // Makes the certificates, starts the server and then polls it up to 100 times, 50 ms apart, so
    // a server that never listens costs about 5 seconds of sleep before the test goes on and fails
    // by itself.
    void SetUp() override
    {
        ScriptTest::SetUp();
        char t_template[] = "/tmp/qv_tls_XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_dir = t_template;
        std::ofstream(m_dir + "/page.txt") << "secret page\n";
        std::ofstream(m_dir + "/ext.cnf") << "subjectAltName=DNS:localhost\n";
        // Four steps joined by &&, so one failure gives a non-zero status for the whole: the
        // signing CA, an unrelated CA, the server's key and request, and the server certificate
        // signed by the first CA with the extension file. The -nodes option leaves the keys
        // without a passphrase, so nothing stops to ask for one.
        ASSERT_EQ(Shell("openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCA && "
                        "openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -days 2 "
                        "-subj /CN=OtherCA && "
                        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 && "
                        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem "
                        "-days 2 -extfile ext.cnf"),
                  0);
        // The port is chosen before the fork because both sides need it: the child passes it to
        // s_server and the parent connects to it.
        m_port = FreePort();
        ASSERT_NE(m_port, 0);
        m_server = fork();
        if (m_server == 0)
        {
            if (chdir(m_dir.c_str()) != 0)
                _exit(1);
            // The child's output is discarded so that it does not mix with the test's own.
            int t_null = open("/dev/null", O_WRONLY);
            dup2(t_null, 1);
            dup2(t_null, 2);
            std::string t_port = std::to_string(m_port);
            // With -WWW s_server answers a GET with the named file from its current directory,
            // which is why the child changed into the folder holding page.txt and the certificate.
            execlp("openssl", "openssl", "s_server", "-quiet", "-accept", t_port.c_str(), "-cert", "server.pem", "-key",
                   "server.key", "-WWW", static_cast<char *>(nullptr));
            _exit(127);
        }
        // Ready once it accepts a connection.
        for (int i = 0; i < 100 && !Accepts(); i++)
            usleep(50000);
    }
    void TearDown() override
    {
        ZVOpenSocketsCloseAll();
        // A pid of 0 or -1 means something wider than one process to kill, so only a real child is
        // signalled.
        if (m_server > 0)
        {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
        std::error_code t_error;
        std::filesystem::remove_all(m_dir, t_error);
        // The URL response lives with the engine's globals, which the fixture does not finalise.
        delete g_engine.url_result;
        g_engine.url_result = nullptr;
        ScriptTest::TearDown();
    }
    int Shell(const std::string &p_command) const { return local_peers::Shell(m_dir, p_command); }
    static uint16_t FreePort() { return local_peers::FreePort(); }
    // Tries a bare TCP connection and drops it without starting TLS. Each try takes a new socket,
    // because one whose connect failed cannot be relied on for another attempt.
    bool Accepts() const
    {
        int t_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in t_in{};
        t_in.sin_family = AF_INET;
        t_in.sin_port = htons(m_port);
        t_in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool t_ok = connect(t_fd, reinterpret_cast<sockaddr *>(&t_in), sizeof(t_in)) == 0;
        close(t_fd);
        return t_ok;
    }

    std::string m_dir;
    uint16_t m_port = 0;
    pid_t m_server = -1;
};

TEST_F(TlsUrlTest, VerifiesTheServerAgainstTheGivenAuthorities)
{
    std::string t_port = std::to_string(m_port);
    // Runs four fetches with a growing list of things wrong: nothing, then the host name, then the
    // authority, then the authority file itself. The library returns an empty urlResult on failure
    // and stores the reason under the URL, so the script reads both "it" and urlStatus.
    ASSERT_EQ(Run("set the sslCertificates to \"" + m_dir + "/ca.pem\"\n"
                  "put url \"https://localhost:" + t_port + "/page.txt\" into gR\n"
                  "put urlStatus(\"https://localhost:" + t_port + "/page.txt\") into gS\n"
                  // The right certificate, but the host asked for is not among its alternative names.
                  "get url \"https://127.0.0.1:" + t_port + "/page.txt\"\n"
                  "put return & it & \"|\" & urlStatus(\"https://127.0.0.1:" + t_port + "/page.txt\") after gS\n"
                  // An authority that did not sign it.
                  "set the sslCertificates to \"" + m_dir + "/other.pem\"\n"
                  "get url \"https://localhost:" + t_port + "/page.txt\"\n"
                  "put it & \"|\" & urlStatus(\"https://localhost:" + t_port + "/page.txt\") into gT\n"
                  "set the sslCertificates to \"" + m_dir + "/none.pem\"\n"
                  "get url \"https://localhost:" + t_port + "/page.txt\"\n"
                  "put return & urlStatus(\"https://localhost:" + t_port + "/page.txt\") after gT\n"
                  "set the sslCertificates to empty\n",
                  kHttpLibrary),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "secret page\n");
    // After the first "cached", the empty text before the bar is "it": no part of the page is
    // handed over when the name does not match.
    EXPECT_EQ(Global("gS"), "cached\n|host name mismatch: the certificate is not for 127.0.0.1");
    // A missing authority file is reported with its path and does not count as having no
    // authorities to check against.
    EXPECT_EQ(Global("gT"), "|certificate verify failed: unable to get local issuer certificate\n"
                            "Error loading CA file and/or directory " + m_dir + "/none.pem");
}

TEST_F(TlsUrlTest, SecuresAPlainConnection)
{
    // The quotes are part of the text because it is pasted into the script. The same name has to
    // be used in every command, since it identifies the socket.
    std::string t_host = "\"localhost:" + std::to_string(m_port) + "\"";
    // No library is passed: the script drives the socket itself. The server expects TLS from the
    // first byte, so the socket must be secured after it is opened and before the request is
    // written.
    ASSERT_EQ(Run("set the sslCertificates to \"" + m_dir + "\"\n"
                  "open socket " + t_host + "\n"
                  "secure socket " + t_host + " with verification\n"
                  "put the result into gS\n"
                  "write \"GET /page.txt HTTP/1.0\" & crlf & crlf to socket " + t_host + "\n"
                  "read from socket " + t_host + " until numToChar(4)\n"
                  "put (\"secret page\" is in it) && the result into gR\n"
                  "set the sslCertificates to empty\n"),
              kZVExecStatusNormal);
    // A folder of certificates: its ".pem" files are the authorities (ca.pem among them).
    EXPECT_EQ(Global("gS"), "");
    // The page contains no character 4, so the read runs until the server closes and the result is
    // "eof"; && joins the two with a space.
    EXPECT_EQ(Global("gR"), "true eof");
}

} // namespace
