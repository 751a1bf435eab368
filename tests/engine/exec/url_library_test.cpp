// The engine hands http URLs to scripts: a small script library implements getURL and postURL over the
// engine's sockets, and `put url`, `post` and urlStatus work against a local python3 http.server (with a
// handler for POST that answers what it was sent).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/exec/sockets.h"
#include "tests/engine/commands/script_fixture.h"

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

command httpRequest pMethod, pUrl, pBody
  global gLastStatus
  put char 8 to -1 of pUrl into tRest
  put offset("/", tRest) into tSlash
  put char 1 to tSlash - 1 of tRest into tHost
  put char tSlash to -1 of tRest into tPath
  if ":" is not in tHost then put ":80" after tHost
  open socket tHost
  if the result is not empty then
    put "error" into gLastStatus[pUrl]
    return the result
  end if
  put pMethod && tPath && "HTTP/1.0" & crlf & "Host: " & tHost & crlf into tRequest
  put "Content-Length: " & the number of bytes of pBody & crlf & crlf & pBody after tRequest
  write tRequest to socket tHost
  read from socket tHost until numToChar(4)
  put it into tReply
  close socket tHost
  put offset(crlf & crlf, tReply) into tEnd
  put word 2 of line 1 of tReply into tCode
  if tCode is 200 then put "cached" into gLastStatus[pUrl]
  else put "error" into gLastStatus[pUrl]
  return ("status" && tCode) with urlResult (byte tEnd + 4 to -1 of tReply)
end httpRequest
)";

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

class UrlLibraryTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        char t_template[] = "/tmp/qv_http_XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_dir = t_template;
        std::ofstream(m_dir + "/page.txt") << "a page\nof two lines\n";
        std::ofstream(m_dir + "/server.py") << kServer;
        int t_pipe[2];
        ASSERT_EQ(pipe(t_pipe), 0);
        m_server = fork();
        if (m_server == 0)
        {
            dup2(t_pipe[1], 1);
            close(t_pipe[0]);
            if (chdir(m_dir.c_str()) != 0)
                _exit(1);
            execlp("python3", "python3", "server.py", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(t_pipe[1]);
        char t_char;
        while (read(t_pipe[0], &t_char, 1) == 1 && t_char != '\n')
            m_port += t_char;
        close(t_pipe[0]);
    }
    void TearDown() override
    {
        ZVOpenSocketsCloseAll();
        if (m_server > 0)
        {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
        std::error_code t_error;
        std::filesystem::remove_all(m_dir, t_error);
        ScriptTest::TearDown();
    }

    std::string m_dir;
    std::string m_port;
    pid_t m_server = -1;
};

TEST_F(UrlLibraryTest, GetAndPostGoThroughTheScriptLibrary)
{
    ASSERT_FALSE(m_port.empty());
    std::string t_base = "\"http://127.0.0.1:" + m_port + "/";
    ASSERT_EQ(Run("put url (" + t_base + "page.txt\") into gR\n"
                  "put urlStatus(" + t_base + "page.txt\") into gS\n"
                  "post \"hello there\" to url (" + t_base + "echo\")\n"
                  "put it & \"|\" & the result into gT\n"
                  "get url (" + t_base + "missing.txt\")\n"
                  "put \"|\" & urlStatus(" + t_base + "missing.txt\") after gS\n",
                  kHttpLibrary),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "a page\nof two lines\n");
    EXPECT_EQ(Global("gS"), "cached|error");
    EXPECT_EQ(Global("gT"), "posted 11 bytes: ereht olleh|status 200");
}

} // namespace
