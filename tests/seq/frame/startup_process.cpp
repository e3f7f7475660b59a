/*
 * Runs a program as a child with standard input at its end and collects output and errors together
 * in one string. The environment is built from the spec, KOLMTERM and PATH, so nothing else is
 * inherited.
 */
#include "startup_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace seq::frame::test {

ProcessResult run_process(const ProcessSpec& spec) {
    ProcessResult result;
    int out_pipe[2];
    int in_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(in_pipe) != 0) return result;

    std::vector<std::string> env_text = spec.env;
    env_text.push_back("KOLMTERM=none");
    if (const char* path = std::getenv("PATH")) env_text.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    // These pointers lead into the strings, so env_text must not change from here on.
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_text{spec.program};
    arg_text.insert(arg_text.end(), spec.args.begin(), spec.args.end());
    std::vector<char*> argv;
    for (auto& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(out_pipe[1], STDERR_FILENO);
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) _exit(126);
        // Removed only after chdir, so the child is left standing in a deleted directory.
        if (spec.remove_cwd && rmdir(spec.cwd.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(in_pipe[0]);
    // The parent's copy must go, or read would never see the end of the output.
    close(out_pipe[1]);
    close(in_pipe[1]);  // standard input at its end: no key will come
    char buffer[4096];
    ssize_t n;
    while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<std::size_t>(n));
    close(out_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status and reports -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace seq::frame::test
