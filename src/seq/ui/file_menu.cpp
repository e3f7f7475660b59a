/*
 * Carries out one File menu command at a time: file_menu draws the File view, waits for a key and
 * gives it to a FileCommand made for that command alone. The command asks its questions and
 * changes files or the song, then run brings tempo, engine settings, grid and track selection into
 * line with the result. That second part depends on confirmed_, so a file question left unanswered
 * skips it. dir_ is a working copy of the music directory, written back unless a plain load
 * failed.
 */
#include "seq/ui/file_menu.h"

#include <algorithm>

#include "platform/files/directory.h"
#include "platform/files/file_entry.h"
#include "seq/files/backup.h"
#include "seq/files/song_loader.h"
#include "seq/files/track_install.h"
#include "seq/ui/file_browser.h"
#include "seq/ui/message_tables.h"
#include "seq/ui/navigation.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;
namespace pf = platform::files;

namespace {

constexpr std::string_view FILE_MENU = "File: $load $append $save $delete $rename - $clearmem";
constexpr const char* FORMAT_QUESTION = "(k)olmfile or (m)idifile-1 or midifile-(0) ? (k/m/0)";
constexpr const char* CLEAR_QUESTION = "Confirm clearing memory ? (y/N)";

// Numbered messages.
constexpr int ERROR_OPEN = 20, ERROR_DELETE = 21, ERROR_LOADING = 22, ERROR_SAVING = 24, ERROR_RENAMING = 47,
              ERROR_UNKNOWN_TYPE = 50;
constexpr int INFO_DELETED = 1, INFO_CLEARED = 2, INFO_RENAMED = 69, INFO_SAVED = info_message::FILE_SAVED;
constexpr int WORK_LOADING = 2, WORK_SAVING = 3;

// Folds only s, so end must be given in small letters: SONG.MID ends with .mid.
bool ends_with_folded(const std::string& s, std::string_view end) {
    if (s.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        char a = s[s.size() - end.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != end[i]) return false;
    }
    return true;
}

std::string_view format_extension(std::uint8_t format) { return format == song::SAVE_NATIVE ? ".kol" : ".mid"; }

KeyCode ask_on_message_line(UiContext& c, const char* question) {
    c.messages.clear_message();
    c.screen.set_pos(TEXT_FIRST_COLUMN, MESSAGE_ROW);
    c.screen.set_current_attr(c.config.A_MSINFO());
    const KeyCode k = c.prompts.ask_key(question);
    c.screen.set_current_attr(c.config.A_GEN());
    c.messages.clear_message();
    return k;
}

class FileCommand {
public:
    explicit FileCommand(UiContext& c) : c_(c), dir_(c.ui.files.music_dir) {}

    void run(KeyCode key);

private:
    bool ask(std::string_view title, bool must_exist, std::string_view extension, std::string& path,
             std::string& chosen, bool show_path = true) {
        FileQuestion q;
        q.prompt = title;
        q.show_path = show_path;
        q.must_exist = must_exist;
        q.extension = extension;
        return ask_file_name(c_, q, path, dir_, chosen);
    }
    void load(bool append);
    void save();
    void remove();
    void rename();
    void clear_memory();
    // Both go to 0 together, because display_pass places the SysEx bar by their difference.
    void reset_cursors() {
        c_.ui.files.sysex_current = 0;
        c_.ui.files.sysex_first = 0;
    }

