// koldump: prints a song file or MIDI file as text or JSON, or converts it.
//
// The file goes through the same loader and writer the sequencer uses, so
// what koldump shows is what kol would hold in memory.
#include <cctype>
#include <cerrno>
#include <csignal>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env/environment.h"
#include "seq/files/song_loader.h"
#include "seq/song/song.h"
#include "shared/config/config_defaults.h"
#include "shared/config/gnu_options.h"
#include "tools/dump/song_json.h"
#include "tools/dump/song_text.h"

namespace {

using namespace seq::song;
using seq::files::LoadResult;

const char* USAGE =
    "usage: koldump [--json] FILE\n"
    "       koldump --save OUT [--format0] FILE\n"
    "\n"
    "Loads FILE (a song file or a Standard MIDI File) as kol does and prints it.\n"
    "  --json        one JSON object: format, version, tempo, beats_per_measure,\n"
    "                unzoom, save_format, jokers, macros, notes, sysex, and the\n"
    "                tracks with every saved setting and their cell lists\n"
    "  --save OUT    write the song to OUT: a MIDI file of format 1 when OUT ends\n"
    "                in .mid, otherwise a song file\n"
    "  --format0     with --save to a .mid file: MIDI file format 0\n"
    "  -h, --help    this text\n"
    "  --version     the name and version\n"
    "A file that cannot be loaded prints the loader's message on standard error\n"
    "and ends with exit status 1; bad arguments end with 2.\n";

// Accepts .mid and .midi in either case, so SONG.MID counts. The result decides the file type that
// --save writes.
bool ends_with_mid(const std::string& path) {
    for (const char* ext : {".mid", ".midi"}) {
        std::size_t n = std::strlen(ext);
        // Without this test the unsigned path.size() - n would wrap for a path shorter than the
        // extension.
        if (path.size() < n) continue;
        bool same = true;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i]) same = false;
        if (same) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // A write beyond the file-size limit fails (EFBIG) and is said.
    std::signal(SIGXFSZ, SIG_IGN);
    if (shared::config::answer_gnu_options(argc, argv, "koldump", USAGE)) return 0;
    bool json = false, format0 = false;
    std::string save, file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--format0") {
            format0 = true;
        } else if (a == "--save") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "koldump: --save needs the name of the file to write\n%s", USAGE);
                return 2;
            }
            save = argv[++i];
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "koldump: unknown option %s\n%s", a.c_str(), USAGE);
            return 2;
        } else if (file.empty()) {
            file = a;
        } else {
            std::fprintf(stderr, "koldump: one FILE at a time (%s, then %s)\n%s", file.c_str(), a.c_str(), USAGE);
            return 2;
        }
    }
    if (file.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }

    // A pool as large as kol's takes longer to set up than most files take
    // to read, so a small file is first read into a pool sized after it. A
    // load that succeeds there reads the same in any larger pool (room only
    // ever decides between success and a loading error); one that fails is
    // read again in the full pool, so the result is always kol's.
    const std::string music = platform::env::read_environment().music_dir.value_or("");
    std::unique_ptr<Song> song;
    shared::config::ConfigBlock config;
    LoadResult r;
    std::error_code size_error;
    std::uintmax_t size = std::filesystem::file_size(file, size_error);
    std::uint64_t small = POOL_RESERVED_BYTES + (64 + (size_error ? 0 : size / 64)) * POOL_BYTES_PER_BLOCK;
    for (std::uint64_t pool : {std::min<std::uint64_t>(small, DEFAULT_FREE_BYTES), std::uint64_t(DEFAULT_FREE_BYTES)}) {
        song = std::make_unique<Song>();
        if (!song->pool.pool_create(pool) || !song->init_slots()) {
            std::fputs("koldump: Not enough memory left...\n", stderr);
            return 1;
        }
        config = shared::config::shipped_config();
        r = seq::files::load_song(music, file, false, *song, config);
        if (r.status != seq::files::LoadStatus::loading_error || pool == DEFAULT_FREE_BYTES) break;
    }
    if (!r.ok()) {
        std::fprintf(stderr, "koldump: %s: %s\n", file.c_str(), seq::files::load_failure_text(r).c_str());
        return 1;
    }
    if (!save.empty()) {
        std::uint8_t type = ends_with_mid(save) ? (format0 ? SAVE_SMF0 : SAVE_SMF1) : SAVE_NATIVE;
        if (!seq::files::save_song(save, type, *song, config, false)) {
            std::fprintf(stderr, "koldump: %s\n", seq::files::saving_error_text(save, errno).c_str());
            return 1;
        }
        return 0;
    }
    auto write = [](std::string_view piece) { return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size(); };
    bool written = json ? write(tools::dump::to_json(*song, config, r))
                        : tools::dump::write_text(*song, config, r, r.path, write);
    if (!written || std::fflush(stdout) != 0) {
        std::fputs("koldump: cannot write the output\n", stderr);
        return 1;
    }
    return 0;
}
