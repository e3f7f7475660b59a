#pragma once
// A fresh directory under the system's temporary directory (TMPDIR), made
// unique by mkdtemp and removed with everything in it when the object goes,
// so a run of the suite leaves nothing behind. The prefix names the test in a
// listing; characters a file name cannot hold become '-'.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace kolm_test {

class TempDir {
public:
    explicit TempDir(std::string prefix = "kolm") {
        for (char& c : prefix)
            if (c == '/' || c == ' ') c = '-';
        std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(templ.data()) == nullptr) ADD_FAILURE() << "cannot make a directory like " << templ;
        else path_ = templ;
    }
    // Named after the running test: prefix-Suite-Name-XXXXXX.
    static TempDir for_test(const std::string& prefix) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return TempDir(info ? prefix + "-" + info->test_suite_name() + "-" + info->name() : prefix);
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty() && !kept_) std::filesystem::remove_all(path_, ec);
    }
    TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)), kept_(other.kept_) { other.path_.clear(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    TempDir& operator=(TempDir&&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The path of the file `name` in the directory, as a string.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes `text` into the file `name` in the directory; returns its path.
    std::string write(const std::string& name, std::string_view text) const {
        const std::string p = file(name);
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // Leaves the directory in place (a failed end-to-end run keeps its logs).
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

}  // namespace kolm_test
