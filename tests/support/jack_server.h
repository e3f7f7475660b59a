#pragma once
// A private JACK server for tests: jackd with the dummy driver under a server
// name of its own (pid and a counter), so parallel test processes never meet.
// While it runs, JACK_DEFAULT_SERVER names it, so every client the code under
// test opens lands on it. The server dies with the test process even when the
// test crashes (PR_SET_PDEATHSIG sends it SIGKILL), and stop() ends it with
// SIGTERM, then SIGKILL after five seconds.
// Servers of parallel test processes take turns (a lock file held while one
// runs): jackd servers of one user share one small shared-memory registry, and
// several starting at once refuse each other's clients.
//
// The period is 256 frames at 48 kHz unless the constructor names another.
// KOLM_TEST_JACK_VERBOSE=1 keeps jackd's own output on the terminal.
//
// Use from a test folder (link PkgConfig::JACK, e.g. through kolm_platform_midi):
//   #include "support/jack_server.h"
//   kolm_test::JackServer jack;
//   std::string why;
//   if (!jack.start(why)) GTEST_SKIP() << why;

#include <jack/jack.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace kolm_test {

class JackServer {
public:
    JackServer() = default;
    explicit JackServer(unsigned period_frames) : period_(std::to_string(period_frames)) {}
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;
    ~JackServer() { stop(); }

    // Starts the server and waits (at most `timeout`) until a client can connect.
    // False with the reason when jackd is absent or does not come up.
    bool start(std::string& why, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        stop();
        if (!on_path("jackd")) {
            why = "jackd is not installed";
            return false;
        }
        if (!take_turn(why)) return false;
        remove_stale_shm();
        static int counter = 0;
        name_ = "kolm-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ < 0) {
            why = "fork failed";
            end_turn();
            return false;
        }
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(126);
            if (!std::getenv("KOLM_TEST_JACK_VERBOSE")) {
                freopen("/dev/null", "w", stdout);
                freopen("/dev/null", "w", stderr);
            }
            setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
            execlp("jackd", "jackd", "-r", "-n", name_.c_str(), "-d", "dummy", "-r", "48000", "-p", period_.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        if (const char* old = std::getenv("JACK_DEFAULT_SERVER")) saved_env_ = old;
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        jack_set_error_function(quiet);
        jack_set_info_function(quiet);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                why = "jackd exited at start (status " + std::to_string(status) + ")";
                restore_env();
                end_turn();
                return false;
            }
            jack_status_t js{};
            if (jack_client_t* probe = jack_client_open("kolm-test-probe", JackNoStartServer, &js)) {
                jack_client_close(probe);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why = "jackd did not come up";
        stop();
        return false;
    }

    // Ends the server (SIGTERM, then SIGKILL after a grace period) and restores
    // JACK_DEFAULT_SERVER. Harmless when it is not running.
    void stop() {
        if (pid_ <= 0) {
            end_turn();
            return;
        }
        kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        remove_shm([this](const std::string& server) { return server == name_; });
        restore_env();
        end_turn();
    }

    bool running() const { return pid_ > 0; }
    const std::string& name() const { return name_; }

private:
    static void quiet(const char*) {}

    static bool on_path(const char* program) {
        const char* path = std::getenv("PATH");
        std::stringstream dirs(path ? path : "/usr/bin:/bin");
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
        }
        return false;
    }

    // Removes the /dev/shm entries of our servers ("jack_NAME_0_0", "jack_sem.UID_NAME_CLIENT")
    // for which `ours(NAME)` holds: clients of a killed server leave theirs behind.
    template <typename Pred>
    static void remove_shm(Pred ours) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec)) {
            const std::string file = entry.path().filename().string();
            const auto at = file.find("_kolm-test-");
            if (at == std::string::npos) continue;
            const auto end = file.find('_', at + 1);
            if (end == std::string::npos) continue;
            if (ours(file.substr(at + 1, end - at - 1))) std::filesystem::remove(entry.path(), ec);
        }
    }

    // Entries of test servers whose test process has died (killed, crashed).
    static void remove_stale_shm() {
        remove_shm([](const std::string& server) {
            const long pid = std::strtol(server.c_str() + std::strlen("kolm-test-"), nullptr, 10);
            return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        });
    }

    // Waits (bounded) for the machine-wide turn; the lock dies with its holder.
    bool take_turn(std::string& why) {
        const std::string path = "/tmp/kolm-test-jackd-" + std::to_string(getuid()) + ".lock";
        lock_fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock_fd_ < 0) {
            why = "cannot open " + path;
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                why = "another test's JACK server kept running for two minutes";
                end_turn();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    void end_turn() {
        if (lock_fd_ >= 0) ::close(lock_fd_);
        lock_fd_ = -1;
    }

    void restore_env() {
        if (saved_env_) setenv("JACK_DEFAULT_SERVER", saved_env_->c_str(), 1);
        else unsetenv("JACK_DEFAULT_SERVER");
        saved_env_.reset();
    }

    pid_t pid_ = -1;
    int lock_fd_ = -1;
    std::string name_;
    std::string period_ = "256";
    std::optional<std::string> saved_env_;
};

}  // namespace kolm_test
