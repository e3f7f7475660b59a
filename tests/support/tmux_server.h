#pragma once
// A private tmux server for tests that need a real terminal: its own socket
// (a prefix and the test process's pid), no configuration file, Esc passed on
// after 10 ms. Sessions are started with a command line; the test types with
// send-keys and reads the pane with capture-pane. The server is killed when
// the object goes.

#include <chrono>
#include <functional>
#include <string>

namespace kolm_test {

// What a shell command printed on standard output ("" when it could not run).
std::string shell_output(const std::string& command);
// `text` as one word for sh: in single quotes, each ' written as '\''.
std::string shell_quote(const std::string& text);

// Polls `ready` every `step` until it holds or `ms` milliseconds of waiting
// have passed; returns its last answer.
bool wait_until(const std::function<bool()>& ready, int ms,
                std::chrono::milliseconds step = std::chrono::milliseconds(20));

class TmuxServer {
public:
    explicit TmuxServer(const std::string& socket_prefix);
    ~TmuxServer();
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    static bool available();
    const std::string& socket() const { return socket_; }

    // The shell command running tmux on our server with `args`.
    std::string command(const std::string& args) const;
    // Runs tmux with `args`; what it printed.
    std::string run(const std::string& args) const;

    // A detached session `name` of cols x rows whose shell runs `command_line`
    // (handed over as it stands, `$` and quotes included). False when tmux
    // refused it.
    bool new_session(const std::string& name, int cols, int rows, const std::string& command_line);
    std::string capture(const std::string& session) const;
    void send_keys(const std::string& session, const std::string& keys) const;
    // Kills the server and what runs in it (also done when the object goes).
    void stop();

private:
    std::string socket_;
    bool started_ = false;
};

}  // namespace kolm_test
