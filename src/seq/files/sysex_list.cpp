/*
 * Treats the text of one song slot as a list of paths. Each edit splits the text into items,
 * checks the index, changes the vector and joins it back through store, so an index holds only
 * until the next insert or removal. A refused edit returns before the slot is written.
 */
#include "seq/files/sysex_list.h"

#include "seq/files/text_slot.h"

namespace seq::files {
namespace {

bool store(song::Song& song, const std::vector<std::string>& items) {
    if (static_cast<int>(items.size()) > SYSEX_LIST_MAX_ITEMS) return false;
    std::string text;
    for (const std::string& item : items) text += item + "\n";
    return set_slot_text(song, song::SLOT_SYSEX_LIST, text);
}

// A line feed would split the path into two items, and a NUL would make set_slot_text cut the list
// there, losing the items after it.
bool valid_path(std::string_view path) {
    return path.find('\n') == std::string_view::npos && path.find('\0') == std::string_view::npos;
}

}  // namespace

std::vector<std::string> sysex_items(const song::Song& song) {
    std::vector<std::string> items;
    std::string_view text = slot_text(song, song::SLOT_SYSEX_LIST);
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        // Without a line feed substr takes all that is left, so "a\nb" and "a\nb\n" both give two
        // items; an empty line in between counts as an empty item and keeps its index.
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        items.emplace_back(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return items;
}

int sysex_count(const song::Song& song) { return static_cast<int>(sysex_items(song).size()); }

std::string sysex_item(const song::Song& song, int i) {
    const auto items = sysex_items(song);
    return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(i)] : std::string();
}

bool insert_sysex_item(song::Song& song, int i, std::string_view path) {
    auto items = sysex_items(song);
    if (!valid_path(path) || i < 0 || i > static_cast<int>(items.size())) return false;
    items.insert(items.begin() + i, std::string(path));
    return store(song, items);
}

bool remove_sysex_item(song::Song& song, int i) {
    auto items = sysex_items(song);
    if (i < 0 || i >= static_cast<int>(items.size())) return false;
    items.erase(items.begin() + i);
    return store(song, items);
}

bool replace_sysex_item(song::Song& song, int i, std::string_view path) {
    auto items = sysex_items(song);
    if (!valid_path(path) || i < 0 || i >= static_cast<int>(items.size())) return false;
    items[static_cast<std::size_t>(i)] = std::string(path);
    return store(song, items);
}

std::string shortened_item(std::string_view item) {
    // With no separator the whole item comes back; one that ends in a separator gives an empty
    // string.
    const std::size_t cut = item.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? item : item.substr(cut + 1));
}

}  // namespace seq::files
