#pragma once
// Parsing an item text (one parameter token) into expression nodes.

#include <string_view>

#include "patchedit/lang/description.h"

namespace patchedit::lang {

enum class ItemError {
    none, no_memory, unknown_variable, unknown_type, parentheses, bad_number,
    char_quote, string_quote, syntax,
};

// The compile-error text for an item error in parameter `param` (from 1).
std::string item_error_text(ItemError e, int param);

// Deepest nesting of operator calls accepted: far beyond any real
// description, low enough that evaluation never runs out of stack.
inline constexpr int ITEM_MAX_DEPTH = 200;

struct ParsedItems {
    ItemError error = ItemError::none;
    std::vector<Index> items;  // node indexes, in text order
};

// Parses text; nodes are added to d.nodes and charged to its arena.
ParsedItems parse_items(Description& d, std::string_view text);

// Collects the reference nodes of an item list, descending into calls.
void collect_references(const Description& d, const std::vector<Index>& items, std::vector<Index>& out);

}  // namespace patchedit::lang
