// kol, the sequencer.
#include "seq/frame/startup.h"
#include "shared/config/gnu_options.h"

int main(int argc, char** argv) {
    // An answered option ends the program with status 0 before run_kol starts.
    if (shared::config::answer_gnu_options(argc, argv, "kol", seq::frame::help_text())) return 0;
    return seq::frame::run_kol(argc, argv);
}
