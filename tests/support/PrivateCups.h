// A print server of the test's own: cupsd on a free loopback port with its configuration, spool and logs in
// a temporary folder, printers added with lpadmin, and the whole process group stopped at the end.
#pragma once

#include "platform/print/Spooler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class PrivateCups {
public:
    PrivateCups()
    {
        for (const char* tool : {"cupsd", "lpadmin", "lpstat", "gs"}) {
            if (!FindTool(tool)) {
                m_error = std::string(tool) + " is not installed; ./tools/dev.sh installs the packages it needs";
                return;
            }
        }
        if (!MakeFolders() || !WriteConfiguration() || !Start())
            return;
        m_server = "127.0.0.1:" + std::to_string(m_port);
        SaveVariable("CUPS_SERVER", m_server);
        // The client library then reads no lpoptions or client.conf of this machine, whose default printer
        // would override the server's.
        SaveVariable("CUPS_SERVERROOT", (m_dir / "client").string());
        SaveVariable("LPDEST", std::nullopt);
        SaveVariable("PRINTER", std::nullopt);
        platform::UsePrintServer(m_server);
    }

    ~PrivateCups()
    {
        Stop();
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        platform::UsePrintServer("");
        // DORVELIN_KEEP_PRINT_SERVER=1 keeps the folder with the logs and printouts for a look afterwards.
        std::error_code ignored;
        if (!m_dir.empty() && !std::getenv("DORVELIN_KEEP_PRINT_SERVER"))
            std::filesystem::remove_all(m_dir, ignored);
    }

    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty while the server runs; otherwise why it does not.
    const std::string& Error() const { return m_error; }
    const std::filesystem::path& Folder() const { return m_dir; }

    // Adds an enabled printer that writes its output to Folder()/out/<name>.out through the driver `driver`:
    // a PPD file's path or an lpadmin -m name. Without a driver the queue is raw, and the server completes its
    // jobs on a file device without writing anything. Empty on success, else the error.
    std::string AddPrinter(const std::string& name, const std::string& driver)
    {
        std::string command =
            Tool("lpadmin") + " -h " + m_server + " -p " + name + " -E -v file://" + OutputOf(name).string();
        if (!driver.empty())
            command += (driver.front() == '/' ? " -P " : " -m ") + driver;
        return Run(command);
    }

    // Makes a printer the server's default; empty on success, else the error.
    std::string SetDefault(const std::string& name) { return Run(Tool("lpadmin") + " -h " + m_server + " -d " + name); }

    // Runs a CUPS tool (lpadmin, cupsreject, cupsdisable ...) against this server with `arguments`; empty on
    // success, else the error.
    std::string Command(const std::string& tool, const std::string& arguments)
    {
        return Run(Tool(tool) + " -h " + m_server + " " + arguments);
    }

    std::filesystem::path OutputOf(const std::string& printer) const { return m_dir / "out" / (printer + ".out"); }

    // Waits until the printer has no job left to do and `jobs` done; false (after `limit`) when not.
    bool WaitForJobs(const std::string& printer, int jobs, std::chrono::seconds limit = std::chrono::seconds(90))
    {
        const auto count = [](const std::string& listing, const std::string& prefix) {
            int n = 0;
            std::stringstream lines(listing);
            for (std::string line; std::getline(lines, line);)
                n += line.rfind(prefix, 0) == 0 ? 1 : 0;
            return n;
        };
        const std::string lpstat = Tool("lpstat") + " -h " + m_server;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::string open, done;
            if (Run(lpstat + " -W not-completed -o " + printer, &open).empty() &&
                Run(lpstat + " -W completed -o " + printer, &done).empty() && count(open, printer + "-") == 0 &&
                count(done, printer + "-") >= jobs)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    // The end of the server's log, for failure messages.
    std::string LogTail(std::size_t characters = 4000) const
    {
        std::ifstream in(m_dir / "log" / "error_log");
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        return all.size() > characters ? all.substr(all.size() - characters) : all;
    }

    // Runs a shell command; empty on exit status 0, else the status and its output. Output goes to `out`.
    static std::string Run(const std::string& command, std::string* out = nullptr)
    {
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        if (!pipe)
            return "cannot run " + command;
        std::string output;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        const int status = pclose(pipe);
        if (out)
            *out = output;
        if (status == 0)
            return {};
        return command + " exited with status " + std::to_string(status) + ": " + output;
    }

    // The tool's full path, also looking where system daemons live, which a user's PATH may leave out.
    static std::optional<std::string> FindTool(const std::string& name)
    {
        std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        path += ":/usr/sbin:/sbin:/usr/bin:/bin";
        std::stringstream folders(path);
        for (std::string folder; std::getline(folders, folder, ':');) {
            const std::filesystem::path candidate = std::filesystem::path(folder) / name;
            if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
        }
        return std::nullopt;
    }

    static std::string Tool(const std::string& name) { return FindTool(name).value_or(name); }

private:
    bool MakeFolders()
    {
        char pattern[] = "/tmp/dorvelin-cups-XXXXXX";
        if (!mkdtemp(pattern)) {
            m_error = "cannot make a temporary folder";
            return false;
        }
        m_dir = pattern;
        // Run as root, cupsd runs filters as its unprivileged user (lp): cups-files.conf cannot name root
        // there, so the folders on the way to the spool must be open to others for reading and passing.
        chmod(m_dir.c_str(), 0755);
        for (const char* sub : {"conf", "client", "spool", "spool/temp", "log", "cache", "state", "out"})
            std::filesystem::create_directories(m_dir / sub);
        return true;
    }

    bool WriteConfiguration()
    {
        m_port = FreePort();
        if (m_port == 0) {
            m_error = "no free loopback port";
            return false;
        }
        std::ofstream conf(m_dir / "conf" / "cupsd.conf");
        conf << "Listen 127.0.0.1:" << m_port << "\n"
             << "LogLevel debug\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
             << "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
             << "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n</Policy>\n";
        std::ofstream files(m_dir / "conf" / "cups-files.conf");
        const std::string d = m_dir.string();
        files << "ServerRoot " << d << "/conf\n"
              << "RequestRoot " << d << "/spool\n"
              << "TempDir " << d << "/spool/temp\n"
              << "CacheDir " << d << "/cache\n"
              << "StateDir " << d << "/state\n"
              << "AccessLog " << d << "/log/access_log\n"
              << "ErrorLog " << d << "/log/error_log\n"
              << "PageLog " << d
              << "/log/page_log\n"
              // Printers may write to files, which is how the test reads what was printed.
              << "FileDevice Yes\n";
        if (!conf || !files) {
            m_error = "cannot write the server configuration in " + d;
            return false;
        }
        return true;
    }

    static int FreePort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0)
            close(fd);
        return port;
    }

    bool Accepting() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(m_port));
        const bool connected = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            close(fd);
        return connected;
    }

    bool Start()
    {
        const std::string cupsd = Tool("cupsd");
        const std::string conf = (m_dir / "conf" / "cupsd.conf").string();
        const std::string files = (m_dir / "conf" / "cups-files.conf").string();
        const std::string log = (m_dir / "log" / "cupsd.out").string();
        // In the foreground (-f), so it stays the child the test can stop, in a process group of its own,
        // so its filters and backends are stopped with it.
        std::vector<std::string> args = {cupsd, "-f", "-c", conf, "-s", files};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int failed = posix_spawn(&m_pid, cupsd.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (failed) {
            m_pid = 0;
            m_error = "cannot start " + cupsd;
            return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                std::ifstream in(log);
                std::stringstream output;
                output << in.rdbuf();
                m_error = "cupsd stopped at once: " + output.str() + LogTail();
                return false;
            }
            if (Accepting())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        m_error = "cupsd does not answer on port " + std::to_string(m_port) + ": " + LogTail();
        Stop();
        return false;
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(-m_pid, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(-m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_pid = 0;
    }

    void SaveVariable(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    std::filesystem::path m_dir;
    std::string m_error;
    std::string m_server;
    int m_port = 0;
    pid_t m_pid = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
