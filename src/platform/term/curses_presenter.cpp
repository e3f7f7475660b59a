#define NCURSES_WIDECHAR 1
#include "platform/term/curses_presenter.h"

#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "platform/term/term_restore.h"
#include "platform/term/viewport.h"
#include "shared/screen/cp437.h"

namespace platform::term {

using namespace shared::screen;

namespace {

// CGA colour order (blue = 1, red = 4) to curses order (red = 1, blue = 4).
constexpr std::array<short, 8> CURSES_COLOUR = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                               COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Asks for xterm's modifyOtherKeys level 1 and pushes a kitty keyboard mode; the string below pops
// the one and resets the other.
constexpr char ENABLE_PROTOCOLS[] = "\x1b[>4;1m\x1b[>1u";
constexpr char DISABLE_PROTOCOLS[] = "\x1b[<u\x1b[>4m";
constexpr char CURSOR_BLOCK[] = "\x1b[2 q";
constexpr char CURSOR_UNDERLINE[] = "\x1b[4 q";
constexpr char CURSOR_DEFAULT[] = "\x1b[0 q";

// The scroll marks in the frame's border (code page 437 arrows).
constexpr std::uint8_t UP_ARROW = 0x18;
constexpr std::uint8_t DOWN_ARROW = 0x19;

// The handler does nothing but set this; several resizes between two frames merge into one.
std::atomic<bool> g_resized{false};
void on_winch(int) { g_resized.store(true); }

// The steady clock keeps a change of the system time from stalling the frame limit.
std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Must run before newterm(), since ncurses takes its character encoding from the locale. If the
// environment's locale is not UTF-8, C.UTF-8 is tried.
void ensure_utf8_locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

struct CursesPresenter::Impl {
    CursesOptions options;
    SCREEN* screen = nullptr;
    std::FILE* out = nullptr;
    std::FILE* in = nullptr;
    bool colour16 = false;  // 16 colours and 256 pairs available
    bool fancy = false;     // an xterm-like terminal: protocols and cursor shapes
    std::array<Cell, CELLS> shown{};
    bool shown_valid = false;
    // Frames go out at most one per FRAME_MS on average, two in a row
    // allowed: the frame that follows another at once (a notice drawn just
    // after the screen, the answer to a key) is not held back, a stream of
    // them (a pass) is paced. Credit in milliseconds, up to two frames' worth.
    std::int64_t credit = 2 * FRAME_MS;
    std::int64_t credit_at = 0;
    bool held_back = false;  // a frame was asked for without the credit for it

    std::int64_t credit_now(std::int64_t t) const {
        return std::min<std::int64_t>(2 * FRAME_MS, credit + (t - credit_at));
    }
    int cursor_state = -1;  // 0 hidden, 1 underline, 2 block
    int scroll = 0;         // the viewport's scroll of the last frame
    bool closed = false;

