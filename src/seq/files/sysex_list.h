#pragma once
// The song's sysex list: the text of SLOT_SYSEX_LIST, one file path a line,
// each ended by a line feed; the slot's `beats` counts the items.
//
// Every edit rewrites the slot's text through set_slot_text, so the item
// count and the text's size limit are kept in one place; an edit that would
// pass 1000 items or the text limit changes nothing and says so.

#include <string>
#include <string_view>
#include <vector>

#include "seq/song/song.h"

namespace seq::files {

inline constexpr int SYSEX_LIST_MAX_ITEMS = 1000;

std::vector<std::string> sysex_items(const song::Song& song);
int sysex_count(const song::Song& song);
// Item i, "" when there is none.
std::string sysex_item(const song::Song& song, int i);

// Inserts before item i (i may be the count: appended). False, list
// unchanged, at 1000 items, when the text would pass its limit or the pool
// has no room, or for a path holding a line feed.
bool insert_sysex_item(song::Song& song, int i, std::string_view path);
bool remove_sysex_item(song::Song& song, int i);
bool replace_sysex_item(song::Song& song, int i, std::string_view path);

// The item without its directory: what follows its last backslash or slash.
std::string shortened_item(std::string_view item);

}  // namespace seq::files
