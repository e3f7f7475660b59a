/*
 * Fills a Description from its compiled file or by compiling its source, and reports which way it
 * went. The compiled file is tried first unless compilation is forced; if it does not serve, the
 * description is reset, compiled and saved again. The result also carries the recorded source
 * files, which callers use to save the compiled file later.
 */
#include "patchedit/frame/bring_in.h"

#include <filesystem>

#include "patchedit/lang/compiled_file.h"
#include "platform/files/file_stamp.h"
#include "platform/files/whole_file.h"

namespace patchedit::frame {

using namespace patchedit::lang;

namespace {
void say(CompileLog& log, const char* text) {
    log.out += text;
    if (log.trace) *log.trace += text;
}
}  // namespace

BringInResult bring_in_description(const std::string& name, bool force_compile, const std::string& cache_dir,
                                   Description& d, CompileLog& log) {
    BringInResult r;
    const std::string source = description_path(name);
    r.compiled_path = compiled_path(name, cache_dir);
    const bool source_exists = platform::files::file_stamp(source).has_value();
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(source, ec).lexically_normal().string();
    // Forcing counts only when there is a source; without one the compiled file is still tried.
    if (!force_compile || !source_exists) {
        std::vector<std::uint8_t> bytes;
        if (platform::files::read_file(r.compiled_path, bytes) == 0) {
            DecodedCompiled dc = decode_compiled(bytes, d);
            // The first recorded source must be this very description, so a compiled file made
            // from a like-named one elsewhere is not taken.
            const bool same_source = dc.ok && !dc.sources.empty() && dc.sources[0].path == absolute;
            // Without the source there is nothing to be fresh against, so the age check is left
            // out.
            if (dc.ok && same_source && (!source_exists || sources_fresh(dc.sources))) {
                say(log, "using compiled file...\n");
                r.outcome = BringIn::loaded;
                r.sources = std::move(dc.sources);
                return r;
            }
            if (!source_exists) {
                r.outcome = BringIn::compiled_failed;
                return r;
            }
        }
    }
    say(log, "compilation needed, please wait a moment...\n");
    // decode_compiled was given d as well, so anything it left there is cleared before compiling.
    if (!d.reset()) {
        r.outcome = BringIn::memory_problem;
        return r;
    }
    log.files.clear();
    if (compile_description(name, d, log) < 0) {
        r.outcome = BringIn::source_failed;
        // The files are handed back on failure too, so that startup can keep the debug file from
        // overwriting them.
        r.sources = log.files;
        return r;
    }
    r.sources = log.files;
    if (save_compiled(r.compiled_path, d, r.sources) != 0) {
        r.outcome = BringIn::save_failed;
        return r;
    }
    r.outcome = BringIn::compiled;
    return r;
}

const char* bring_in_failure_text(BringIn outcome) {
    switch (outcome) {
    case BringIn::memory_problem: return "Memory problem!\n";
    case BringIn::source_failed: return "Unable to load original file!\n";
    case BringIn::save_failed: return "Unable to build compiled file!\n";
    case BringIn::compiled_failed: return "Unable to load compiled file!\n";
    default: return "";
    }
}

}  // namespace patchedit::frame
