#pragma once
// Bringing in a description: its compiled file when that is sound and as new
// as every file it was compiled from, otherwise a fresh compilation that is
// then saved as the compiled file.

#include <string>

#include "patchedit/lang/compiler.h"
#include "patchedit/lang/description.h"

namespace patchedit::frame {

enum class BringIn { loaded, compiled, memory_problem, source_failed, save_failed, compiled_failed };

struct BringInResult {
    BringIn outcome = BringIn::compiled_failed;
    std::string compiled_path;
    std::vector<lang::SourceFile> sources;  // as recorded: the description and its includes
    bool ok() const { return outcome == BringIn::loaded || outcome == BringIn::compiled; }
};

// Messages ("using compiled file...", compile errors, failures) go to log.out
// and, when tracing, log.trace.
BringInResult bring_in_description(const std::string& name, bool force_compile, const std::string& cache_dir,
                                   lang::Description& d, lang::CompileLog& log);

// The start-up line for an outcome that ends the program ("Memory problem!\n").
const char* bring_in_failure_text(BringIn outcome);

}  // namespace patchedit::frame
