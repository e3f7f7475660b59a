// keyshow: prints the code of every key pressed, for keyboard-macro lines.
//
// Console output (it scrolls and can be redirected); the keyboard is read
// raw through the same decoder as the full-screen programs, so the codes are
// the ones they see. Esc ends it.
#include <cstdio>
#include <string>

#include "platform/term/term_session.h"
#include "shared/config/gnu_options.h"

using namespace shared::screen;

namespace {

constexpr char HELP[] =
    "usage: keyshow\n"
    "Prints the code of every key pressed, as the suite's programs receive it\n"
    "(decimal, hexadecimal and the character), for keyboard-macro lines of\n"
    "kolconf settings files. Esc ends it.\n";

}  // namespace

int main(int argc, char** argv) {
    if (shared::config::answer_gnu_options(argc, argv, "keyshow", HELP)) return 0;
    std::string error;
    auto session = platform::term::TermSession::open(nullptr, platform::env::read_environment(), {}, error);
    if (!session) {
        std::fprintf(stderr, "keyshow: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& w : session->warnings()) std::fprintf(stderr, "keyshow: %s\n", w.c_str());
    std::printf("Press any key... and ESC to exit\n\n");
    std::printf("(DECIM):(HEXAh):[C]\n");
    std::fflush(stdout);
    for (;;) {
        KeyCode k = session->keyboard().wait_key(false);
        if (k == NO_MORE_KEYS) break;
        std::printf("(%05d):(%04Xh):", k, static_cast<unsigned>(k) & 0xFFFF);
        if (k >= 32 && k <= 126)
            std::printf("[%c]\n", k);
        else
            std::printf("---\n");
        std::fflush(stdout);
        if (k == key::ESC) break;
    }
    session->close();
    return 0;
}