    UiContext& c_;
    std::string dir_;
    bool confirmed_ = false;
    bool loaded_ = false;
    bool load_failed_ = false;
};

void FileCommand::load(bool append) {
    std::string path, chosen;
    if (!append) reset_cursors();
    if (!ask(append ? "Append file" : "Load file", true, ".kol", path, chosen)) return;
    confirmed_ = true;
    song::Song& song = c_.song;
    c_.messages.show_work(WORK_LOADING);
    const files::LoadResult r = files::load_song(dir_, chosen, append, song, c_.config);
    if (!append) song.state.file_name = chosen;
    if (!r.ok()) {
        // Only a plain load counts as failed. After a failed append run still keeps the directory
        // the user went to.
        load_failed_ = !append;
        const int n = r.status == files::LoadStatus::cannot_open    ? ERROR_OPEN
                      : r.status == files::LoadStatus::unknown_type ? ERROR_UNKNOWN_TYPE
                                                                    : ERROR_LOADING;
        c_.messages.show_error(n);
    } else {
        c_.messages.show_message(load_message(r.tracks, r.type), MESSAGE_UNTIL_KEY, c_.config.A_MSINFO());
        if (!append) {
            song.state.save_format = r.type;
            // A load can switch this on but not off; clear_memory switches it off.
            if (r.show_jokers) c_.ui.show_jokers = true;
            // Left out after an append, when the song in memory no longer matches a single file.
            c_.services.song_stored();
        }
    }
    // Set after a failure as well, so run sends the initial settings for whatever the song now
    // holds.
    loaded_ = true;
}

void FileCommand::save() {
    const KeyCode answer = ask_on_message_line(c_, FORMAT_QUESTION);
    // Any answer but M or 0 means the native format; the question for the name can still be left.
    const std::uint8_t format = answer == 'M' ? song::SAVE_SMF1 : answer == '0' ? song::SAVE_SMF0 : song::SAVE_NATIVE;
    c_.song.state.save_format = format;
    std::string title = "Save x-file";
    // The format's value is the index into the three letters, so the SAVE_ constants have to stay
    // within 0 to 2 and in this order. Value 0 makes the title Save K-file.
    title[5] = "KmM"[format];
    std::string path = proposed_save_path(c_.song.state.file_name, c_.ui.files.music_dir, format), chosen;
    if (!ask(title, false, format_extension(format), path, chosen)) return;
    confirmed_ = true;
    c_.messages.show_work(WORK_SAVING);
    if (!files::save_song(chosen, format, c_.song, c_.config, true)) {
        c_.messages.show_error(ERROR_SAVING);
        return;
    }
    // Name and stored state change only after the file is written; a failed save returns before
    // this and leaves both.
    c_.song.state.file_name = chosen;
    c_.services.song_stored();
    c_.messages.show_info(INFO_SAVED);
}

void FileCommand::remove() {
    std::string path, chosen;
    if (!ask("Delete file", true, ".kol", path, chosen)) return;
    confirmed_ = true;
    if (pf::remove_file(chosen) == 0)
        c_.messages.show_info(INFO_DELETED);
    else
        c_.messages.show_error(ERROR_DELETE);
}

void FileCommand::rename() {
    reset_cursors();
    std::string path, from;
    if (!ask("Rename file", true, ".kol", path, from)) return;
    // The new name keeps the old one's extension when it is given none.
    const std::string old_last = pf::last_component(from);
    const std::size_t dot = old_last.rfind('.');
    // A leading dot starts no extension: a.b.kol gives .kol, while .hidden and plain give none,
    // and then nothing is added to the new name.
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : old_last.substr(dot);
    // The prompt starts with the full old path, so changing just its last part keeps the file in
    // its directory.
    std::string into = from, to;
    if (!ask("Rename into file", false, extension, into, to, false)) return;
    confirmed_ = true;
    // Mended: an existing file is never replaced.
    if (pf::rename_no_replace(from, to) != 0) {
        c_.messages.show_error(ERROR_RENAMING);
        return;
    }
    // If the renamed file is the song in memory, the song's name follows, and the next save
    // proposes the new one.
    if (c_.song.state.file_name == from) c_.song.state.file_name = to;
    c_.messages.show_info(INFO_RENAMED);
}

void FileCommand::clear_memory() {
    reset_cursors();
    // Set before the question, so the second part of run takes place even when the answer is not
    // Y.
    confirmed_ = true;
    if (ask_on_message_line(c_, CLEAR_QUESTION) != 'Y') return;
    song::SongState& st = c_.song.state;
    files::empty_song(c_.song);
    c_.ui.show_jokers = false;
    st.jokers.clear();
    st.file_name = song::DEFAULT_FILE_NAME;
    // Uses initial_tempo as it stands after empty_song, so that call has to come first.
    st.current_tempo.store(st.initial_tempo, std::memory_order_relaxed);
    st.beats_per_measure = 4;
    c_.ui.solo_track = -1;
    c_.services.song_stored();
    c_.messages.show_info(INFO_CLEARED);
}

void FileCommand::run(KeyCode key) {
    switch (key) {
    case 'l': load(false); break;
    case 'a': load(true); break;
    case 's': save(); break;
    case 'd': remove(); break;
    case 'r': rename(); break;
    case 'c': clear_memory(); break;
    // Any other key, Esc included, leaves confirmed_ false, and run ends without touching the song
    // or the engine.
    default: break;
    }
    if (!load_failed_) c_.ui.files.music_dir = dir_;
    if (!confirmed_) return;
    song::SongState& st = c_.song.state;
    // Clamped before it goes anywhere, so song and engine get the same tempo within range. Only a
    // plain load that succeeded also makes it the initial tempo; an append leaves that one alone.
    const int tempo = std::clamp(st.current_tempo.load(std::memory_order_relaxed), song::TEMPO_MIN, song::TEMPO_MAX);
    if (key == 'l' && loaded_ && !load_failed_) st.initial_tempo = tempo;
    st.current_tempo.store(tempo, std::memory_order_relaxed);
    c_.services.hand_tempo(tempo);
    c_.services.settings_changed();
    // Called for its effect, as the result is dropped. It comes before the grid and the track
    // selection are set up again.
    c_.song.song_length();
    apply_grid(c_);
    select_track(c_, true);
    if (loaded_) c_.services.send_all_initial_settings();
}

}  // namespace

