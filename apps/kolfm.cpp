// kolfm: the FM instrument editor.
#include <string>
#include <vector>

#include "fmedit/kolfm_session.h"
#include "fmedit/options.h"
#include "shared/config/gnu_options.h"

int main(int argc, char** argv) {
    if (shared::config::answer_gnu_options(argc, argv, "kolfm", fmedit::kolfm_help_text())) return 0;
    // Skips the program name; with argc 0 the range starts at argv itself and is empty.
    return fmedit::run_kolfm(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
