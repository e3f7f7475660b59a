#pragma once
// The description compiler: reads a description file (and the files it
// includes) and builds the Description, stopping at the first failing line.
//
// Messages go to `out` (the program prints them on standard output) and,
// with the tokens of every line, to `trace` (the debug file) when given.

#include <string>
#include <string_view>
#include <vector>

#include "patchedit/lang/description.h"
#include "platform/files/file_stamp.h"

namespace patchedit::lang {

// A file read by a compilation, with the version that was read.
struct SourceFile {
    std::string path;
    platform::files::FileStamp stamp;
};

struct CompileLog {
    std::string out;
    std::string* trace = nullptr;
    std::vector<SourceFile> files;  // the description first, then its includes
};

inline constexpr int INCLUDE_MAX_DEPTH = 16;

// The file a description name refers to: quotes removed, ".txt" appended
// when the last path component has no extension.
std::string description_path(std::string name);

// Compiles into d (which the caller has reset). 1 on success, negative on
// failure (the message is in log.out).
int compile_description(const std::string& name, Description& d, CompileLog& log);

// Compiles text held in memory as if it were the file `name` (its includes
// are read from disk relative to it).
int compile_description_text(std::string_view text, const std::string& name, Description& d, CompileLog& log);

}  // namespace patchedit::lang
