/*
 * Keeps a per-test directory at a path built from the process id and the running test's names.
 */
#include "scratch_dir.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace kolm_test {

namespace fs = std::filesystem;

Scratch::Scratch(const std::string& suffix) {
    // Null outside a running test, so a Scratch must be constructed inside one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("kolm-test-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name() + suffix);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

Scratch::~Scratch() {
    if (!::testing::Test::HasFailure()) fs::remove_all(dir_);
}

void Scratch::write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string Scratch::read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace kolm_test
