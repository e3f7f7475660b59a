#pragma once
// The compiled description file (".kpe"): the built Description with every
// current value, so that a large description is not compiled again at each
// start and "save editor" keeps the values the user set.
//
// Our own format, little-endian: the magic "KOLMKPE" and a format version,
// the files the description was compiled from (path, modification time in
// nanoseconds and size of each), the arena use, then every table in turn;
// records refer to one another by their index in a table, and an FNV-1a
// checksum of everything before it closes the file. Loading checks every
// count, index, kind and text, then check_description(): a file that fails
// anything is treated as absent and the source is compiled again.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "patchedit/lang/compiler.h"
#include "patchedit/lang/description.h"

namespace patchedit::lang {

inline constexpr std::uint16_t COMPILED_VERSION = 1;

// Where the compiled form of a description lives: beside the source (its
// extension replaced by ".kpe") when that directory is writable, otherwise
// under cache_dir ("$XDG_CACHE_HOME/kolm"), named after the source's path.
std::string compiled_path(const std::string& description_name, const std::string& cache_dir);

std::vector<std::uint8_t> encode_compiled(const Description& d, const std::vector<SourceFile>& sources);

struct DecodedCompiled {
    bool ok = false;
    std::string fault;  // why it was refused
    std::vector<SourceFile> sources;
};

// Replaces d (keeping its arena size) with the description in bytes. The
// checksum can be skipped (for the fuzz target, which must reach the parser).
DecodedCompiled decode_compiled(std::span<const std::uint8_t> bytes, Description& d, bool verify_checksum = true);

// Whether every source still has the modification time and size recorded.
// A description whose own source is gone counts as fresh (the compiled file
// is all there is); a missing included file does not.
bool sources_fresh(const std::vector<SourceFile>& sources);

// Writes the compiled file atomically; 0 or an errno value.
int save_compiled(const std::string& path, const Description& d, const std::vector<SourceFile>& sources);

}  // namespace patchedit::lang
