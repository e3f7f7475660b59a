/*
 * Builds each dump as one string in memory and hands it to a single atomic file write. The text
 * and attribute dumps walk the cells in the same row and column order, so a character and its
 * attribute sit at matching places. Failures travel back as errno values.
 */
#include "platform/term/screen_dump.h"

#include <span>

#include "platform/files/whole_file.h"
#include "shared/screen/cp437.h"

namespace platform::term {

using namespace shared::screen;

// Columns count characters, not bytes: a glyph outside ASCII takes several bytes in UTF-8.
std::string row_text(const Surface& surface, int row) {
    std::string out;
    for (int col = 0; col < COLUMNS; ++col)
        append_utf8(out, cp437_to_unicode(cell_char(surface.get(cell_index(col, row)))));
    return out;
}

std::string dump_text(const Surface& surface) {
    std::string out;
    for (int row = 0; row < ROWS; ++row) {
        out += row_text(surface, row);
        out += '\n';
    }
    return out;
}

std::string dump_attributes(const Surface& surface) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    // Two digits a cell and a line end a row: 50 * (2 * 80 + 1) = 8050 bytes.
    out.reserve(static_cast<std::size_t>(ROWS * (2 * COLUMNS + 1)));
    for (int row = 0; row < ROWS; ++row) {
        for (int col = 0; col < COLUMNS; ++col) {
            std::uint8_t a = cell_attr(surface.get(cell_index(col, row)));
            // The high four bits come first, so 0x1F is written as 1F.
            out += HEX[a >> 4];
            out += HEX[a & 0x0F];
        }
        out += '\n';
    }
    return out;
}

namespace {
int write_text_file(const std::string& path, const std::string& text) {
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return platform::files::write_file_atomic(path, bytes);
}
}  // namespace

int write_screen_dump(const Surface& surface, const std::string& dir, const std::string& name) {
    std::string base = dir.empty() ? name : dir + "/" + name;
    int err = write_text_file(base + ".txt", dump_text(surface));
    // Skipped when the text failed, so the first error is the one returned.
    if (err == 0) err = write_text_file(base + ".attr", dump_attributes(surface));
    return err;
}

int write_bell_count(unsigned long bells, const std::string& dir, const std::string& name) {
    return write_text_file((dir.empty() ? name : dir + "/" + name) + ".bells", std::to_string(bells) + "\n");
}

}  // namespace platform::term
