#pragma once
// Expected output kept in files under tests/data: a test compares what it
// got with the file, or, with KOLM_ACCEPT set, writes the file anew from it
// (review the change with git diff before keeping it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kolm_test {

inline bool accepting_goldens() { return std::getenv("KOLM_ACCEPT") != nullptr; }

inline std::string read_golden(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reports the first line that differs, by its row number.
inline void expect_same_lines(const std::string& want, const std::string& got, const std::string& what) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int row = 0;; ++row) {
        const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb) return;
        if (ha != hb || la != lb) {
            ADD_FAILURE() << what << " row " << row << "\n  expected: " << la << "\n  drawn:    " << lb
                          << "\n(KOLM_ACCEPT=1 rewrites the expected file)";
            return;
        }
    }
}

// Compares `got` with the whole file at `path`, or rewrites it.
inline void expect_golden(const std::string& path, const std::string& got) {
    if (accepting_goldens()) {
        std::ofstream(path, std::ios::binary) << got;
        return;
    }
    EXPECT_EQ(got, read_golden(path)) << "differs from " << path << " (KOLM_ACCEPT=1 rewrites it)";
}

// Compares `got` line by line with the file at `path`, or rewrites it.
inline void expect_golden_lines(const std::string& path, const std::string& got, const std::string& what) {
    if (accepting_goldens()) {
        std::ofstream(path, std::ios::binary) << got;
        return;
    }
    expect_same_lines(read_golden(path), got, what);
}

}  // namespace kolm_test
