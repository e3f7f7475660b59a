// kolhelp: the suite's manual on an 80 x 25 screen, with its table of
// contents, scrolling and search (tools/manual).
//
// The manual is KOLMTXT when set, else "KOL.TXT" in the current directory,
// else the copy installed with the programs.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/env/environment.h"
#include "platform/files/whole_file.h"
#include "platform/term/term_session.h"
#include "shared/config/banner.h"
#include "shared/config/config_image.h"
#include "shared/config/gnu_options.h"
#include "tools/manual/manual_text.h"
#include "tools/manual/manual_viewer.h"

namespace {

// Far above any manual; a file named by mistake does not fill the memory.
constexpr std::size_t MANUAL_LIMIT = 16u << 20;

constexpr char HELP[] =
    "usage: kolhelp\n"
    "Shows the KOLM manual: KOLMTXT, else KOL.TXT in the current directory, else the\n"
    "one installed with the suite. Up, Down, PgUp, PgDn, Home and End choose a\n"
    "chapter, Enter shows it, Esc goes back; Alt+F searches, Alt+A searches again;\n"
    "Esc in the contents or Alt+X leaves.\n";

}  // namespace

int main(int argc, char** argv) {
    if (shared::config::answer_gnu_options(argc, argv, "kolhelp", HELP)) return 0;
    using namespace tools::manual;
    const platform::env::Environment env = platform::env::read_environment();
    std::string tried;
    const auto path = find_manual(env.manual_file, tried);
    std::vector<std::uint8_t> bytes;
    const int err = path ? platform::files::read_file(*path, bytes, MANUAL_LIMIT) : ENOENT;
    if (err == EFBIG) {
        std::printf("Not enough emmory to load %s ...\n\n", path->c_str());
        return 1;
    }
    if (err != 0) {
        std::printf("Unable to open %s ...\n\n", tried.c_str());
        return 1;
    }
    const ManualText manual(decode_manual({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
    const shared::config::ConfigBlock config = shared::config::config_load();

    shared::screen::Screen screen;
    platform::term::SessionOptions options;
    options.rows = VIEWER_ROWS;
    std::string error;
    auto session = platform::term::TermSession::open(&screen, env, options, error);
    if (!session) {
        std::fprintf(stderr, "kolhelp: %s\n", error.c_str());
        return 1;
    }
    ManualViewer viewer(manual, config, screen, session->keyboard());
    viewer.start();
    for (;;) {
        session->present(true);
        if (!viewer.key(session->keyboard().wait_key(true))) break;
    }
    // The screen cleared, the small cursor back, the terminal given back.
    for (int row = 0; row < VIEWER_ROWS; ++row)
        for (int col = 0; col < 80; ++col) screen.put_cell_at(' ', config.A_GEN(), col, row);
    screen.set_cursor_shape(6, 7);
    session->close();
    for (const std::string& w : session->warnings()) std::fprintf(stderr, "kolhelp: %s\n", w.c_str());
    std::printf("kolhelp - %s", shared::config::BANNER);
    std::printf("Memory: %ld bytes\n", static_cast<long>(manual.text().size()));
    return 0;
}
