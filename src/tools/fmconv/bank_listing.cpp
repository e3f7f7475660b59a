#include "tools/fmconv/bank_listing.h"

#include "tools/fmconv/instrument_text.h"

namespace tools::fmconv {

using shared::fm::FM_PROGRAMS;
using shared::fm::FmInstrument;

std::string list_bank(std::string_view cmf_name, const shared::fm::FmBank& bank, int records, ListingForm form) {
    const bool text = form == ListingForm::text;
    std::string out = text ? text_preamble(cmf_name) : std::string();
    for (int n = 0; n < records; ++n) {
        out += text ? text_line(n, bank[n]) : initialiser_line(n, bank[n]);
        if (n >= 127 && n <= 129) out += text ? text_section_after(n) : "\n";
    }
    // Mended: the old listing put text-form zero lines into the initialiser
    // form too, which no compiler reads; there they are zero rows.
    for (int n = records; n < FM_PROGRAMS; ++n) out += text ? missing_text_line(n) : initialiser_line(n, FmInstrument{});
    return out;
}

}  // namespace tools::fmconv
