#include "platform/term/term_session.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/files/whole_file.h"
#include "platform/term/curses_presenter.h"
#include "platform/term/screen_dump.h"
#include "platform/term/scripted_keys.h"
#include "platform/term/term_restore.h"
#include "platform/term/terminal_keys.h"

namespace platform::term {

using namespace shared::screen;

namespace {

// The source when nothing can ever type: every read reports the end.
class NoKeys : public KeySource {
public:
    bool key_ready() override { return false; }
    KeyCode take_key() override { return NO_MORE_KEYS; }
    bool wait_for_key(int) override { return false; }
    bool ended() const override { return true; }
};

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// KOLMESC: how long an Esc waits for a key it may prefix, in milliseconds.
// Raise it to type Esc-prefix forms by hand (Esc then F1 for Alt+F1).
int esc_timeout_ms() {
    constexpr int DEFAULT_MS = 25, MIN_MS = 1, MAX_MS = 2000;
    std::string v = env("KOLMESC");
    if (v.empty()) return DEFAULT_MS;
    char* end = nullptr;
    long ms = std::strtol(v.c_str(), &end, 10);
    if (*end != '\0' || ms < MIN_MS) return DEFAULT_MS;
    return static_cast<int>(ms > MAX_MS ? MAX_MS : ms);
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.string();
}

}  // namespace

std::unique_ptr<TermSession> TermSession::open(Screen* screen, const SessionOptions& options, std::string& error) {
    std::unique_ptr<TermSession> s(new TermSession());
    s->screen_ = screen;
    s->dump_dir_ = env("KOLMSCREEN");
    if (!s->dump_dir_.empty()) {
        s->dump_dir_ = absolute(s->dump_dir_);
        std::error_code ec;
        std::filesystem::create_directories(s->dump_dir_, ec);  // else snap() reports the error
    }

    std::vector<ScriptItem> script;
    std::string script_path = env("KOLMKEYS");
    if (!script_path.empty()) {
        script_path = absolute(script_path);
        std::vector<std::uint8_t> bytes;
        if (int err = platform::files::read_file(script_path, bytes)) {
            error = "KOLMKEYS: " + script_path + ": " + std::strerror(err);
            return nullptr;
        }
        ScriptError se;
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!parse_key_script(text, script, se)) {
            error = "KOLMKEYS: " + script_path + ":" + std::to_string(se.line) + ": " + se.message;
            return nullptr;
        }
    }

    // A console tool reads the terminal even when its output is redirected.
    const bool on_terminal =
        env("KOLMTERM") != "none" && isatty(STDIN_FILENO) && (!screen || isatty(STDOUT_FILENO));
    termios saved{};
    if (on_terminal) {
        if (screen) {
            CursesOptions co;
            co.bright_backgrounds = options.bright_backgrounds || env("KOLMTERM") == "bright";
            co.rows = options.rows;
            auto p = CursesPresenter::open(co, error);
            if (!p) return nullptr;
            s->terminal_presenter_ = p.get();
            s->presenter_ = std::move(p);
            tcgetattr(STDIN_FILENO, &saved);
        } else if (make_input_raw(STDIN_FILENO, &saved)) {
            // A console tool: raw keys, ordinary output.
            s->raw_input_ = true;
            arm_restore(STDIN_FILENO, saved, "");
            install_restore_handlers();
        }
        DecoderOptions d;
        // The tty's erase character tells what the Backspace key sends.
        d.backspace_is_del = saved.c_cc[VERASE] != 0x08;
        d.esc_timeout_ms = esc_timeout_ms();
        s->terminal_keys_ = std::make_unique<TerminalKeySource>(STDIN_FILENO, d);
    }
    if (!s->presenter_) s->presenter_ = std::make_unique<HeadlessPresenter>();

    KeySource* base = s->terminal_keys_.get();
    if (!script_path.empty()) {
        s->script_keys_ = std::make_unique<ScriptedKeySource>(std::move(script), base);
        TermSession* self = s.get();
        s->script_keys_->set_snap_hook([self](const std::string& name) { self->snap(name); });
        base = s->script_keys_.get();
    }
    if (!base) {
        s->no_keys_ = std::make_unique<NoKeys>();
        base = s->no_keys_.get();
    }
    s->keyboard_ = std::make_unique<Keyboard>(*base);
    TermSession* self = s.get();
    s->keyboard_->set_wait_hook([self] { self->present(); });
    s->keyboard_->set_wait_interval_ms(FRAME_MS);
    return s;
}

TermSession::~TermSession() { close(); }

void TermSession::present(bool force) {
    if (screen_ && !closed_) presenter_->present(*screen_, force);
}

void TermSession::set_idle_hook(std::function<bool()> hook) {
    if (script_keys_) script_keys_->set_idle_hook(std::move(hook));
}

void TermSession::set_save_hook(std::function<void(const std::string&)> hook) {
    if (!script_keys_) return;
    std::string dir = dump_dir_;
    script_keys_->set_save_hook([dir, hook = std::move(hook)](const std::string& name) {
        hook(dir.empty() ? name + ".kol" : dir + "/" + name + ".kol");
    });
}

void TermSession::set_midi_hook(std::function<void(std::span<const std::uint8_t>)> hook) {
    if (script_keys_) script_keys_->set_midi_hook(std::move(hook));
}

int TermSession::snap(const std::string& name) {
    if (!screen_ || dump_dir_.empty()) return 0;
    if (before_snap_) before_snap_();
    present(true);
    return write_screen_dump(screen_->surface(), dump_dir_, name);
}

void TermSession::close() {
    if (closed_) return;
    if (screen_ && !dump_dir_.empty()) write_screen_dump(screen_->surface(), dump_dir_, "exit");
    if (presenter_) {
        present(true);
        presenter_->close();
    }
    if (raw_input_) restore_terminal();
    closed_ = true;
}

}  // namespace platform::term
