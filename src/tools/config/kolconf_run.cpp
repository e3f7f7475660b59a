#include "tools/config/kolconf_run.h"

#include <cstring>
#include <optional>
#include <span>

#include "platform/files/whole_file.h"
#include "shared/config/banner.h"
#include "shared/config/config_block.h"
#include "tools/config/cfg_keys.h"
#include "tools/config/cfg_text.h"
#include "shared/fm/bank_default.h"
#include "tools/config/exe_blocks.h"
#include "tools/config/exe_replace.h"
#include "tools/config/macro_explain.h"

namespace tools::config {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Room for the executable: far above any program of the suite.
constexpr std::size_t IMAGE_LIMIT = platform::files::DEFAULT_READ_LIMIT;
constexpr std::size_t FM_SHOWN_BYTES = 30;

constexpr char HOW_TO_COPY[] =
    "kolconf configures a copy of your own, e.g.:\n"
    "  cp \"$(command -v kol)\" ~/bin/kol && kolconf -e~/bin/kol my.cfg\n";

struct Options {
    std::string exe;
    std::string cfg;
    std::string cmf;
    bool no_backup = false;
    bool explain = false;
};

void say(std::FILE* f, const std::string& text) { std::fputs(text.c_str(), f); }

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Reads the executable; prints what the normal mode prints when loud.
std::optional<Bytes> load_exe(const std::string& exe, bool loud, std::FILE* out, std::FILE* err) {
    if (loud) say(out, "Loading " + exe + " .\n");
    Bytes image;
    const int e = platform::files::read_file(exe, image, IMAGE_LIMIT);
    if (e == EFBIG) {
        say(out, "Not enough emmory to load " + exe + " .\n");
        return std::nullopt;
    }
    if (e != 0) {
        say(out, "Unable to open " + exe + " .\n");
        say(err, "kolconf: " + exe + ": " + std::strerror(e) + "\n");
        return std::nullopt;
    }
    if (loud) say(out, std::to_string(image.size()) + " bytes read.\n");
    return image;
}

std::optional<std::string> read_text(const std::string& path) {
    Bytes b;
    if (platform::files::read_file(path, b) != 0) return std::nullopt;
    return text_of(b);
}

void show_fm_head(std::span<const std::uint8_t> block, std::FILE* out) {
    char hex[8];
    for (std::size_t i = 0; i < FM_SHOWN_BYTES && i < block.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%2.2X ", block[i]);
        say(out, hex);
    }
    say(out, "\n");
}

// The settings file into the image's block; false when a line failed or the
// file could not be read (nothing may be written then).
bool apply_cfg(const std::string& cfg, std::span<std::uint8_t> block_bytes, std::FILE* out) {
    const auto text = read_text(cfg);
    if (!text) {
        say(out, "Unable to open config file.\n");
        return false;
    }
    shared::config::ConfigBlock block;
    std::memcpy(block.bytes().data(), block_bytes.data(), shared::config::CONFIG_BLOCK_SIZE);
    for (const std::string& line : cfg_lines(*text)) {
        if (cfg_ignored(line)) continue;
        say(out, "  " + line);
        const CfgLine tokens = cfg_tokens(line);
        const CfgApply r = cfg_apply(tokens.key, tokens.values, block);
        if (!r.ok) {
            say(out, " -> ERROR\n");
            say(out, "Unable to understand this line.\n");
            return false;
        }
        if (r.colour) {
            char colour[24];
            std::snprintf(colour, sizeof colour, " -> COLOR %02X", r.attribute);
            say(out, colour);
        }
        say(out, " -> OK\n");
    }
    std::memcpy(block_bytes.data(), block.bytes().data(), shared::config::CONFIG_BLOCK_SIZE);
    say(out, "Config file OK.\n");
    return true;
}

// The CMF bank into the image's FM block; false when the file was bad (the
// whole records read stay, and the executable is still written).
bool apply_cmf(const std::string& cmf, std::span<std::uint8_t> block, std::FILE* out) {
    say(out, "Reading " + cmf + ".\n");
    show_fm_head(block, out);
    Bytes bytes;
    bool ok = false;
    if (platform::files::read_file(cmf, bytes) != 0) {
        say(out, "Unable to open CMF file.\n");
    } else if (!load_cmf_into_block(bytes, block).ok()) {
        say(out, "Bad CMF file.\n");
    } else {
        say(out, "CMF file OK.\n");
        ok = true;
    }
    show_fm_head(block, out);
    return ok;
}

int explain(const Options& o, std::FILE* out, std::FILE* err) {
    const auto image = load_exe(o.exe, false, out, err);
    if (!image) return 1;
    if (!find_config_block(*image)) {
        say(out, "No CONFIG chunk found !...\n");
        return 1;
    }
    const auto text = read_text(o.cfg);
    if (!text) {
        say(out, "Unable to open config file.\n");
        return 1;
    }
    for (const std::string& line : cfg_lines(*text)) say(out, explain_line(line));
    return 0;
}

bool refuse_to_replace(const Options& o, const KolconfEnv& env, std::FILE* err) {
    if (const auto package = owning_package(o.exe, env.dpkg_info)) {
        say(err, "kolconf: " + o.exe + " belongs to the installed package " + *package +
                     " and is not rewritten.\n" + HOW_TO_COPY);
        return true;
    }
    if (const auto why = replace_refusal(o.exe)) {
        say(err, "kolconf: " + *why + ".\n" + HOW_TO_COPY);
        return true;
    }
    return false;
}

int configure(const Options& o, const KolconfEnv& env, std::FILE* out, std::FILE* err) {
    say(out, std::string("kolconf, ") + shared::config::BANNER);
    say(out, "Memory: " + std::to_string(IMAGE_LIMIT - 20000) + " bytes\n");
    auto image = load_exe(o.exe, true, out, err);
    if (!image) return 1;
    if (refuse_to_replace(o, env, err)) return 1;
    const Bytes original = *image;

    if (!o.cfg.empty()) {
        const auto at = find_config_block(*image);
        if (!at) {
            say(out, "No CONFIG chunk found !...\n");
            return 1;
        }
        say(out, "Config position: " + std::to_string(*at) + "\n");
        say(out, "Reading " + o.cfg + ".\n");
        if (!apply_cfg(o.cfg, std::span(*image).subspan(*at, shared::config::CONFIG_BLOCK_SIZE), out)) return 1;
    }
    bool cmf_ok = true;
    if (!o.cmf.empty()) {
        const auto at = find_fm_block(*image);
        if (!at) {
            say(out, "No FM chunk found !...\n");
            return 1;
        }
        say(out, "FM position: " + std::to_string(*at) + "\n");
        cmf_ok = apply_cmf(o.cmf, std::span(*image).subspan(*at, shared::fm::FM_BLOCK_SIZE), out);
    }

    if (!o.no_backup) {
        const std::string bak = backup_path_of(o.exe);
        say(out, "Backup under " + bak + " .\n");
        const Backup b = make_exe_backup(o.exe, bak, original);
        if (b.result == BackupResult::exists) {
            say(out, bak + " already exists: unable to backup!!!\n");
            return 1;
        }
        if (b.result == BackupResult::failed) {
            say(out, "Unable to backup under " + bak + ": " + std::strerror(b.error) + "\n");
            return 1;
        }
    }
    say(out, "Writing file " + o.exe + "\n");
    if (const int e = platform::files::write_file_atomic(o.exe, *image); e != 0) {
        say(out, "Write failed (" + std::string(std::strerror(e)) + "): " + o.exe + " is unchanged.\n");
        return 1;
    }
    say(out, std::to_string(image->size()) + " bytes written.\n");
    return cmf_ok ? 0 : 1;
}

}  // namespace

