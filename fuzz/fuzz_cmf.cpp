// The CMF reader on arbitrary bytes: no crash, no read out of bounds, and a
// result that agrees with the bank it leaves.
#include <cstdint>
#include <cstdlib>

#include "shared/fm/bank_cmf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace shared::fm;
    FmBank bank{};
    for (auto& r : bank) r.bytes.fill(0xA5);
    const FmBank before = bank;
    CmfResult r = cmf_parse({data, size}, bank);
    if (r.records < 0 || r.records > FM_BANK_SIZE) std::abort();
    // Records past those read keep their contents; a bad header reads none.
    for (int i = r.records; i < FM_BANK_SIZE; ++i)
        if (!(bank[i] == before[i])) std::abort();
    if ((r.error == CmfError::not_cmf) && r.records != 0) std::abort();
    if (!r.ok() && r.detail.empty()) std::abort();
    return 0;
}
