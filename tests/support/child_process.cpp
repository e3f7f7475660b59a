/*
 * Starts a program with fork and execve, collects its output through one pipe and reports how it
 * ended. The parent loops over reading, the optional signal and the time limit, then reaps the
 * child. When the pipe or the fork fails, the result keeps its defaults, with status -1.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace kolm_test {

namespace {

// The pointers lead into the strings of `text`, which must stay alive and unchanged until execve.
// The null at the end is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& text) {
    std::vector<char*> out;
    for (auto& s : text) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ChildResult run_child(const ChildSpec& spec) {
    ChildResult result;
    int out_pipe[2];
    // Both ends close themselves at exec; the copies made by dup2 do not carry that flag and stay
    // open.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;

    std::vector<std::string> env_text = spec.env;
    if (const char* path = std::getenv("PATH")) env_text.push_back(std::string("PATH=") + path);
    std::vector<std::string> arg_text{spec.program};
    arg_text.insert(arg_text.end(), spec.args.begin(), spec.args.end());
    std::vector<char*> envp = pointers(env_text), argv = pointers(arg_text);

    const pid_t pid = fork();
    if (pid < 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return result;
    }
    if (pid == 0) {
        const int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(out_pipe[1], STDERR_FILENO);
        if (spec.new_session) setsid();
        // Comes before execve, so a relative program path is resolved from the new directory. A
        // failure here shows as status 126, a failed execve as 127.
        if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) _exit(126);
        if (spec.remove_cwd && rmdir(spec.cwd.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end, read would never report the end of the output.
    close(out_pipe[1]);
    const auto started = std::chrono::steady_clock::now();
    bool signalled = false;
    char buffer[4096];
    for (;;) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
        if (spec.signal_after_ms > 0 && !signalled && elapsed >= spec.signal_after_ms) {
            kill(pid, spec.signal);
            signalled = true;
        }
        if (elapsed >= spec.timeout_ms) {
            kill(pid, SIGKILL);
            result.timed_out = true;
            break;
        }
        pollfd p{out_pipe[0], POLLIN, 0};
        // Waits at most 20 ms, so the signal and the time limit are checked even when the child
        // prints nothing.
        if (poll(&p, 1, 20) > 0) {
            const ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
            if (n <= 0) break;
            result.out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Picks up what was still in the pipe when the time limit ended the loop.
    ssize_t n;
    while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<std::size_t>(n));
    close(out_pipe[0]);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace kolm_test