// A name with a slash is taken as a path, a bare one is put in music_dir. Only the other format's
// extension is exchanged: /m/a.kol saved as MIDI proposes /m/a.mid, while /m/a.xyz stays.
std::string proposed_save_path(const std::string& song_name, const std::string& music_dir, std::uint8_t format) {
    std::string path = song_name.find('/') != std::string::npos ? song_name : pf::absolute_path(music_dir, song_name);
    const std::string_view other = format == song::SAVE_NATIVE ? ".mid" : ".kol";
    if (ends_with_folded(path, other)) path = path.substr(0, path.size() - other.size()) + std::string(format_extension(format));
    return path;
}

std::string load_message(int tracks, std::uint8_t type) {
    return std::to_string(tracks) + (type == song::SAVE_NATIVE ? " kolm" : " midi") + " track(s) loaded";
}

void file_menu(UiContext& c) {
    if (!c.idle()) return;
    UiState& ui = c.ui;
    const int back = ui.current_view;
    ui.current_view = VIEW_FILE;
    show_file_view(c, ui.files.music_dir, "");
    c.menus.show_menu("", COMMAND_MENU_LINE);
    c.menus.select_hot('F', VIEW_MENU_LINE);
    c.menus.show_menu(FILE_MENU, MESSAGE_LINE);
    KeyCode k = c.keyboard.wait_key();
    // run compares with small letters, so L is folded to l here.
    if (k >= 'A' && k <= 'Z') k += 'a' - 'A';
    c.messages.clear_message();

    FileCommand command(c);
    command.run(k);

    c.menus.show_menu("", COMMAND_MENU_LINE);
    // Reached after Esc and unknown keys too: the File view has been drawn over the former one,
    // which therefore needs the full redraw.
    ui.current_view = back;
    ui.redraw = REDRAW_ALL;
    ui.recompute_origin = true;
    c.status.show_song_state(c.song.state, ui.step_entry);
}

}  // namespace seq::ui