    void write_raw(const char* s) {
        std::fputs(s, out);
        std::fflush(out);
    }
    short pair_of(int fg, int bg) const {
        return colour16 ? static_cast<short>(1 + fg + 16 * bg) : static_cast<short>(1 + (fg & 7) + 8 * (bg & 7));
    }
    void init_colours() {
        start_color();
        colour16 = COLORS >= 16 && COLOR_PAIRS >= 257;
        int n = colour16 ? 16 : 8;
        for (int bg = 0; bg < n; ++bg)
            for (int fg = 0; fg < n; ++fg)
                init_pair(pair_of(fg, bg), static_cast<short>(CURSES_COLOUR[fg & 7] + (fg & 8)),
                          static_cast<short>(CURSES_COLOUR[bg & 7] + (bg & 8)));
    }
    void put_cell(int index, Cell c) { put_cell_at(row_of(index), column_of(index), c); }
    void put_cell_at(int row, int col, Cell c) {
        std::uint8_t a = cell_attr(c);
        int fg = a & 0x0F;
        int bg = (a >> 4) & (options.bright_backgrounds ? 0x0F : 0x07);
        attr_t attrs = A_NORMAL;
        if (!options.bright_backgrounds && (a & 0x80)) attrs |= A_BLINK;
        if (!colour16 && (fg & 8)) attrs |= A_BOLD;
        wchar_t wc[2] = {static_cast<wchar_t>(cp437_to_unicode(cell_char(c))), 0};
        cchar_t cc;
        setcchar(&cc, wc, attrs, pair_of(fg, bg), nullptr);
        mvadd_wch(row, col, &cc);
    }
    void show_notice() {
        erase();
        attrset(A_NORMAL);
        std::string text = "KOLM needs a terminal of at least 80 x " + std::to_string(options.min_rows) +
                           (options.min_rows < options.rows
                                ? " (80 x " + std::to_string(options.rows) + " shows everything)"
                                : std::string()) +
                           ". This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) +
                           ": please enlarge it.";
        if (!options.quit_hint.empty()) text += " Keys still work: " + options.quit_hint + ".";
        int row = 0, col = 0;
        std::size_t at = 0;
        while (at < text.size() && row < LINES) {
            std::size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            int len = static_cast<int>(end - at);
            if (col > 0 && col + len > COLS) {
                ++row;
                col = 0;
            }
            if (row < LINES) mvaddnstr(row, col, text.c_str() + at, std::min(len, COLS));
            col += len + 1;
            at = end + 1;
        }
        curs_set(0);
        cursor_state = -1;
        refresh();
    }
    void follow_resize() {
        if (!g_resized.exchange(false)) return;
        winsize ws{};
        if (ioctl(fileno(out), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
            resize_term(ws.ws_row, ws.ws_col);
        clearok(curscr, TRUE);
        shown_valid = false;
    }
    void place_cursor(const Cursor& cursor, const Viewport& view) {
        const int row = on_surface(cursor.col, cursor.row) ? view.terminal_row(cursor.row) : -1;
        int state = !cursor.visible() || row < 0 ? 0 : cursor.block() ? 2 : 1;
        if (state != 0) move(row, cursor.col);
        if (state == cursor_state) return;
        cursor_state = state;
        curs_set(state == 0 ? 0 : 1);
        // Written and flushed between frames, when ncurses holds no output.
        if (fancy && state != 0) write_raw(state == 2 ? CURSOR_BLOCK : CURSOR_UNDERLINE);
    }
};

CursesPresenter::CursesPresenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<CursesPresenter> CursesPresenter::open(const CursesOptions& options, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->out = options.out ? options.out : stdout;
    impl->in = options.in ? options.in : stdin;
    const char* type = options.term_type;
    if (!type || !*type) type = "xterm";
    ensure_utf8_locale();

    termios saved{};
    bool tty = tcgetattr(fileno(impl->in), &saved) == 0;

    struct sigaction sa{};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGWINCH, &sa, nullptr);

    impl->screen = newterm(type, impl->out, impl->in);
    // A terminal without a description here still speaks xterm's language, most likely.
    for (const char* fallback : {"xterm-256color", "xterm"}) {
        if (impl->screen) break;
        type = fallback;
        impl->screen = newterm(type, impl->out, impl->in);
    }
    if (!impl->screen) {
        error = "cannot start the terminal: no terminal description found";
        return nullptr;
    }
    set_term(impl->screen);
    raw();
    noecho();
    nonl();
    // ncurses would look for typed keys every few rows of a refresh and give
    // the rest of the frame up when one waits; the key decoder reads the keys,
    // and a frame goes out whole.
    typeahead(-1);
    if (tty) {
        // ncurses leaves some input processing on; the key decoder wants every byte.
        make_input_raw(fileno(impl->in), nullptr);
        def_prog_mode();
    }
    leaveok(stdscr, FALSE);
    impl->init_colours();
    impl->fancy = std::strncmp(type, "linux", 5) != 0 && std::strncmp(type, "dumb", 4) != 0;
    refresh();  // enters the alternate screen

    if (options.arm_restore && tty) {
        std::string undo;
        if (impl->fancy && options.keyboard_protocols) undo += DISABLE_PROTOCOLS;
        if (impl->fancy) undo += CURSOR_DEFAULT;
        undo += "\x1b[0m\x1b[?25h";
        const char* rmcup = tigetstr(const_cast<char*>("rmcup"));
        undo += rmcup && rmcup != reinterpret_cast<char*>(-1) ? rmcup : "\x1b[?1049l";
        // The undo bytes go where the screen went; the modes belong to the same terminal.
        int fd = isatty(fileno(impl->out)) ? fileno(impl->out) : fileno(impl->in);
        arm_restore(fd, saved, undo);
        install_restore_handlers();
    }
    if (impl->fancy && options.keyboard_protocols) impl->write_raw(ENABLE_PROTOCOLS);
    impl->options.rows = std::clamp(options.rows, 1, ROWS);
    impl->options.min_rows = std::clamp(options.min_rows, 1, impl->options.rows);
    if (COLS < COLUMNS || LINES < impl->options.min_rows) {
        // xterm's window operation: resize to rows x 80 characters.
        std::string ask = "\x1b[8;" + std::to_string(impl->options.rows) + ";80t";
        impl->write_raw(ask.c_str());
    }
    return std::unique_ptr<CursesPresenter>(new CursesPresenter(std::move(impl)));
}

CursesPresenter::~CursesPresenter() { close(); }

// Draws nothing itself; the next frame that is drawn puts every cell again.
void CursesPresenter::invalidate() { impl_->shown_valid = false; }

int CursesPresenter::frame_due_ms() const {
    const Impl& m = *impl_;
    if (m.closed || !m.held_back) return -1;
    const std::int64_t left = FRAME_MS - m.credit_now(now_ms());
    return left > 0 ? static_cast<int>(left) : 0;
}

void CursesPresenter::present(const Screen& screen, bool force) {
    Impl& m = *impl_;
    if (m.closed) return;
    set_term(m.screen);
    std::int64_t t = now_ms();
    const std::int64_t credit = m.credit_now(t);
    if (!force && m.options.frame_limit && credit < FRAME_MS) {
        m.held_back = true;
        return;
    }
    m.held_back = false;
    m.credit = std::max<std::int64_t>(0, credit - FRAME_MS);
    m.credit_at = t;
    m.follow_resize();
    // Rung after the frame's output, through ncurses, so it never splits an escape sequence.
    const bool ring = take_bell();
    too_small_ = COLS < COLUMNS || LINES < m.options.min_rows;
    if (too_small_) {
        m.show_notice();
        m.shown_valid = false;
        if (ring) beep();
        return;
    }
    const Surface& surface = screen.surface();
    const int focus = screen.field_row() >= 0 ? screen.field_row() : screen.layout().focus_row;
    const Viewport view = plan_viewport(LINES, m.options.rows, screen.layout(), focus, m.scroll);
    m.scroll = view.scroll;
    bool changed = !m.shown_valid;
    for (int t = 0; t < view.rows(); ++t) {
        const int r = view.surface_row(t);
        for (int col = 0; col < COLUMNS; ++col) {
            Cell c = surface.get(cell_index(col, r));
            if (col == LAST_COLUMN && t == view.up_mark_row()) c = make_cell(UP_ARROW, cell_attr(c));
            if (col == LAST_COLUMN && t == view.down_mark_row()) c = make_cell(DOWN_ARROW, cell_attr(c));
            Cell& was = m.shown[static_cast<std::size_t>(cell_index(col, t))];
            if (m.shown_valid && was == c) continue;
            was = c;
            m.put_cell_at(t, col, c);
            changed = true;
        }
    }
    m.shown_valid = true;
    const Cursor& cursor = screen.cursor();
    int before = m.cursor_state;
    m.place_cursor(cursor, view);
    if (changed || before != m.cursor_state || m.cursor_state != 0) refresh();
    if (ring) beep();
}

// Safe to repeat, and the destructor calls it too. The protocols go off before endwin() leaves the
// alternate screen, because kitty keeps a separate keyboard mode stack for each screen.
void CursesPresenter::close() {
    Impl& m = *impl_;
    if (m.closed) return;
    m.closed = true;
    set_term(m.screen);
    if (m.fancy && m.options.keyboard_protocols) m.write_raw(DISABLE_PROTOCOLS);
    if (m.fancy) m.write_raw(CURSOR_DEFAULT);
    curs_set(1);
    endwin();
    // Frees the screen only after endwin(), which still needs it.
    delscreen(m.screen);
    m.screen = nullptr;
    if (m.options.arm_restore) {
        // endwin put the modes back; the saved copy is no longer needed.
        disarm_restore();
    }
}

}  // namespace platform::term
