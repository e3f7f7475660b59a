#pragma once
// Asking for a file name, and the File view that helps pick one.
//
// ask_file_name asks on the message line. A name that can be taken (an
// existing file when one must exist, else a new name without wildcards) is
// returned as an absolute path; anything else — wildcards, a directory, a
// missing file that must exist — opens the File view on its directory and
// pattern, and a file picked there comes back into the prompt to be confirmed
// with Enter.
//
// The File view lists "..", the directories and the matching files of one
// directory, sorted; a bar picks an entry, typed letters search, Enter opens a
// directory or takes a file with its path, Ctrl+Enter takes the name alone.
// It runs its own key loop while the display draws nothing of the view area
// (view 10).

#include <string>
#include <string_view>
#include <vector>

#include "seq/files/listing.h"
#include "seq/ui/ui_context.h"

namespace seq::ui {

struct FileQuestion {
    std::string_view prompt = "Filename";
    bool show_path = true;       // menu line 1 shows "current path=" and the directory
    bool must_exist = true;
    std::string_view extension;  // added to a name without one; empty: none
};

// `path` is edited in place (the text the prompt shows); `dir` is the
// directory a relative name is taken from and the browser starts in, and on
// return the directory the browser was left in. On acceptance `chosen` is the
// absolute path.
bool ask_file_name(UiContext& c, const FileQuestion& q, std::string& path, std::string& dir, std::string& chosen);

// The File view of `dir` with `pattern` (empty: the song files). True with
// `picked` set (a full path, or the bare name for Ctrl+Enter) when a file was
// taken; dir follows the directories entered.
bool browse_files(UiContext& c, std::string& dir, const std::string& pattern, std::string& picked);

// Draws the File view of dir without waiting for keys (what the File menu
// shows behind its menu line). False when the directory cannot be read.
bool show_file_view(UiContext& c, const std::string& dir, const std::string& pattern);

// --- the browser's decisions, kept apart so they are tested as such ---

// The cursor entry where the browser starts: the first file, else the first
// directory entry, else the last entry there is; -1 for an empty listing.
int browser_start_entry(const files::Listing& l);
// The first entry scrolled to so that n stays among the 39 rows shown
// (steps of 10).
int browser_scroll(int first_shown, int n);
// The search range of a search text: [begin, end) of the entries.
std::pair<int, int> search_range(const files::Listing& l, std::string_view search);
// The entry the bar goes to after the search text changed.
int search_entry(const files::Listing& l, std::string_view search);
// The entry Space goes to from n: the next one of the range whose name begins
// with the search text, wrapping; n itself when none.
int next_match(const files::Listing& l, std::string_view search, int n);

}  // namespace seq::ui
