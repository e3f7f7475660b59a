/*
 * Supplies the Esc test, the waits and the clock for a sysex transfer. Both waits let the display
 * run and then test for Esc, with opposite results: pause returns false when stopped, wait_round
 * returns true.
 */
#include "seq/ui/sysex_link.h"

#include <algorithm>
#include <thread>

namespace seq::ui {

using namespace shared::screen;

namespace {
constexpr int WORK_RECEIVING = 5;
// The longest sleep of a pause between looks at the keyboard and the display.
constexpr std::uint32_t PAUSE_SLICE = 1000;  // 10 ms
}  // namespace

// Takes keys until none is left and drops the others, so an Esc queued behind them is still found.
bool UiSysexLink::stop_pressed() {
    for (;;) {
        const KeyCode k = c_.keyboard.poll_key();
        if (k == key::ESC) return true;
        if (k == NO_KEY || k == NO_MORE_KEYS) return false;
    }
}

std::uint32_t UiSysexLink::elapsed() {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_);
    return static_cast<std::uint32_t>(us.count() / 10);
}

bool UiSysexLink::pause(std::uint32_t units) {
    const std::uint32_t from = elapsed();
    for (;;) {
        if (stop_pressed()) return false;
        // Unsigned subtraction stays right when the 32-bit count wraps, after about 11.9 hours.
        const std::uint32_t gone = elapsed() - from;
        if (gone >= units) return true;
        const std::uint32_t slice = std::min(units - gone, PAUSE_SLICE);
        std::this_thread::sleep_for(std::chrono::microseconds(std::int64_t(slice) * 10));
        c_.keyboard.yield_once();
    }
}

bool UiSysexLink::wait_round() {
    c_.keyboard.pause_for_key();
    c_.keyboard.yield_once();
    return stop_pressed();
}

void UiSysexLink::receiving() { c_.messages.show_work(WORK_RECEIVING); }

}  // namespace seq::ui
