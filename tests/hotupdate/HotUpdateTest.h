/*
 * Gives a running test its own scratch directory, and reads and writes whole files in binary so
 * their bytes stay unchanged.
 */
#pragma once
// Shared helpers of the hot-update tests: a folder of the test's own, file helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace hotupdate_test {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // Null outside a running test, so construct this only within one.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterized names hold slashes: "A/B.C/0" becomes "A_B.C_0", one folder level.
        for (char& c : name)
            if (c == '/') c = '_';
        // The process id keeps parallel runs apart.
        root_ = fs::temp_directory_path() / ("pairtable-hotupdate-" + std::to_string(::getpid())) / name;
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~TempFolder() {
        std::error_code ec;
        // With the error code a failed removal doesn't throw, which in a destructor would end the
        // process.
        fs::remove_all(root_, ec);
    }
    const fs::path& path() const { return root_; }

private:
    fs::path root_;
};

inline void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // Replaces existing content; the temporary stream closes at the statement's end, so the text
    // can be read back at once.
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    // A file that can't be opened yields an empty string, just like an empty file.
    s << in.rdbuf();
    return s.str();
}

}  // namespace hotupdate_test