std::string kolconf_usage() {
    return "usage: kolconf [-e<file>] [-n] [-m] [-f<cmffile>.CMF] <configfile>.CFG .\n"
           "       -e: executable file that has to be configured (default: kol beside kolconf).\n"
           "       -n: do not backup under <file>.bak .\n"
           "       -m: explain MACRO tokens.\n"
           "       -f: load default FM instruments from CMF file.\n";
}

int kolconf_main(const std::vector<std::string>& args, const KolconfEnv& env, std::FILE* out, std::FILE* err) {
    if (args.empty()) {
        say(out, kolconf_usage());
        return 0;
    }
    Options o;
    o.exe = env.default_exe;
    for (const std::string& a : args) {
        if (a.size() >= 2 && a[0] == '-') {
            const std::string value = a.substr(2);
            switch (a[1]) {
            case 'e': o.exe = value; break;
            case 'f': o.cmf = value; break;
            case 'n': o.no_backup = true; break;
            case 'm': o.explain = true; break;
            default:
                say(err, "kolconf: unknown option " + a + "\n" + kolconf_usage());
                return 1;
            }
            if ((a[1] == 'e' || a[1] == 'f') && value.empty()) {
                say(err, std::string("kolconf: -") + a[1] + " needs a file name written right after it\n");
                return 1;
            }
        } else if (o.cfg.empty()) {
            o.cfg = a;
        }
    }
    if (o.explain) {
        if (o.cfg.empty()) {
            say(err, "kolconf: -m needs a settings file to explain\n");
            return 1;
        }
        return explain(o, out, err);
    }
    return configure(o, env, out, err);
}

}  // namespace tools::config
