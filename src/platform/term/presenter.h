#pragma once
// Presenters show the surface: in a terminal, or nowhere (headless).
//
// present() is called on the program's thread (the display context) whenever
// it may have drawn; a presenter sends only what changed and at most about 60
// frames a second, so calling it often is cheap. force skips the frame limit.
//
// The terminal bell is asked for from any thread (the PC speaker's clicks come
// from the timer thread) and rung by the next frame, between the screen's
// escape sequences: requests made before one frame ring once.

#include <atomic>

#include "shared/screen/screen.h"

namespace platform::term {

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void present(const shared::screen::Screen& screen, bool force = false) = 0;
    // Puts the terminal back; the presenter shows nothing after it.
    virtual void close() {}
    // Milliseconds until a frame the frame limit held back may go out, or -1
    // when none is held back.
    virtual int frame_due_ms() const { return -1; }

    // Safe from any thread, and never blocks.
    void request_bell() { bell_.store(true, std::memory_order_release); }
    // Bells rung so far (read on the presenting thread).
    unsigned long bells() const { return bells_; }

protected:
    // For the frame: true when a bell was asked for since the last one took it.
    bool take_bell() {
        if (!bell_.exchange(false, std::memory_order_acq_rel)) return false;
        ++bells_;
        return true;
    }

private:
    std::atomic<bool> bell_{false};
    unsigned long bells_ = 0;
};

// Shows nothing; counts the frames it was asked for and the bells they took.
class HeadlessPresenter : public Presenter {
public:
    void present(const shared::screen::Screen&, bool) override {
        ++frames_;
        take_bell();
    }
    unsigned long frames() const { return frames_; }

private:
    unsigned long frames_ = 0;
};

}  // namespace platform::term
