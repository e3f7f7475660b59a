/*
 * Builds a program's screen output and key input from the environment, and handles its screen
 * dumps and shutdown. open() layers the key sources, the terminal below and a script over it, or
 * an empty source when there is neither, and gives the result to the keyboard, whose waits call
 * back into present(). Output goes to a curses presenter or a headless one. Problems that do not
 * stop the session collect in warnings_. Once close() has run, present() does nothing.
 */
#include "platform/term/term_session.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/term/curses_presenter.h"
#include "platform/term/key_script_file.h"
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

// KOLMESC: how long an Esc waits for a key it may prefix, in milliseconds.
// Raise it to type Esc-prefix forms by hand (Esc then F1 for Alt+F1).
int esc_timeout_ms(const std::string& v, std::vector<std::string>& warnings) {
    constexpr int DEFAULT_MS = 25, MIN_MS = 1, MAX_MS = 2000;
    if (v.empty()) return DEFAULT_MS;
    char* end = nullptr;
    errno = 0;
    long ms = std::strtol(v.c_str(), &end, 10);
    // Trailing text, overflow and values out of range all land here. Too large a number is capped,
    // other bad values fall back to the default: 5000 gives 2000, while 0 or 10ms gives 25.
    if (*end != '\0' || errno == ERANGE || ms < MIN_MS || ms > MAX_MS) {
        const bool big = *end == '\0' && (errno == ERANGE || ms > MAX_MS);
        const int used = big ? MAX_MS : DEFAULT_MS;
        warnings.push_back("KOLMESC=" + v + ": not a number of milliseconds from 1 to 2000, " +
                           std::to_string(used) + " used");
        return used;
    }
    return static_cast<int>(ms);
}

// Falls back to the path as given when it cannot be resolved. An absolute dump directory stays the
// same if the program later changes its working directory.
std::string absolute(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.string();
}

}  // namespace

std::unique_ptr<TermSession> TermSession::open(Screen* screen, const platform::env::Environment& env,
                                               const SessionOptions& options, std::string& error) {
    std::unique_ptr<TermSession> s(new TermSession());
    s->screen_ = screen;
    s->dump_dir_ = env.screen_dir;
    if (!s->dump_dir_.empty()) {
        s->dump_dir_ = absolute(s->dump_dir_);
        std::error_code ec;
        std::filesystem::create_directories(s->dump_dir_, ec);  // else snap() reports the error
    }

    std::vector<ScriptItem> script;
    std::string script_path;
    if (!load_environment_script(env.keys, script_path, script, error)) return nullptr;
    // The items a key wait before the session ran are not run again.
    script.erase(script.begin(),
                 script.begin() + static_cast<std::ptrdiff_t>(std::min(options.script_start, script.size())));

    const int esc_ms = esc_timeout_ms(env.esc, s->warnings_);
    const std::string& term = env.term_mode;
    if (!term.empty() && term != "none" && term != "bright")
        s->warnings_.push_back("KOLMTERM=" + term + ": unknown value (none, bright), ignored");

    // A console tool reads the terminal even when its output is redirected.
    const bool on_terminal =
        !env.headless() && isatty(STDIN_FILENO) && (!screen || isatty(STDOUT_FILENO));
    // A full-screen program started with its output redirected would
    // otherwise end at once without a word.
    if (screen && term != "none" && isatty(STDIN_FILENO) && !isatty(STDOUT_FILENO))
        s->warnings_.push_back("standard output is no terminal: no screen shown, no key read");
    termios saved{};
    if (on_terminal) {
        if (screen) {
            CursesOptions co;
            co.bright_backgrounds = options.bright_backgrounds || term == "bright";
            // The options borrow this pointer, so env must stay alive through
            // CursesPresenter::open().
            if (!env.term.empty()) co.term_type = env.term.c_str();
            co.rows = options.rows;
            co.min_rows = options.min_rows;
            co.quit_hint = options.quit_hint;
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
        d.esc_timeout_ms = esc_ms;
        s->terminal_keys_ = std::make_unique<TerminalKeySource>(STDIN_FILENO, d);
    }
    // Console tools get the headless presenter too, so request_bell() and bells() can use
    // presenter_ without a null check. headless() looks at terminal_presenter_ instead.
    if (!s->presenter_) s->presenter_ = std::make_unique<HeadlessPresenter>();

    KeySource* base = s->terminal_keys_.get();
    if (!script_path.empty()) {
        s->script_keys_ = std::make_unique<ScriptedKeySource>(std::move(script), base);
        TermSession* self = s.get();
        s->script_keys_->set_snap_hook([self](const std::string& name) { self->snap(name); });
        base = s->script_keys_.get();
    }
    // Reached only with neither terminal nor script, so that the keyboard still has a source to
    // refer to.
    if (!base) {
        s->no_keys_ = std::make_unique<NoKeys>();
        base = s->no_keys_.get();
    }
    s->keyboard_ = std::make_unique<Keyboard>(*base);
    TermSession* self = s.get();
    // The hooks hold the bare session pointer. The session lives on the heap and cannot be copied,
    // so the address stays good until it is destroyed; the keyboard must not be used after that.
    s->keyboard_->set_wait_hook([self] { self->present(); });
    s->keyboard_->set_wait_interval_ms(FRAME_MS);
    s->keyboard_->set_frame_due([self] { return self->closed_ ? -1 : self->presenter_->frame_due_ms(); });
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
    // The directory is captured by value, so the hook needs nothing from the session. The name
    // take1 becomes take1.kol inside the dump directory, or a relative take1.kol when there is
    // none.
    script_keys_->set_save_hook([dir, hook = std::move(hook)](const std::string& name) {
        hook(dir.empty() ? name + ".kol" : dir + "/" + name + ".kol");
    });
}

void TermSession::set_midi_hook(std::function<void(std::span<const std::uint8_t>)> hook) {
    if (script_keys_) script_keys_->set_midi_hook(std::move(hook));
}

int TermSession::snap(const std::string& name) {
    // A return of 0 therefore also covers the case where there was nothing to dump.
    if (!screen_ || dump_dir_.empty()) return 0;
    // The hook must come first: it brings the screen up to date, and both the forced frame and the
    // dump then read that state.
    if (before_snap_) before_snap_();
    present(true);
    return write_dump(name);
}

int TermSession::write_dump(const std::string& name) {
    const int err = write_screen_dump(screen_->surface(), dump_dir_, name);
    // A test reading a dump that never came must learn why.
    if (err) warnings_.push_back("KOLMSCREEN: cannot write " + name + " in " + dump_dir_ + ": " + std::strerror(err));
    return err;
}

void TermSession::close() {
    if (closed_) return;
    // A failed open() gets here too, through the destructor, so the exit dump can be written while
    // presenter_ is still null.
    if (screen_ && !dump_dir_.empty()) write_dump("exit");
    if (presenter_) {
        present(true);  // also rings a bell still asked for
        presenter_->close();
        // Counted only after the last forced frame, which may itself ring.
        if (presenter_->bells() > 0 && !dump_dir_.empty()) {
            const int err = write_bell_count(presenter_->bells(), dump_dir_, "exit");
            if (err) warnings_.push_back("KOLMSCREEN: cannot write exit.bells in " + dump_dir_ + ": " + std::strerror(err));
        }
    }
    if (raw_input_) restore_terminal();
    // Set last, because present() returns early once it is true and the final frame above would be
    // skipped.
    closed_ = true;
}

}  // namespace platform::term
