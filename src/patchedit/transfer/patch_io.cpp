/*
 * Moves data between elements and the outside: messages to MIDI or a file, captured answers and
 * files into buffers, and element values to and from settings files. request_answer and load_file
 * share one path, in which they prepare a capture from the element, feed it from the ring or the
 * file, and decode it. save_file instead sends a message while the sink is turned to a byte
 * vector. Settings are a plain run of records that settings_write produces and settings_apply
 * reads back by element name.
 */
#include "patchedit/transfer/patch_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "patchedit/transfer/capture.h"
#include "patchedit/transfer/transmitter.h"
#include "platform/files/whole_file.h"

namespace patchedit::transfer {

using namespace patchedit::lang;

int PatchIo::send_message(Index message) {
    Transmitter t(calc_, sink_, clock_);
    return t.send_message(message);
}

// Without a space, find gives npos and the whole text is the name; a text that starts with a space
// gives an empty name, which save_file refuses.
std::string PatchIo::file_name_of(const std::string& text) { return text.substr(0, text.find(' ')); }

int PatchIo::decode_into(Index element, const Capture& capture) {
    Description& d = calc_.description();
    const Element& e = d.elements[element];
    // Here `step` holds the decode letter and `buffer` the index of the element whose words are
    // filled.
    decode_capture(capture.area(), capture.segment(), static_cast<char>(e.step), d.elements[e.buffer].words);
    return TRANSFER_DONE;
}

namespace {
std::optional<Capture> capture_for(Description& d, const Element& e) {
    // In these elements offset is the first message, def the count, and min and max the first and
    // last byte. The free part of the arena serves only as the limit; nothing is charged to it
    // here.
    return Capture::prepare(e.offset, e.def, e.min, e.max, d.arena.size - d.arena.used);
}
}  // namespace

int PatchIo::request_answer(Index receive, const std::function<bool()>& cancel) {
    Description& d = calc_.description();
    const Element& r = d.elements[receive];
    if (r.max < r.min) return TRANSFER_START_AFTER_END;
    std::optional<Capture> capture = capture_for(d, r);
    if (!capture) return TRANSFER_NO_MEMORY;
    // Taken before the request goes out, so an answer that arrives while the message is still
    // being sent is not missed.
    std::uint64_t pos = ring_.written();
    send_message(r.ref);
    std::int64_t last = clock_.now();
    while (!capture->complete()) {
        const std::uint64_t w = ring_.written();
        if (w - pos > RING_BYTES) pos = w - RING_BYTES;  // lapped: the oldest bytes are gone
        if (pos < w) {
            // Every byte re-arms the time-out (mended: Esc still ends it).
            last = clock_.now();
            while (pos < w && !capture->step(ring_.at(pos))) ++pos;
            if (capture->complete()) break;
            continue;
        }
        if (clock_.now() - last >= REQUEST_TIMEOUT_TICKS || (cancel && cancel())) return TRANSFER_TIMEOUT;
        clock_.sleep_ms(1);
    }
    return decode_into(receive, *capture);
}

int PatchIo::load_file(Index load) {
    Description& d = calc_.description();
    const Element& l = d.elements[load];
    if (l.max < l.min) return TRANSFER_START_AFTER_END;
    std::vector<std::uint8_t> bytes;
    // A file that cannot be read shares the code of a request that timed out.
    if (platform::files::read_file(file_name_of(l.text), bytes) != 0) return TRANSFER_TIMEOUT;
    std::optional<Capture> capture = capture_for(d, l);
    if (!capture) return TRANSFER_NO_MEMORY;
    for (std::uint8_t b : bytes)
        if (capture->step(b)) break;
    // Returning before the decode leaves the buffer's old words in place when the file is too
    // short.
    if (!capture->whole_at_end()) return TRANSFER_SHORT;
    return decode_into(load, *capture);
}

int PatchIo::save_file(Index save, std::string& error) {
    Description& d = calc_.description();
    const std::string name = file_name_of(d.elements[save].text);
    std::vector<std::uint8_t> bytes;
    sink_.set_file(&bytes);
    const int st = send_message(d.elements[save].ref);
    // The sink holds a pointer to the local vector, so it is reset before any return, also when
    // the message failed.
    sink_.set_file(nullptr);
    if (st < 0) {
        error = "message error " + std::to_string(st);
        return 0;
    }
    if (name.empty()) {
        error = "no file name";
        return 0;
    }
    // Mended: written to a temporary file and renamed, so a failed save never
    // leaves the old file cut short.
    if (int e = platform::files::write_file_atomic(name, bytes); e != 0) {
        error = std::strerror(e);
        return 0;
    }
    return 1;
}

// --- settings files

namespace {

enum class Group { scalar, text, words, other };

// Takes a plain int because settings_apply passes a byte read from a file, which may match no
// Kind. The numbers are stored in settings files, so renumbering Kind would make existing files
// read wrongly.
Group group_of(int kind) {
    switch (kind) {
    case 1: case 3: case 4: case 10: return Group::scalar;
    case 2: case 15: case 16: return Group::text;
    case 5: case 6: case 7: return Group::words;
    default: return Group::other;
    }
}

// Low byte first, as settings_apply reads it: 0x1234 becomes 34 12.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

}  // namespace

// A record is the kind byte, the name and a newline, then two bytes for a scalar, a line for a
// text, or a word count and the words. Elements of other kinds are left out.
int settings_write(const Description& d, const std::string& path) {
    std::vector<std::uint8_t> out;
    for (const Element& e : d.elements) {
        const Group g = group_of(static_cast<int>(e.kind));
        if (g == Group::other) continue;
        out.push_back(static_cast<std::uint8_t>(e.kind));
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.push_back('\n');
        if (g == Group::scalar) {
            put16(out, static_cast<std::uint16_t>(e.value));
        } else if (g == Group::text) {
            out.insert(out.end(), e.text.begin(), e.text.end());
            out.push_back('\n');
        } else {
            put16(out, static_cast<unsigned>(e.words.size()));
            for (Value w : e.words) put16(out, static_cast<std::uint16_t>(w));
        }
    }
    return platform::files::write_file_atomic(path, out);
}

bool settings_read(Description& d, const std::string& path) {
    std::vector<std::uint8_t> in;
    if (platform::files::read_file(path, in) != 0) return false;
    settings_apply(d, in);
    return true;
}

// Records carry no total length, so the data of an unknown element is still read through, just not
// stored, to reach the next record.
void settings_apply(Description& d, std::span<const std::uint8_t> in) {
    std::size_t pos = 0;
    auto line = [&]() {
        std::string s;
        while (pos < in.size() && in[pos] != '\n') s += static_cast<char>(in[pos++]);
        if (pos < in.size()) ++pos;
        return s;
    };
    auto word = [&](bool& ok) -> unsigned {
        if (pos + 2 > in.size()) {
            ok = false;
            // Moving to the end makes a cut-off word finish the outer loop too.
            pos = in.size();
            return 0;
        }
        unsigned v = in[pos] | (in[pos + 1] << 8);
        pos += 2;
        return v;
    };
    while (pos < in.size()) {
        const int kind = in[pos++];
        const std::string name = line();
        const Group g = group_of(kind);
        Index ei = name.size() <= NAME_MAX_CHARS ? d.find_element(name) : NONE;
        // The kind in the file decides how the data is read, so an element now in another group is
        // treated as unknown rather than given data of the wrong shape.
        if (ei != NONE && group_of(static_cast<int>(d.elements[ei].kind)) != g) ei = NONE;
        bool ok = true;
        if (g == Group::scalar) {
            const unsigned v = word(ok);
            if (ok && ei != NONE) {
                Element& e = d.elements[ei];
                Value x = static_cast<Value>(static_cast<std::uint16_t>(v));
                if (e.kind == Kind::num || e.kind == Kind::choice) x = std::clamp(x, e.min, e.max);
                e.value = x;
            }
        } else if (g == Group::text) {
            const std::string t = line();
            if (ei != NONE) {
                Element& e = d.elements[ei];
                // The length stays fixed: "AB" read into four places becomes "AB" and two spaces,
                // and a longer text is cut.
                for (std::size_t i = 0; i < e.text.size(); ++i) e.text[i] = i < t.size() ? t[i] : ' ';
            }
        } else if (g == Group::words) {
            const unsigned n = word(ok);
            // Runs over all n words of the file even when the element has fewer, so that `pos`
            // ends at the next record.
            for (unsigned i = 0; ok && i < n; ++i) {
                const Value w = static_cast<Value>(static_cast<std::uint16_t>(word(ok)));
                if (ok && ei != NONE && i < d.elements[ei].words.size()) {
                    Element& e = d.elements[ei];
                    e.words[i] = e.kind == Kind::buffer ? w : std::clamp(w, e.min, e.max);
                }
            }
            // The file holds only a table's words, so its value is taken again once they are in.
            if (ei != NONE && kind_is_table(d.elements[ei].kind))
                d.elements[ei].value = table_selection(d, d.elements[ei]);
        }
    }
}

}  // namespace patchedit::transfer
