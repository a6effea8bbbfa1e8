/*
 * Resolves both folders from two optional overrides kept behind one mutex. While an override is
 * missing, the environment is read again on every call, so no result is cached. PackageDir and
 * PersistentDataDirAsSet do the choosing; StreamingAssetsDir and PersistentDataDir build on them
 * and so follow the same overrides.
 */
#include "engine/Paths.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/Log.h"

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    std::optional<std::filesystem::path> package;
    std::optional<std::filesystem::path> data;
};

State& state() {
    // Built at the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static State s;
    return s;
}

std::filesystem::path FromEnv(const char* name, const std::filesystem::path& fallback) {
    // A variable that is set but empty counts as not set.
    const char* v = std::getenv(name);
    return (v && *v) ? std::filesystem::path(v) : fallback;
}

// The package folder when none is set: the environment's, else "package" in the working folder.
constexpr const char* kPackageEnv = "PAIRTABLE_PACKAGE_DIR";
constexpr const char* kPackageDefault = "package";

}  // namespace

std::filesystem::path Paths::PackageDir() {
    std::lock_guard lock(state().mutex);
    if (state().package) return *state().package;
    return FromEnv(kPackageEnv, kPackageDefault);
}

void Paths::AppendPackageDir(std::string& out) {
    {
        std::lock_guard lock(state().mutex);
        if (state().package) {
            // Appended under the lock, since native() refers to text inside the shared path that a
            // setter could replace.
            out += state().package->native();
            return;
        }
    }
    // What PackageDir() gives, without making a path object of it.
    const char* v = std::getenv(kPackageEnv);
    out += (v && *v) ? v : kPackageDefault;
}

std::filesystem::path Paths::PersistentDataDirAsSet() {
    std::lock_guard lock(state().mutex);
    if (state().data) return *state().data;
    const char* home = std::getenv("HOME");
    // With HOME=/home/u the default is /home/u/.local/share/pairtable; with HOME unset or empty it
    // starts at the working folder.
    return FromEnv("PAIRTABLE_DATA_DIR", std::filesystem::path(home && *home ? home : ".") / ".local/share/pairtable");
}

std::filesystem::path Paths::PersistentDataDir() {
    std::filesystem::path dir = PersistentDataDirAsSet();
    std::error_code ec;
    // An existing folder is no error. On failure the path is still returned, and the caller meets
    // the problem when it uses it.
    std::filesystem::create_directories(dir, ec);
    if (ec) Log::Error("persistent data folder " + dir.string() + ": " + ec.message());
    return dir;
}

std::filesystem::path Paths::StreamingAssetsDir() { return PackageDir() / "StreamingAssets"; }

void Paths::SetPackageDir(const std::filesystem::path& dir) {
    std::lock_guard lock(state().mutex);
    // An empty path is an override too; only ResetOverrides brings the environment back.
    state().package = dir;
}

void Paths::SetPersistentDataDir(const std::filesystem::path& dir) {
    std::lock_guard lock(state().mutex);
    state().data = dir;
}

void Paths::ResetOverrides() {
    std::lock_guard lock(state().mutex);
    state().package.reset();
    state().data.reset();
}

}  // namespace engine
