// The compiled-description loader on arbitrary bytes (checksum not
// required, so the fuzzer reaches every record): no crash, no read out of
// bounds, and whatever loads is sound enough to compute and dump.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "patchedit/lang/check.h"
#include "patchedit/lang/compiled_file.h"
#include "patchedit/lang/debug_dump.h"
#include "patchedit/lang/propagate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace patchedit::lang;
    Description d;
    d.arena.size = 1u << 20;
    DecodedCompiled r = decode_compiled(std::span(data, size), d, false);
    if (!r.ok) {
        if (r.fault.empty()) std::abort();
        return 0;
    }
    if (!check_description(d).empty()) std::abort();
    Calculator calc(d);
    Propagator prop(calc, [](Index) { return 1; });
    prop.initial_computation();
    for (std::size_t i = 0; i < d.elements.size() && i < 64; ++i) prop.propagate(static_cast<Index>(i), PROPAGATE_COMMAND);
    (void)dump_description(d);
    return 0;
}
