// A CUPS scheduler of the tests' own: a private cupsd (its configuration, socket, spool and logs in a
// temporary folder, started and stopped by its process id), with queues made by lpadmin. Once it runs,
// CUPS_SERVER names its socket, for this process and the programs it starts. Without cupsd, Why() says so.
#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace cups_scheduler
{

namespace fs = std::filesystem;

inline std::string Shell(const std::string &p_command)
{
    std::string t_output;
    FILE *t_pipe = popen((p_command + " 2>&1").c_str(), "r");
    if (t_pipe == nullptr)
        return "<no shell>";
    char t_buffer[512];
    while (fgets(t_buffer, sizeof(t_buffer), t_pipe) != nullptr)
        t_output += t_buffer;
    pclose(t_pipe);
    return t_output;
}

// One scheduler for the whole program: libcups reads the server's address once.
class Scheduler
{
  public:
    static Scheduler &Get()
    {
        static Scheduler *s_scheduler = new Scheduler;
        return *s_scheduler;
    }
    const std::string &Why() const { return m_why; }
    bool IsRunning() const { return m_pid > 0 && m_why.empty(); }
    const std::string &Folder() const { return m_folder; }
    std::string Admin(const std::string &p_arguments) { return Shell("lpadmin -h " + m_socket + " " + p_arguments); }
    std::string Client(const std::string &p_command) { return Shell(p_command + " -h " + m_socket); }
    // Makes a queue that accepts jobs and holds them (the printer is stopped).
    bool AddQueue(const std::string &p_name)
    {
        std::string t_out = Admin("-p " + p_name + " -v file:/dev/null -E");
        Shell("cupsdisable -h " + m_socket + " " + p_name);
        return t_out.find("rror") == std::string::npos;
    }
    // Makes a queue whose printer describes its media (sizes and printable areas) in a PPD of the test's own,
    // with the default paper given (the scheduler puts its own default paper into an installed PPD).
    bool AddQueueWithPpd(const std::string &p_name, const std::string &p_ppd, const std::string &p_paper)
    {
        std::string t_file = m_folder + "/" + p_name + ".ppd";
        std::ofstream(t_file) << p_ppd;
        std::string t_out = Admin("-p " + p_name + " -v file:/dev/null -P " + t_file + " -o PageSize=" + p_paper + " -E");
        return t_out.find("rror") == std::string::npos;
    }
    // The job's data files in the spool.
    std::vector<fs::path> SpoolData()
    {
        std::vector<fs::path> t_files;
        for (const auto &t_entry : fs::directory_iterator(m_folder + "/spool"))
            if (t_entry.path().filename().string().rfind("d", 0) == 0)
                t_files.push_back(t_entry.path());
        std::sort(t_files.begin(), t_files.end());
        return t_files;
    }
    void Stop()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (!m_folder.empty())
            fs::remove_all(m_folder);
    }

  private:
    Scheduler()
    {
        if (access("/usr/sbin/cupsd", X_OK) != 0 || Shell("command -v lpadmin").empty())
        {
            m_why = "cupsd or lpadmin is not installed";
            return;
        }
        char t_template[] = "/tmp/qv-cupsd-XXXXXX";
        if (mkdtemp(t_template) == nullptr)
        {
            m_why = "no folder for the scheduler";
            return;
        }
        m_folder = t_template;
        for (const char *t_sub : {"spool", "tmp", "state", "cache", "log", "ppd"})
            fs::create_directories(m_folder + "/" + t_sub);
        m_socket = m_folder + "/cups.sock";
        std::ofstream(m_folder + "/cupsd.conf")
            << "Listen " << m_socket << "\nLogLevel warn\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
            << "PreserveJobFiles Yes\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
            << "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n";
        std::ofstream t_files(m_folder + "/cups-files.conf");
        t_files << "ServerRoot " << m_folder << "\nRequestRoot " << m_folder << "/spool\nTempDir " << m_folder
                << "/tmp\nStateDir " << m_folder << "/state\nCacheDir " << m_folder << "/cache\nErrorLog " << m_folder
                << "/log/error_log\nAccessLog " << m_folder << "/log/access_log\nPageLog " << m_folder
                << "/log/page_log\nFileDevice Yes\nPrintcap /dev/null\n";
        // A scheduler run by a user other than root runs its filters as that user.
        if (getuid() != 0)
            t_files << "User " << getuid() << "\nGroup " << getgid() << "\n";
        t_files.close();
        m_pid = fork();
        if (m_pid == 0)
        {
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (m_folder + "/cupsd.conf").c_str(), "-s",
                  (m_folder + "/cups-files.conf").c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        // Ready when its socket answers.
        for (int i = 0; i < 100 && !Answers(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!Answers())
        {
            std::ifstream t_log(m_folder + "/log/error_log");
            std::stringstream t_text;
            t_text << t_log.rdbuf();
            m_why = "cupsd did not start: " + t_text.str();
            Stop();
            return;
        }
        setenv("CUPS_SERVER", m_socket.c_str(), 1);
    }

    bool Answers()
    {
        int t_socket = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un t_address = {};
        t_address.sun_family = AF_UNIX;
        strncpy(t_address.sun_path, m_socket.c_str(), sizeof(t_address.sun_path) - 1);
        bool t_ok = connect(t_socket, reinterpret_cast<sockaddr *>(&t_address), sizeof(t_address)) == 0;
        close(t_socket);
        return t_ok;
    }

    pid_t m_pid = -1;
    std::string m_folder, m_socket, m_why;
};


} // namespace cups_scheduler
