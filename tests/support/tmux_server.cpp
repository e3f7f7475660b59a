/*
 * Drives tmux by building shell commands and reading what they print. Session calls go through
 * command, which puts in this object's socket name, so they all reach the same server. new_session
 * marks the server as started, and stop sends the kill only then.
 */
#include "tmux_server.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kolm_test {

std::string shell_output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

bool wait_until(const std::function<bool()>& ready, int ms, std::chrono::milliseconds step) {
    // Counts only the sleeps, not the time `ready` takes: 100 ms in steps of 20 gives five checks
    // here and a last one below.
    for (int waited = 0; waited < ms; waited += static_cast<int>(step.count())) {
        if (ready()) return true;
        std::this_thread::sleep_for(step);
    }
    return ready();
}

TmuxServer::TmuxServer(const std::string& socket_prefix) : socket_(socket_prefix + std::to_string(getpid())) {}

TmuxServer::~TmuxServer() { stop(); }

void TmuxServer::stop() {
    if (started_) shell_output(command("kill-server") + " 2>/dev/null");
    started_ = false;
}

bool TmuxServer::available() { return !shell_output("command -v tmux").empty(); }

std::string TmuxServer::command(const std::string& args) const {
    return "tmux -L " + socket_ + " -f /dev/null " + args;
}

std::string TmuxServer::run(const std::string& args) const { return shell_output(command(args)); }

bool TmuxServer::new_session(const std::string& name, int cols, int rows, const std::string& command_line) {
    // Set before tmux runs, so stop also cleans up after a session that failed to start.
    started_ = true;
    const std::string size = " -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " ";
    // Uses system for the exit status, which shell_output does not return. Quoting keeps
    // `command_line` one argument, so this outer shell expands nothing in it.
    if (std::system((command("new-session -d -s " + name + size + shell_quote(command_line)) + " >/dev/null 2>&1")
                        .c_str()) != 0)
        return false;
    run("set-option -t " + name + " -s escape-time 10");
    return true;
}

std::string TmuxServer::capture(const std::string& session) const { return run("capture-pane -p -t " + session); }

void TmuxServer::send_keys(const std::string& session, const std::string& keys) const {
    // `keys` is not quoted, so the shell splits it: a Enter sends two keys. Text with spaces or
    // shell characters has to come already quoted.
    run("send-keys -t " + session + " " + keys);
}

}  // namespace kolm_test
