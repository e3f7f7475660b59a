/*
 * Runs the program from its arguments to its exit status: it finds the description, brings it in,
 * computes its values and starts the editor. Run keeps the description, the trace and the list of
 * files involved for the whole run. Its exits pass through finish, which writes the debug file if
 * one was asked for and reports the memory figures.
 */
#include "patchedit/frame/startup.h"

#include <filesystem>

#include "platform/files/data_files.h"

#include "patchedit/frame/bring_in.h"
#include "patchedit/frame/command_line.h"
#include "patchedit/frame/editor_run.h"
#include "patchedit/lang/calculator.h"
#include "patchedit/lang/compiled_file.h"
#include "patchedit/lang/debug_dump.h"
#include "patchedit/lang/propagate.h"
#include "platform/files/file_stamp.h"
#include "platform/files/whole_file.h"

namespace patchedit::frame {

using namespace patchedit::lang;

namespace {

// Whether the debug file would overwrite one of the files it describes.
bool debug_file_clashes(const std::string& debug, const std::vector<std::string>& files) {
    // A debug file that does not exist yet cannot clash. The stamps compare the files themselves,
    // so a different spelling of the same path is noticed too.
    auto d = platform::files::file_stamp(debug);
    if (!d) return false;
    for (const std::string& f : files) {
        auto s = platform::files::file_stamp(f);
        if (s && s->same_file(*d)) return true;
    }
    return false;
}

// A bare description name that is not here is looked for among the shipped
// descriptions (share/kolm/kolpe beside the programs): "kolpe dx7_voice".
std::string shipped_description(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A name with a slash is taken as given, and a local description wins over a shipped one. If
    // nothing is found the name comes back unchanged.
    if (name.empty() || name.find('/') != std::string::npos || fs::exists(description_path(name), ec)) return name;
    for (const std::string& dir : platform::files::data_directories()) {
        const fs::path candidate = fs::path(dir) / "kolpe" / description_path(name);
        if (fs::exists(candidate, ec)) return candidate.string();
    }
    return name;
}

class Run {
public:
    Run(const platform::env::Environment& env, std::FILE* out) : env_(env), out_(out) {
        // The arena size is set here, before anything is loaded into the description.
        d_.arena.size = env.arena_bytes.value_or(DEFAULT_ARENA_BYTES);
    }

    // The status is 2 for a bad command line, 1 for a description or editor that could not be
    // brought up, and 0 otherwise.
    int go(const std::vector<std::string>& args) {
        ParsedCommandLine cl = parse_command_line(args);
        if (!cl.error.empty()) {
            std::fprintf(out_, "kolpe: %s\n%s", cl.error.c_str(), USAGE);
            return finish(2);
        }
        Options o = cl.options;
        o.description = shipped_description(o.description);
        if (o.help) {
            std::fputs(USAGE, out_);
            return finish(0);
        }
        if (o.debug_level > 0) {
            debug_file_ = o.debug_file;
            trace_on_ = true;
            trace_ += "---------- LOAD:\n";
        }
        if (!o.description.empty()) {
            const std::string source = description_path(o.description);
            // Only the source and the compiled file are known at this point. Included files become
            // known during compilation, so finish checks again with the full list.
            if (trace_on_ && debug_file_clashes(debug_file_, {source, compiled_path(o.description, env_.cache_dir)}))
                return refuse_debug();
            CompileLog log;
            log.trace = trace_on_ ? &trace_ : nullptr;
            BringInResult r = bring_in_description(o.description, o.force_compile, env_.cache_dir, d_, log);
            // Printed before the outcome is looked at, so compile errors appear on a failed run as
            // well.
            std::fputs(log.out.c_str(), out_);
            // The list is filled before the failure exit because finish relies on it there too.
            described_ = {r.compiled_path};
            compiled_ = r.compiled_path;
            sources_ = r.sources;
            for (const SourceFile& s : r.sources) described_.push_back(s.path);
            if (!r.ok()) {
                std::fputs(bring_in_failure_text(r.outcome), out_);
                if (trace_on_) trace_ += bring_in_failure_text(r.outcome);
                return finish(1);
            }
            Calculator calc(d_);
            calc.set_trace(trace_on_ ? &trace_ : nullptr, o.debug_level == 1 || o.debug_level == 3);
            // No transfer code exists yet, so the first computation gets no function to send
            // messages with.
            Propagator prop(calc, nullptr);
            if (trace_on_) trace_ += "---------- CALCUL:\n";
            const int status = prop.initial_computation();
            if (trace_on_) trace_ += "Calcul result=" + std::to_string(status) + "\n";
        } else if (!d_.reset()) {
            std::fputs("Memory problem!\n", out_);
            return finish(1);
        }
        if (trace_on_) trace_ += dump_description(d_);
        if (o.debug_level == 1) return finish(0);
        // The trace is passed on, so what the editor adds to it is in the debug file when finish
        // writes it.
        EditorRunContext ec{o, env_, d_, compiled_, sources_, trace_on_ ? &trace_ : nullptr, out_};
        return finish(run_editor(ec));
    }

private:
    int refuse_debug() {
        std::fprintf(out_, "Debug file %s is one of the files it describes: refused.\n", debug_file_.c_str());
        // Must be cleared before finish is called; otherwise finish would find the same clash and
        // call back here without end.
        trace_on_ = false;
        return finish(1);
    }

    int finish(int status) {
        if (trace_on_) {
            // A clash found here turns the exit status into 1, whatever status was asked for.
            if (debug_file_clashes(debug_file_, described_)) return refuse_debug();
            const std::vector<std::uint8_t> bytes(trace_.begin(), trace_.end());
            // Failing to write the debug file is reported but leaves the exit status alone.
            if (platform::files::write_file_atomic(debug_file_, bytes) != 0)
                std::fprintf(out_, "Unable to write debug file %s\n", debug_file_.c_str());
        }
        std::fprintf(out_, "Memory available = %lu\n", static_cast<unsigned long>(d_.arena.size));
        std::fprintf(out_, "Memory used      = %lu\n", static_cast<unsigned long>(d_.arena.used));
        return status;
    }

    const platform::env::Environment& env_;
    std::FILE* out_;
    Description d_;
    bool trace_on_ = false;
    std::string debug_file_;
    std::string trace_;
    std::vector<std::string> described_;
    std::string compiled_;
    std::vector<SourceFile> sources_;
};

}  // namespace

// The Run object lives until go returns, which keeps the references handed to the editor valid
// throughout.
int run_kolpe(const std::vector<std::string>& args, const platform::env::Environment& env, std::FILE* out) {
    Run run(env, out);
    return run.go(args);
}

}  // namespace patchedit::frame
