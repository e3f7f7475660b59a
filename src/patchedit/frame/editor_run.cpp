/*
 * Connects the editor to the terminal, the MIDI device and the transfer code, and runs its key
 * loop until handle_key returns false. Incoming bytes from the device and the terminal meet in one
 * ring, which the editor empties when idle; outgoing messages pass through the sink to the device.
 * The hooks share local state here by reference, so these locals must live as long as the editor
 * and the session use them.
 */
#include "patchedit/frame/editor_run.h"

#include <memory>
#include <optional>

#include "patchedit/editor/editor.h"
#include "patchedit/frame/bring_in.h"
#include "patchedit/lang/compiled_file.h"
#include "patchedit/lang/propagate.h"
#include "patchedit/transfer/patch_io.h"
#include "platform/midi/midi_device.h"
#include "platform/term/term_session.h"
#include "shared/config/config_image.h"
#include "shared/screen/screen.h"

namespace patchedit::frame {

using namespace patchedit::lang;

namespace {

// Gives the element named `name` of kind `kind` the text; false when the
// text does not fit (it is refused, never cut).
bool set_named_text(Description& d, const char* name, Kind kind, const std::string& text, bool& found) {
    const Index e = d.find_element(name);
    found = e != NONE && d.elements[e].kind == kind;
    // A description without such an element is no error: the text is dropped and found tells the
    // caller.
    if (!found) return true;
    std::string& t = d.elements[e].text;
    // The length of the present text is the limit. A text that fits is then padded with spaces:
    // "a.syx" with a display_len of 12 gets seven.
    if (text.size() > t.size()) return false;
    t = text;
    t.resize(static_cast<std::size_t>(d.elements[e].display_len), ' ');
    return true;
}

}  // namespace

int run_editor(EditorRunContext& c) {
    const Options& o = c.options;
    Description& d = c.d;
    bool found = false;
    // Both names are applied before the terminal is opened, so a refusal is printed on the
    // ordinary output.
    if (!o.save_file.empty() && !set_named_text(d, "@save", Kind::save, o.save_file, found)) {
        std::fprintf(c.out, "kolpe: the file name %s does not fit @save\n", o.save_file.c_str());
        return 1;
    }
    bool load_found = false;
    if (!o.load_file.empty() && !set_named_text(d, "@load", Kind::load, o.load_file, load_found)) {
        std::fprintf(c.out, "kolpe: the file name %s does not fit @load\n", o.load_file.c_str());
        return 1;
    }

    shared::screen::Screen screen;
    std::string error;
    auto term = platform::term::TermSession::open(&screen, c.env, platform::term::SessionOptions{}, error);
    if (!term) {
        std::fprintf(c.out, "kolpe: %s\n", error.c_str());
        return 1;
    }
    const shared::config::ConfigBlock config = shared::config::config_load();

    // Declared before the device so that it is destroyed after it, since the device's input writes
    // into it.
    transfer::ReceiveRing ring;
    std::unique_ptr<platform::midi::MidiDevice> midi;
    std::string midi_error;
    if (!o.no_card) {
        midi = platform::midi::open_midi_device(platform::midi::midi_spec_from_environment(c.env), midi_error);
        // A MIDI failure does not end the run; its text is kept and printed after the terminal is
        // closed.
        if (midi && !midi->start_input(ring)) midi_error = midi->take_failure();
    }
    transfer::ByteSink sink;
    sink.set_midi([&](const std::uint8_t* b, std::size_t n) {
        if (midi) midi->write(b, n);
    });
    transfer::SteadyTickClock clock;
    Calculator calc(d);
    calc.set_trace(c.trace, false);
    transfer::PatchIo io(calc, sink, ring, clock);
    Propagator prop(calc, [&](Index m) { return io.send_message(m); });
    term->set_midi_hook([&](std::span<const std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) ring.on_midi_byte(b);
    });
    // A request's wait is not idle: a key script's @idle and @snap hold
    // until the answer is in.
    bool waiting = false;
    term->set_idle_hook([&] { return !waiting; });

