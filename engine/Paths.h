#pragma once
// The two folders the game reads and writes: the read-only package folder (tables,
// templates, scenes, bundles, streaming assets, setup.xml) and the persistent data folder.
// Each is taken, in order, from Set*() (the command line), the environment
// (PAIRTABLE_PACKAGE_DIR, PAIRTABLE_DATA_DIR) or the built-in default.
#include <filesystem>
#include <string>

namespace engine {

class Paths {
public:
    static std::filesystem::path PackageDir();
    // Appends the package folder's text to `out`: for readers that build many paths below
    // it and would otherwise copy the folder's path for each.
    static void AppendPackageDir(std::string& out);
    static std::filesystem::path PersistentDataDir();  // created on first use
    // The same folder without creating it.
    static std::filesystem::path PersistentDataDirAsSet();
    static std::filesystem::path StreamingAssetsDir();  // <package>/StreamingAssets

    static void SetPackageDir(const std::filesystem::path& dir);
    static void SetPersistentDataDir(const std::filesystem::path& dir);
    // Forgets the Set*() overrides (environment and defaults apply again).
    static void ResetOverrides();
};

}  // namespace engine
