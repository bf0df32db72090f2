#pragma once

// A PostgreSQL server of the tests' own: a cluster made by initdb in a temporary folder, run by
// an unprivileged user (the server refuses root, and CI runs as root), listening on a Unix
// socket in that folder and nowhere else, with password logins. It is stopped, and the folder
// removed, by stop() or the destructor; should the test process die first, the server is told
// to quit by the kernel (PR_SET_PDEATHSIG).

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace relam::test {

class TestServer {
  public:
    static constexpr const char* kUser = "relam";
    static constexpr const char* kPassword = "Hunter2-relam-secret";

    TestServer() = default;
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;
    ~TestServer() { stop(); }

    // Makes and starts the cluster; false, with problem() saying why, when it cannot.
    bool start() {
        std::string bin = binaries();
        if (bin.empty())
            return fail("no initdb under /usr/lib/postgresql (Debian package postgresql)");
        char name[] = "/tmp/relam-pg-XXXXXX";
        if (mkdtemp(name) == nullptr) return fail("mkdtemp failed");
        folder = name;
        if (geteuid() == 0) {
            // The server runs as nobody, who must own its folder.
            if (chown(folder.c_str(), kNobody, kNobody) != 0) return fail("chown failed");
        }
        {
            std::ofstream(folder + "/password") << kPassword << "\n";
            if (geteuid() == 0 && chown((folder + "/password").c_str(), kNobody, kNobody) != 0)
                return fail("chown failed");
        }
        int status = runAndWait({bin + "/initdb", "-D", folder + "/data", "-U", kUser,
                                 "--pwfile=" + folder + "/password", "-A", "scram-sha-256", "-E",
                                 "UTF8", "--locale=C", "-N"},
                                folder + "/initdb.log");
        if (status != 0) return fail("initdb failed:\n" + readLog("initdb.log"));
        server = launch({bin + "/postgres",
                         "-D",
                         folder + "/data",
                         "-k",
                         folder,
                         "-p",
                         "5432",
                         "-c",
                         "listen_addresses=",
                         "-c",
                         "fsync=off",
                         "-c",
                         "full_page_writes=off",
                         "-c",
                         "synchronous_commit=off",
                         "-c",
                         "max_connections=20",
                         "-c",
                         "shared_buffers=16MB",
                         "-c",
                         "jit=off"},
                        folder + "/server.log");
        if (server <= 0) return fail("the server could not be started");
        for (int i = 0; i < 300; ++i) {
            if (PQping(conninfo("postgres").c_str()) == PQPING_OK) return true;
            int ended;
            if (waitpid(server, &ended, WNOHANG) == server) {
                server = 0;
                return fail("the server stopped:\n" + readLog("server.log"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return fail("the server did not answer within 30 seconds:\n" + readLog("server.log"));
    }

    // Stops the server (a fast shutdown, then harder) and removes the folder.
    void stop() {
        if (server > 0) {
            kill(server, SIGINT);
            if (!waitFor(server, 10000)) {
                kill(server, SIGQUIT);
                if (!waitFor(server, 5000)) {
                    kill(server, SIGKILL);
                    waitpid(server, nullptr, 0);
                }
            }
            server = 0;
        }
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            folder.clear();
        }
    }

    // A libpq connection string for `database` as the tests' user; `password` replaces the
    // right one.
    std::string conninfo(const std::string& database,
                         const std::string& password = kPassword) const {
        return "host=" + folder + " port=5432 user=" + kUser + " password=" + password +
               " dbname=" + database;
    }
    // The same as a URL, the socket folder percent-encoded in the host parameter.
    std::string url(const std::string& database) const {
        std::string host;
        for (char c : folder) host += c == '/' ? std::string("%2F") : std::string(1, c);
        return std::string("postgresql://") + kUser + ":" + kPassword + "@" + host + ":5432/" +
               database;
    }
    const std::string& socketFolder() const { return folder; }
    const std::string& problem() const { return why; }

  private:
    static constexpr uid_t kNobody = 65534;

    bool fail(const std::string& reason) {
        why = reason;
        return false;
    }

    static std::string binaries() {
        glob_t found;
        std::string bin;
        if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
            bin = std::filesystem::path(found.gl_pathv[found.gl_pathc - 1]).parent_path().string();
        globfree(&found);
        return bin;
    }

    std::string readLog(const std::string& name) const {
        std::ifstream in(folder + "/" + name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Starts `arguments` as the unprivileged user, its output going to `log`.
    static pid_t launch(const std::vector<std::string>& arguments, const std::string& log) {
        pid_t parent = getpid();
        pid_t child = fork();
        if (child != 0) return child;
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (geteuid() == 0) {
            if (out >= 0 && fchown(out, kNobody, kNobody) != 0) _exit(126);
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(126);
        }
        // Set after the change of user, which clears it.
        prctl(PR_SET_PDEATHSIG, SIGQUIT);
        if (getppid() != parent) _exit(126);
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }

    static int runAndWait(const std::vector<std::string>& arguments, const std::string& log) {
        pid_t child = launch(arguments, log);
        if (child < 0) return -1;
        int status = 0;
        if (waitpid(child, &status, 0) != child) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static bool waitFor(pid_t pid, int milliseconds) {
        for (int waited = 0; waited < milliseconds; waited += 20) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string folder;
    pid_t server = 0;
    std::string why;
};

}  // namespace relam::test
