// Shared main of every test program: each process gets its own empty persistent data
// folder (removed at exit), and only warnings and errors reach the console.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "pairtable-test-XXXXXX").string();
    const char* dir = mkdtemp(tmpl.data());
    if (!dir) return 2;
    setenv("PAIRTABLE_DATA_DIR", dir, 1);
    if (!std::getenv("PAIRTABLE_PACKAGE_DIR")) setenv("PAIRTABLE_PACKAGE_DIR", PAIRTABLE_PACKAGE_DIR, 1);
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
