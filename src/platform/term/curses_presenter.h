#pragma once
// The terminal presenter: the surface through ncursesw.
//
// The 80 x 50 surface is drawn at the top left of the alternate screen (a
// wider terminal leaves its extra columns blank on the right), CP437 glyphs
// as Unicode, the 16 colours as the attribute byte gives them. Bit 7 is blink
// by default, as the shipped colours expect (0xFC is blinking light red on
// red; as a bright background it would be light red on light red); a bright
// background is the option. Only cells that changed are sent, at most every
// FRAME_MS, and every frame is sent whole before the terminal shows it.
//
// A terminal with fewer rows than the surface's area shows it through the
// viewport (viewport.h), as the screen's ViewLayout asks. Below `min_rows`
// (24) or 80 columns it is asked once to resize (xterm's window operation)
// and shows a notice, with the program's way out, until it is large enough;
// keys still work meanwhile. Resizing while running is followed.
//
// Opening also switches on the richer keyboard reports (xterm's
// modifyOtherKeys, the kitty protocol) and arms the terminal restore of
// term_restore.h, so every way out puts the terminal back.

#include <cstdio>
#include <memory>
#include <string>

#include "platform/term/presenter.h"

namespace platform::term {

inline constexpr int FRAME_MS = 16;

struct CursesOptions {
    std::FILE* out = nullptr;        // default stdout
    std::FILE* in = nullptr;         // default stdin
    const char* term_type = nullptr; // TERM (the session passes the environment's); default xterm
    bool bright_backgrounds = false;
    bool keyboard_protocols = true;
    bool frame_limit = true;
    bool arm_restore = true;          // false for benchmarks writing to a file
    int rows = shared::screen::ROWS;  // rows shown: 50, or 25 for the manual viewer
    int min_rows = 24;                // fewer rows than this: the notice
    std::string quit_hint;            // said in the notice: "Alt+X then Y quits"
};

class CursesPresenter : public Presenter {
public:
    static std::unique_ptr<CursesPresenter> open(const CursesOptions& options, std::string& error);
    ~CursesPresenter() override;

    void present(const shared::screen::Screen& screen, bool force = false) override;
    void close() override;

    bool too_small() const { return too_small_; }
    // Forgets what the terminal shows, so the next frame is sent whole.
    void invalidate();
    int frame_due_ms() const override;

    struct Impl;

private:
    explicit CursesPresenter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    bool too_small_ = false;
};

}  // namespace platform::term
