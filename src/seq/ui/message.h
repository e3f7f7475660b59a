#pragma once
// The message line (row 48) and the busy indicator.
//
// Every message of the sequencer is an entry of one of the numbered tables,
// shown on the message line in its table's colour. A mode-1 message stays
// until the main loop clears it at the next key (message_pending); a mode-2
// message waits for a key itself.
//
// The busy glyph turns at column 78 of the message line while one operation
// keeps the command context busy: show_work and long operations set
// busy_state to 1, the main loop sets it to 0 at each pass, and the timer
// thread calls busy_step, which draws and erases the glyph. busy_state is an
// atomic written from both sides with compare-and-swap, so a 0 set by the
// foreground is never lost to the timer's advance.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "seq/ui/message_tables.h"
#include "shared/config/config_block.h"
#include "shared/screen/keyboard.h"
#include "shared/screen/screen.h"

namespace seq::ui {

// The lines of the screen this layer writes.
inline constexpr int STATUS_ROW = 1;
inline constexpr int MENU_FIRST_ROW = 46;  // menu line n is row 46 + n
inline constexpr int MENU_LINES = 3;
inline constexpr int MESSAGE_LINE = 2;
inline constexpr int MESSAGE_ROW = MENU_FIRST_ROW + MESSAGE_LINE;
inline constexpr int TEXT_FIRST_COLUMN = 1;   // columns 0 and 79 hold the frame
inline constexpr int TEXT_LAST_COLUMN = 78;
inline constexpr int BUSY_COLUMN = 78;

// show_message modes.
inline constexpr int MESSAGE_KEEP = 0;
inline constexpr int MESSAGE_UNTIL_KEY = 1;
inline constexpr int MESSAGE_WAIT_KEY = 2;

// busy_state values besides the glyphs 1..4.
inline constexpr std::int8_t BUSY_ERASE = 0;
inline constexpr std::int8_t BUSY_IDLE = -1;

class MessageLine {
public:
    MessageLine(shared::screen::Screen& screen, shared::screen::Keyboard& keyboard,
                const shared::config::ConfigBlock& config)
        : screen_(screen), keyboard_(keyboard), config_(config) {}

    // Writes text on the message line in attr; mode 2 waits for a key and returns it.
    shared::screen::KeyCode show_message(std::string_view text, int mode, std::uint8_t attr);
    void clear_message();

    void show_error(int n);
    void show_info(int n);
    void show_work(int n);  // also starts the busy glyph

    bool message_pending() const { return message_pending_; }
    void set_message_pending(bool pending) { message_pending_ = pending; }

    std::int8_t busy_state() const { return busy_.load(std::memory_order_acquire); }
    void set_busy_state(std::int8_t state) { busy_.store(state, std::memory_order_release); }
    // The main loop's turn: a running glyph is erased at the next step.
    void settle_busy();
    // The timer's turn, at about 18.2 calls a second; acts on every second call.
    void busy_step();

private:
    void show_numbered(MessageTable table, int n, std::uint8_t attr);

    shared::screen::Screen& screen_;
    shared::screen::Keyboard& keyboard_;
    const shared::config::ConfigBlock& config_;
    bool message_pending_ = false;
    std::atomic<std::int8_t> busy_{BUSY_IDLE};
    unsigned busy_calls_ = 0;  // timer thread only
};

}  // namespace seq::ui
