#pragma once
// Presenters show the surface: in a terminal, or nowhere (headless).
//
// present() is called on the program's thread (the display context) whenever
// it may have drawn; a presenter sends only what changed and at most about 60
// frames a second, so calling it often is cheap. force skips the frame limit.

#include "shared/screen/screen.h"

namespace platform::term {

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void present(const shared::screen::Screen& screen, bool force = false) = 0;
    // Puts the terminal back; the presenter shows nothing after it.
    virtual void close() {}
};

// Shows nothing; counts the frames it was asked for.
class HeadlessPresenter : public Presenter {
public:
    void present(const shared::screen::Screen&, bool) override { ++frames_; }
    unsigned long frames() const { return frames_; }

private:
    unsigned long frames_ = 0;
};

}  // namespace platform::term
