// The description compiler on arbitrary text: no crash, no hang, and every
// description it accepts is sound, computes, sends its messages, and survives
// its compiled file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "patchedit/lang/check.h"
#include "patchedit/lang/compiled_file.h"
#include "patchedit/lang/compiler.h"
#include "patchedit/lang/debug_dump.h"
#include "patchedit/lang/propagate.h"
#include "patchedit/transfer/transmitter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace patchedit::lang;
    Description d;
    d.arena.size = 256u << 10;
    if (!d.reset()) std::abort();
    CompileLog log;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int status = compile_description_text(text, "/nonexistent/fuzz.txt", d, log);
    if (d.arena.used > d.arena.size) std::abort();
    if (status < 0) {
        if (log.out.empty()) std::abort();  // a failure always says why
        return 0;
    }
    if (std::string f = check_description(d); !f.empty()) {
        std::fprintf(stderr, "unsound description: %s\n", f.c_str());
        std::abort();
    }
    Calculator calc(d);
    Propagator prop(calc, [](Index) { return 1; });
    prop.initial_computation();
    for (std::size_t i = 0; i < d.elements.size(); ++i) prop.propagate(static_cast<Index>(i), PROPAGATE_COMMAND);
    // Every message through the transmitter, into the OUT buffer only.
    struct NoClock : patchedit::transfer::TickClock {
        std::int64_t now() const override { return 0; }
        void sleep_ms(int) override {}
    } clock;
    patchedit::transfer::ByteSink sink;
    sink.midi_on = false;
    patchedit::transfer::Transmitter tx(calc, sink, clock);
    for (std::size_t i = 0; i < d.elements.size(); ++i)
        if (kind_is_message(d.elements[i].kind)) tx.send_message(static_cast<Index>(i));
    if (sink.out_buffer().size() > patchedit::transfer::OUT_BUFFER_BYTES) std::abort();
    const std::string dump = dump_description(d);
    Description back;
    back.arena.size = d.arena.size;
    if (!decode_compiled(encode_compiled(d, log.files), back).ok) std::abort();
    if (dump_description(back) != dump) std::abort();
    return 0;
}
