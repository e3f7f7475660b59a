#pragma once
// The keys of a settings file (.CFG) and how each one's values become the
// stored form of its field in the configuration block.
//
// The table lists every key with the size of its field; a key's offset is the
// sum of the sizes before it, so the table's order is the block's layout.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/config/config_block.h"

namespace tools::config {

struct CfgKey {
    std::string_view name;
    std::size_t size;
};

// The 60 keys in block order.
std::span<const CfgKey> cfg_keys();

// Offset of the key's field in the block, or nullopt-like npos for an unknown key.
inline constexpr std::size_t NO_KEY = static_cast<std::size_t>(-1);
std::size_t cfg_key_offset(std::string_view name);

// Macro number of "MACRO0".."MACRO9", or -1.
int cfg_macro_number(std::string_view name);

// The outcome of applying one line's values.
struct CfgApply {
    bool ok = false;
    bool colour = false;      // a colour key: attribute holds the stored byte
    unsigned attribute = 0;
};

// Stores the values of key into block at the key's field, each as it is read
// (a later bad value still leaves the earlier ones stored, and fails).
CfgApply cfg_apply(std::string_view key, std::span<const std::string> values,
                   shared::config::ConfigBlock& block);

// "A token is a number when it begins with one": an optional sign and a
// digit; what follows the digits is ignored. Hexadecimal when hex is set.
bool cfg_number(std::string_view token, long& value, bool hex = false);

}  // namespace tools::config
