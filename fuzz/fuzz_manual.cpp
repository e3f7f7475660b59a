// kolhelp's manual on arbitrary bytes: decoding, the lines and the table of
// contents never crash, and what they give stays within its limits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/manual/manual_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tools::manual;
    const ManualText m(decode_manual({reinterpret_cast<const char*>(data), size}));
    const auto& c = m.contents();
    if (c.empty() || c.size() > static_cast<std::size_t>(MAX_ENTRIES) || c[0].title != "TOP") std::abort();
    for (const ContentsEntry& e : c)
        if (e.title.size() > static_cast<std::size_t>(MAX_TITLE) || e.line < -1 || e.line >= m.line_count())
            std::abort();
    std::size_t total = 0;
    for (long n = 0; n < m.line_count(); ++n) total += m.line(n).size();
    if (total > m.text().size()) std::abort();
    m.find("a", -1);
    return 0;
}
