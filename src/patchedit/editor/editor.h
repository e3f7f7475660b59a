#pragma once
// The patch editor's screen and commands.
//
// The screen shows the description's current page: its boxes (a multibox
// shows the sub-box its selector chooses) with their fields; the title row
// carries the editor and page names and the mode letters (A automatic mode,
// M MIDI output, B OUT buffer, the OUT byte count, the thru channel, the view's
// display mode, the memory in use). Every edit goes through change propagation
// (lang/propagate.h), which recomputes dependents and sends messages through
// the transfer layer. Between keys, MIDI input is forwarded on the thru channel.
//
// The editor owns no thread: the frame calls handle_key() for each key and
// idle() between keys; prompts and waits read keys through next_key, which
// the frame implements (presenting the screen and running idle() meanwhile).

#include <array>
#include <functional>
#include <string>

#include "patchedit/lang/calculator.h"
#include "patchedit/lang/propagate.h"
#include "patchedit/transfer/patch_io.h"
#include "shared/config/config_block.h"
#include "shared/screen/key_codes.h"
#include "shared/screen/screen.h"

namespace patchedit::editor {

using shared::screen::KeyCode;

enum class View { main = 0, out_buffer = 1, globals = 2, in_buffer = 3 };
enum class DisplayMode { decimal, hex, chars };

// What the frame does for the editor: key input and the commands that reach
// outside it (aL, aS).
struct EditorHooks {
    std::function<KeyCode()> next_key;  // waits for a key (NO_MORE_KEYS when input ended)
    std::function<KeyCode()> poll_key;  // a key if one is ready, else NO_KEY (Esc ends a request's wait)
    // aL: brings in another description; returns the message to show.
    std::function<std::string(const std::string& name)> load_editor;
    // aS: saves the compiled file; true when written.
    std::function<bool()> save_compiled;
    // The MIDI thru output (raw bytes, never into the OUT buffer).
    std::function<void(const std::uint8_t*, std::size_t)> thru;
};

class Editor {
public:
    Editor(lang::Description& d, lang::Calculator& calc, lang::Propagator& prop, transfer::PatchIo& io,
           shared::screen::Screen& screen, const shared::config::ConfigBlock& config, EditorHooks hooks);

    // First page and box, empty history, the start message sent.
    void start();
    // One key; false once the user confirmed the exit.
    bool handle_key(KeyCode key);
    // Between keys: MIDI thru and the indicators.
    void idle();
    // Redraws the whole screen.
    void draw();

    // For tests and the frame.
    View view() const { return view_; }
    const std::string& message() const { return message_; }
    bool automatic() const { return automatic_; }
    int thru_channel() const { return channel_; }

private:
    // navigation (editor_nav.cpp)
    lang::Index page_index() const;
    lang::Index box_index() const;          // the page's current box (maybe a multibox)
    lang::Index field_box() const;          // the box whose fields are current
    lang::Index field_element() const;      // the current field, NONE when none
    void enter_page(int page);
    void enter_box(int box);
    void set_field(int field, int direction);
    void move_box(KeyCode key);
    void nearest_box(KeyCode key);
    void push_history();
    void history_step(int direction);
    void set_special(lang::Index special, int value);
    int mode_flags() const { return automatic_ ? lang::PROPAGATE_EDITED : 0; }

    // editing (editor_edit.cpp)
    bool main_key(KeyCode key);
    void change_value(int delta, bool to_default);
    void store_value(lang::Value v);
    void change_index(int delta);
    void text_key(KeyCode key);
    void numeric_entry(KeyCode first);
    void activate_field();
    void append_to_buffer();
    void reset_all();
    bool confirm(const char* question, KeyCode again);
    void propagate(lang::Index e, int flags);
    std::string text_prompt(const char* prompt, bool& accepted);

    // drawing (editor_draw.cpp)
    void draw_frame();
    void draw_title();
    void draw_page();
    void draw_box(lang::Index box, bool current);
    void draw_value(const lang::Element& e, bool current);
    void draw_message();
    void draw_help();
    void draw_list_view();
    void put_text(int col, int row, const std::string& s, std::uint8_t attr, int width = -1);

    // list views (editor_views.cpp)
    bool view_key(KeyCode key);
    void thru_byte(std::uint8_t b);

    lang::Description& d_;
    lang::Calculator& calc_;
    lang::Propagator& prop_;
    transfer::PatchIo& io_;
    shared::screen::Screen& screen_;
    shared::config::ConfigBlock config_;
    EditorHooks hooks_;

    View view_ = View::main;
    bool automatic_ = true;
    int channel_ = 0;
    bool resizing_ = false;
    struct Place { int page = -1, box = -1, field = -1; };
    std::array<Place, 50> history_{};
    int history_write_ = 0;
    int history_read_ = 0;
    std::array<int, 4> scroll_{};
    DisplayMode out_mode_ = DisplayMode::hex, in_mode_ = DisplayMode::hex;
    bool globals_hex_ = false;
    std::string message_;
    bool message_work_ = false;  // work in progress (A_MSWORK) rather than a result
    std::string shared_text_;  // the text of the file and editor prompts
    // Indicators: the tick until which they are lit.
    std::int64_t out_lit_until_ = 0, in_lit_until_ = 0;
    unsigned long messages_seen_ = 0;
    // MIDI thru
    std::uint64_t thru_pos_ = 0;   // bytes of the ring examined (a running count)
    std::uint64_t in_base_ = 0;    // where the IN buffer starts since ^F
    // The IN buffer: the bytes examined since ^F, at most the ring's 2000.
    std::uint64_t in_start() const;
    std::uint8_t running_ = 0;
    int data_count_ = 0;
    bool in_sysex_ = false;
};

}  // namespace patchedit::editor