    std::vector<SourceFile> sources = c.sources;
    std::string compiled = c.compiled_path;
    editor::EditorHooks hooks;
    // The hooks are needed to build the editor, yet next_key must call the editor's idle. The
    // empty function stands in until ed exists, and the reference capture makes the hook see the
    // later assignment.
    std::function<void()> ed_idle = [] {};
    auto& keyboard = term->keyboard();
    // A key read while a request waits (to see Esc) is kept for the editor.
    std::optional<shared::screen::KeyCode> pending;
    hooks.next_key = [&] {
        ed_idle();
        if (pending) {
            const auto k = *pending;
            pending.reset();
            return k;
        }
        return keyboard.wait_key();
    };
    // Asked during a request's wait, it reports only Esc. Another key is held in pending, and
    // next_key returns it before reading a new one, so typing ahead is not lost.
    hooks.poll_key = [&] {
        waiting = true;
        term->present();  // the wait's message shows (frame-limited)
        if (!pending && keyboard.key_available()) pending = keyboard.poll_key();
        if (pending && *pending == shared::screen::key::ESC) {
            pending.reset();
            waiting = false;
            return shared::screen::key::ESC;
        }
        return shared::screen::NO_KEY;
    };
    // Thru bytes go straight to the device, not through the sink, but still obey its midi_on
    // switch.
    hooks.thru = [&](const std::uint8_t* b, std::size_t n) {
        if (midi && sink.midi_on) midi->write(b, n);
    };
    hooks.save_compiled = [&] { return !compiled.empty() && save_compiled(compiled, d, sources) == 0; };
    hooks.load_editor = [&](const std::string& name) -> std::string {
        CompileLog log;
        log.trace = c.trace;
        // The new description is built in the same object, because the calculator, propagator,
        // transfer code and editor were all set up on it.
        BringInResult r = bring_in_description(name, false, c.env.cache_dir, d, log);
        if (!r.ok()) {
            // Mended: a failed load leaves an empty editor, never a half-built
            // one, and no compiled file for Alt+S to overwrite with it.
            d.reset();
            compiled.clear();
            sources.clear();
            std::string text = bring_in_failure_text(r.outcome);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            return text;
        }
        compiled = r.compiled_path;
        sources = r.sources;
        // An error left from the previous description must not be taken for one of the new one.
        calc.first_error().clear();
        prop.initial_computation();
        return "editor loaded...";
    };
    editor::Editor ed(d, calc, prop, io, screen, config, hooks);
    ed_idle = [&] { ed.idle(); };
    // While the keyboard waits, this keeps thru running and the screen up to date.
    keyboard.set_wait_hook([&] {
        ed.idle();
        ed.draw();
        term->present();
    });
    if (load_found) {
        const Index l = d.find_element("@load");
        // Values are propagated only after a complete load, and before the editor enters its first
        // page.
        if (io.load_file(l) == transfer::TRANSFER_DONE) prop.propagate(l, PROPAGATE_COMMAND);
    }
    ed.start();
    if (!midi_error.empty()) {
        // shown once; the editor carries on without MIDI
    }
    for (;;) {
        ed.idle();
        ed.draw();
        term->present(true);
        // Cleared only after the new state is on the screen, so a script held by a request goes on
        // with the answer visible.
        waiting = false;
        if (!ed.handle_key(hooks.next_key())) break;
    }
    // The terminal is given back first, so that the closing lines reach the ordinary output.
    term->close();
    if (midi) midi->stop_input();
    std::fprintf(c.out, "kolpe 1.0, the sysex patch editor of KOLM\n");
    if (!midi_error.empty()) std::fprintf(c.out, "kolpe: MIDI: %s\n", midi_error.c_str());
    return 0;
}

}  // namespace patchedit::frame
