#pragma once
// The editor's part of kolpe's run: the terminal, the MIDI device and the
// clock brought up, the -s and -l options applied, the editor's key loop,
// and everything given back at the end.

#include <cstdio>
#include <string>
#include <vector>

#include "patchedit/frame/command_line.h"
#include "patchedit/lang/compiler.h"
#include "patchedit/lang/description.h"
#include "platform/env/environment.h"

namespace patchedit::frame {

struct EditorRunContext {
    const Options& options;
    const platform::env::Environment& env;
    lang::Description& d;
    std::string compiled_path;
    std::vector<lang::SourceFile> sources;
    std::string* trace = nullptr;  // the debug file's text at level 2
    std::FILE* out = nullptr;
};

// Runs the editor; the exit status.
int run_editor(EditorRunContext& c);

}  // namespace patchedit::frame
