// The instrument text reader on arbitrary bytes: no crash, no read out of
// bounds, and a table that reads back the same once it has been listed.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/fmconv/bank_listing.h"
#include "tools/fmconv/instrument_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tools::fmconv;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TextBank table = read_instrument_text(text);
    if (table.instruments < 0 || static_cast<std::size_t>(table.instruments) > size) std::abort();
    // Whatever was read lists and reads back to the same records, wherever the
    // bits the listing shows are all the record holds.
    const std::string listing = list_bank("fuzz.cmf", table.bank, shared::fm::FM_BANK_SIZE, ListingForm::text);
    const TextBank again = read_instrument_text(listing);
    if (again.instruments != shared::fm::FM_BANK_SIZE) std::abort();
    for (int n = 0; n < shared::fm::FM_BANK_SIZE; ++n) {
        shared::fm::FmInstrument shown = table.bank[n];
        shown.bytes[8] &= 3;
        shown.bytes[9] &= 3;
        shown.bytes[10] &= 15;
        shown.bytes[11] &= 1;
        // Bytes 64..255 of Tr list as negative numbers and pack back to the same byte.
        if (!(again.bank[n] == shown)) std::abort();
    }
    return 0;
}
