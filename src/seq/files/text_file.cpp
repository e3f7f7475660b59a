/*
 * Splits a text file into trimmed lines and inserts them into a song's text slot. The work is done
 * on a copy of the slot's text, which set_slot_text then stores in one go, so the slot stays as it
 * was until a store succeeds. Two limits apply in turn: the slot's byte limit while lines are
 * gathered, then the pool's room, met by dropping lines from the end.
 */
#include "seq/files/text_file.h"

#include <algorithm>
#include <cstdint>

#include "platform/files/whole_file.h"
#include "seq/files/text_slot.h"

namespace seq::files {

namespace {

constexpr char CTRL_Z = 0x1A;

// Where line `line` of the text starts; past the end the missing line feeds
// are added first.
std::size_t line_start(std::string& text, int line) {
    std::size_t pos = 0;
    for (int l = 0; l < line; ++l) {
        const std::size_t lf = text.find('\n', pos);
        if (lf == std::string::npos) {
            text.append(static_cast<std::size_t>(line - l), '\n');
            return text.size();
        }
        pos = lf + 1;
    }
    return pos;
}

}  // namespace

std::vector<std::string> text_lines(std::string_view bytes, bool* ends_open) {
    bytes = bytes.substr(0, std::min(bytes.size(), bytes.find(CTRL_Z)));
    std::vector<std::string> lines;
    std::size_t pos = 0;
    bool open = false;
    while (pos < bytes.size()) {
        std::size_t lf = bytes.find('\n', pos);
        open = lf == std::string_view::npos;
        if (open) lf = bytes.size();
        std::string_view line = bytes.substr(pos, lf - pos);
        // The CR goes before the cut, so it takes none of the 78 places; a CR at the end of an
        // unended last line stays.
        if (!open && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line.substr(0, std::min<std::size_t>(line.size(), TEXT_LINE_MAX)));
        pos = lf + 1;
    }
    if (ends_open) *ends_open = open;
    return lines;
}

int read_text_file(song::Song& song, int slot, int line, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (platform::files::read_file(path, bytes) != 0) return TEXT_UNREADABLE;
    bool ends_open = false;
    const std::vector<std::string> lines =
        text_lines({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, &ends_open);

    std::string text(slot_text(song, slot));
    const std::size_t at = line_start(text, std::max(line, 0));
    const bool followed = at < text.size();
    std::string inserted;
    std::size_t fit = 0;  // length of the whole lines that fit
    // One byte is kept for the final NUL, and the line feeds line_start added already count as
    // used.
    const std::size_t room = static_cast<std::size_t>(song::TEXT_SLOT_MAX_BYTES) - 1 - text.size();
    bool full = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        // The last line goes without a line feed only if the file had none and no slot text
        // follows; otherwise it would run into the next line.
        const std::size_t add = lines[i].size() + ((last && ends_open && !followed) ? 0 : 1);
        if (inserted.size() + add > room) {
            full = true;
            break;
        }
        inserted += lines[i];
        if (add > lines[i].size()) inserted += '\n';
        fit = inserted.size();
    }
    inserted.resize(fit);
    text.insert(at, inserted);
    // The pool may have less room than the slot's limit: fewer lines then.
    while (!set_slot_text(song, slot, text)) {
        full = true;
        if (inserted.empty()) return TEXT_SLOT_FULL;
        // Drop the last whole line.
        const std::size_t lf = inserted.size() >= 2 ? inserted.rfind('\n', inserted.size() - 2) : std::string::npos;
        // The search skips the final byte, which may be the last line's own line feed: "ab\ncd\n"
        // finds the one at 2, cuts at 3 and leaves "ab\n".
        const std::size_t cut = lf == std::string::npos ? 0 : lf + 1;
        text.erase(at + cut, inserted.size() - cut);
        inserted.resize(cut);
    }
    return full ? TEXT_SLOT_FULL : TEXT_READ;
}

// The length and line count are zeroed along with freeing the run, since a reader of the slot
// takes cells 0 to mean no text.
void clear_slot_text(song::Song& song, int slot) {
    if (song.pool.has_run(slot)) song.pool.run_free(slot);
    song::TrackHeader& h = song.slots[static_cast<std::size_t>(slot)];
    h.cells = 0;
    h.beats = 0;
}

}  // namespace seq::files
