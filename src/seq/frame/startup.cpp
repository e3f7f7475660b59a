#include "seq/frame/startup.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "platform/files/disk_error.h"
#include "seq/frame/machine.h"
#include "seq/song/pool.h"
#include "seq/ui/notes_text.h"
#include "shared/config/banner.h"
#include "shared/config/config_image.h"

namespace seq::frame {
namespace {

namespace fs = std::filesystem;
using shared::config::AUTO_PASSED;
using shared::config::AUTO_QUIT;
using shared::config::AUTO_START;
using shared::config::AUTO_SYSEX;

void print(std::FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

std::uint32_t time_of_day_seed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

// A directory from the environment, taken from the start directory when
// relative, since the program changes directory while it runs.
std::string absolute_from(const std::string& start_dir, const std::string& path) {
    const fs::path p(path);
    if (p.is_absolute()) return path;
    return (fs::path(start_dir) / p).lexically_normal().string();
}

// Test hook: the settings in use, written raw as the executable stores them.
// A test that reads a dump never written must learn why.
void dump_config(const shared::config::ConfigBlock& config, const std::string& path, std::FILE* err) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(config.bytes().data()),
            static_cast<std::streamsize>(config.bytes().size()));
    f.close();
    if (!f) print(err, "kol: KOLMCFGDUMP: cannot write " + path + "\n");
}

StartResult out_of_memory(Startup& s) {
    s.song.pool.pool_destroy();
    print(s.out, "Not enough memory left...\n");
    return StartResult::stopped_failed;
}

}  // namespace

std::string read_current_dir() {
    std::error_code ec;
    const fs::path p = fs::current_path(ec);
    return ec ? std::string() : p.string();
}

std::string help_text() {
    return std::string("HELP:\nkol [-h] [-x] [-i] [-y] [-s] [-q] [file1] [file2]...\n"
                       " -h : display this help\n"
                       " -x : don't use the SB card, just simulate\n"
                       " -i : display info about environment and memory\n"
                       " -y : autosysex\n"
                       " -s : autostart\n"
                       " -q : autoquit\n\n") +
           shared::config::BANNER;
}

std::string information_block(const Startup& s) {
    return "- Music   : " + s.music_dir + "\n" +
           "- Sysex   : " + s.sysex_dir + "\n" +
           "- Help    : " + s.help_file + "\n" +
           "- Free    : " + std::to_string(s.free_bytes) + " bytes\n" +
           "- Stack   : " + std::to_string(s.stack_bytes) + " bytes\n" +
           (s.devices.empty() ? std::string() : "- Devices : " + s.devices + "\n");
}

StartResult start_up(Startup& s, const platform::env::Environment& env, const CurrentDirReader& current_dir) {
    // The options only add to the stored AUTO setting.
    std::uint8_t autos = s.config.AUTO();
    if (s.option_given('y')) autos |= AUTO_SYSEX;
    if (s.option_given('s')) autos |= AUTO_START;
    if (s.option_given('q')) autos |= AUTO_QUIT;
    s.config.set_AUTO(autos);
    if (env.config_dump) dump_config(s.config, *env.config_dump, s.err);

    // Seeded runs repeat exactly.
    s.random.seed(env.seed ? *env.seed : time_of_day_seed());

    // The start directory; the music and sysex directories default to it.
    s.start_dir = current_dir();
    if (s.start_dir.empty()) {
        print(s.out, "Unable to get initial path...\n");
        return StartResult::stopped_failed;
    }
    s.music_dir = s.start_dir;
    s.sysex_dir = s.start_dir;

    // Nothing else is touched: no memory, no terminal. An option kol does not
    // know is said, and the start goes on as if it were not there.
    for (const std::string& o : s.options.unknown()) print(s.err, "kol: unknown option " + o + " (kol -h lists them)\n");
    if (s.option_given('h')) {
        print(s.out, help_text());
        return StartResult::stopped_ok;
    }

    // A number that did not read is said, not silently replaced by the
    // default. Paths are kept whole; relative ones are taken from the start
    // directory.
    for (const std::string& r : env.refused) print(s.err, "kol: " + r + "\n");
    if (env.music_dir) s.music_dir = absolute_from(s.start_dir, *env.music_dir);
    if (env.sysex_dir) s.sysex_dir = absolute_from(s.start_dir, *env.sysex_dir);
    if (env.sysex_dir) s.sysex_home = s.sysex_dir;
    s.fixed_now = env.now;
    if (env.help_file) s.help_file = absolute_from(s.start_dir, *env.help_file);

    // File calls report failures through errno and raise the flag.
    platform::files::disk_error_clear();

    // The pool is sized from a fixed song-memory figure, not from what the
    // system has: the song must behave the same on every machine.
    s.free_bytes = env.pool_bytes ? *env.pool_bytes : seq::song::DEFAULT_FREE_BYTES;
    if (!s.song.pool.pool_create(s.free_bytes)) return out_of_memory(s);
    s.stack_bytes = s.free_bytes -
                    static_cast<std::uint64_t>(s.song.pool.block_count()) * seq::song::POOL_BYTES_PER_BLOCK;

    // The key wait lets the user read the block before the screen comes.
    if (s.option_given('i')) {
        print(s.out, information_block(s));
        if (s.wait_key) s.wait_key();
    }

    // The slots; the song state starts with no jokers and no solo track,
    // and the engine's note tables and the Event view's controller memory
    // start empty when bring-up creates them. The clipboard's one block
    // always fits in a pool that could be created.
    if (!s.song.init_slots()) return out_of_memory(s);
    return StartResult::run;
}

int finish(Startup& s) {
    if (s.option_given('i')) print(s.out, information_block(s));
    s.song.pool.pool_destroy();
    if (s.config.AUTO() & (AUTO_QUIT | AUTO_PASSED)) std::this_thread::sleep_for(std::chrono::seconds(1));
    return s.save_failed ? EXIT_FAILED : EXIT_OK;
}

int run_kol(int argc, const char* const* argv) {
    // A write beyond the file-size limit fails with EFBIG and is reported,
    // instead of SIGXFSZ killing kol with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    Startup s;
    s.options = Options::parse(argc, argv);
    s.env = platform::env::read_environment();
    s.wait_key = [&s] { s.console_keys.wait_key(s.env); };
    switch (start_up(s, s.env)) {
    case StartResult::stopped_ok: return EXIT_OK;
    case StartResult::stopped_failed: return EXIT_FAILED;
    case StartResult::run: break;
    }
    if (!run_machine(s)) {
        s.song.pool.pool_destroy();
        return EXIT_FAILED;
    }
    return finish(s);
}

}  // namespace seq::frame
