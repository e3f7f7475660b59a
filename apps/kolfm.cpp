// kolfm: the FM instrument editor.
#include <string>
#include <vector>

#include "fmedit/kolfm_session.h"

int main(int argc, char** argv) {
    return fmedit::run_kolfm(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
