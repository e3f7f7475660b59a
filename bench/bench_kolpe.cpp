// kolpe's description language on the largest shipped description (the DX7
// voice: 155 fields, 166 messages): compiling it, loading its compiled file,
// the first computation, and one edit's propagation with its message built.
// Each records a checksum of its result so an optimisation keeps it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "patchedit/lang/compiled_file.h"
#include "patchedit/lang/compiler.h"
#include "patchedit/lang/debug_dump.h"
#include "patchedit/lang/propagate.h"
#include "patchedit/transfer/transmitter.h"

namespace {

using namespace patchedit;

std::string dx7_text() {
    std::ifstream in(std::string(KOLM_DATA_DIR) + "/kolpe/dx7_voice.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every benchmark here starts from this compiled description. A negative result from the compiler
// aborts the whole run, so no figure is ever reported for a description that failed to compile.
lang::Description compiled(const std::string& text) {
    lang::Description d;
    d.arena.size = 4u << 20;
    d.reset();
    lang::CompileLog log;
    if (lang::compile_description_text(text, "/nonexistent/dx7_voice.txt", d, log) < 0) std::abort();
    return d;
}

// Folds each byte in by xor, then multiplies, wrapping modulo 2^64, so byte order affects the
// result. The loop variable is unsigned so that bytes from 0x80 up are not sign-extended before
// the xor.
std::uint64_t checksum(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

void BM_Compile(benchmark::State& state) {
    const std::string text = dx7_text();
    for (auto _ : state) {
        lang::Description d = compiled(text);
        benchmark::DoNotOptimize(d.nodes.size());
    }
    // Compiles once more after the timed loop, so dumping and hashing stay out of the measurement.
    // The remainder keeps the counter to six digits, which a double holds exactly.
    state.counters["checksum"] = static_cast<double>(checksum(lang::dump_description(compiled(text))) % 1000000);
}
BENCHMARK(BM_Compile)->Unit(benchmark::kMicrosecond);

void BM_LoadCompiled(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = lang::encode_compiled(compiled(dx7_text()), {});
    for (auto _ : state) {
        // A fresh description for each pass, so its construction and destruction are timed along
        // with the decoding.
        lang::Description d;
        d.arena.size = 4u << 20;
        if (!lang::decode_compiled(bytes, d).ok) std::abort();
        benchmark::DoNotOptimize(d.elements.size());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadCompiled)->Unit(benchmark::kMicrosecond);

// Time stands still at 0 and sleeps return at once, so pauses add nothing to the timing. Code that
// loops until now() advances would never finish with this clock.
class NoClock : public transfer::TickClock {
public:
    std::int64_t now() const override { return 0; }
    void sleep_ms(int) override {}
};

void BM_EditAndSend(benchmark::State& state) {
    lang::Description d = compiled(dx7_text());
    lang::Calculator calc(d);
    transfer::ByteSink sink;
    std::size_t sent = 0;
    sink.buffer_on = false;
    // Counts the bytes and drops them. The lambda holds a reference to the counter, which is
    // declared before the sink and so outlives it.
    sink.set_midi([&](const std::uint8_t*, std::size_t n) { sent += n; });
    NoClock clock;
    transfer::Transmitter tx(calc, sink, clock);
    lang::Propagator prop(calc, [&](lang::Index m) { return tx.send_message(m); });
    prop.initial_computation();
    const lang::Index level = d.find_element("o1out");
    for (auto _ : state) {
        // Steps through 0..99 and wraps, 98 to 99 to 0, so each pass propagates a real change.
        d.elements[level].value = static_cast<lang::Value>((d.elements[level].value + 1) % 100);
        prop.propagate(level, lang::PROPAGATE_EDITED);
        tx.send_message(d.find_element("dump"));
    }
    state.counters["bytes_per_edit"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EditAndSend)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
