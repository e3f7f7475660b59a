#pragma once
// The whole listing fmlist writes for the records a CMF file held.

#include <string>
#include <string_view>

#include "shared/fm/bank_instrument.h"

namespace tools::fmconv {

enum class ListingForm { text, initialiser };

// The first `records` records of bank (0..131) as fmlist writes them. Melodic
// programs the file did not hold get zero lines; in the initialiser form those
// are zero rows, so the listing stays valid initialiser text.
std::string list_bank(std::string_view cmf_name, const shared::fm::FmBank& bank, int records, ListingForm form);

}  // namespace tools::fmconv
