/*
 * Maps resource paths to files of the package folder and loads them through one FolderStore. A
 * request is normalised, checked for leaving the package, split into folder and stem and matched
 * to files, exact spelling before loose; the load methods then try the candidates in that order
 * until one gives an asset. The store sits in a shared State, is built on first use, rebuilt when
 * the package folder changes and dropped by a Runtime reset hook.
 */
#include "engine/assets/Resources.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class FolderStore : public AssetStore {
public:
    explicit FolderStore(fs::path root) : root_(std::move(root)) {}
    const fs::path& Root() const { return root_; }

    std::vector<std::string> Entries() const override { return ListBelow(""); }
    std::optional<Bytes> Read(const std::string& entry) const override {
        // An absolute entry would replace root_ in the join below and ".." would climb out of it,
        // so both are refused before the disk is touched.
        if (!IsContainedPath(entry)) return std::nullopt;
        return ReadFileBytes(root_ / entry);
    }
    bool Has(const std::string& entry) const override {
        std::error_code ec;
        return IsContainedPath(entry) && fs::is_regular_file(root_ / entry, ec);
    }
    std::optional<std::string> Resolve(const std::string& entry) const override {
        if (Has(entry)) return entry;
        return std::nullopt;
    }

    // Files below a folder, relative to the root, sorted.
    std::vector<std::string> ListBelow(const std::string& folder) const {
        std::vector<std::string> out;
        std::error_code ec;
        fs::path dir = root_ / folder;
        if (!fs::is_directory(dir, ec)) return out;
        // The error_code overloads end the walk on a failure instead of throwing; files found
        // until then are kept.
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec)) out.push_back(fs::relative(it->path(), root_, ec).generic_string());
        // Directory order is unspecified, so sorting makes the result repeatable.
        std::sort(out.begin(), out.end());
        return out;
    }

    // The folder as stored, each level matched exactly or else ignoring case.
    std::optional<std::string> ResolveFolder(const std::string& folder) const {
        // Grows by one level per round: ui/icons with UI/Icons on disk ends as UI/Icons. An empty
        // folder has no levels and gives an empty string, which stands for the root.
        std::string out;
        std::error_code ec;
        for (const auto& part : fs::path(folder)) {
            std::string name = part.string();
            fs::path base = out.empty() ? root_ : root_ / out;
            if (!fs::is_directory(base / name, ec)) {
                std::optional<std::string> found;
                for (auto it = fs::directory_iterator(base, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
                    if (it->is_directory(ec) && Lower(it->path().filename().string()) == Lower(name)) {
                        found = it->path().filename().string();
                        break;
                    }
                if (!found) return std::nullopt;
                name = *found;
            }
            out = out.empty() ? name : out + "/" + name;
        }
        return out;
    }

    // Files of one folder whose name without suffix is `stem`: exact matches first, then
    // those equal ignoring case.
    std::vector<std::string> WithStem(const std::string& requested, const std::string& stem) const {
        std::vector<std::string> exact, loose;
        std::error_code ec;
        auto resolved = ResolveFolder(requested);
        if (!resolved) return {};
        const std::string& folder = *resolved;
        fs::path dir = folder.empty() ? root_ : root_ / folder;
        if (!fs::is_directory(dir, ec)) return {};
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string file = it->path().filename().string();
            std::string rel = folder.empty() ? file : folder + "/" + file;
            std::string s = StemOf(file);
            // The second test lets a request carry its suffix: star.png finds the file star.png.
            if (s == stem || file == stem) exact.push_back(rel);
            else if (Lower(s) == Lower(stem)) loose.push_back(rel);
        }
        std::sort(exact.begin(), exact.end());
        std::sort(loose.begin(), loose.end());
        exact.insert(exact.end(), loose.begin(), loose.end());
        return exact;
    }

private:
    fs::path root_;
};

struct State {
    std::unique_ptr<FolderStore> store;
};

State& state() {
    static State s;
    static std::once_flag hook;
    // Registered once, however often state() is called. After the hook has dropped the store,
    // folder() builds a new one at the next use.
    std::call_once(hook, [] { Runtime::AddResetHook([] { state().store.reset(); }); });
    return s;
}

FolderStore& folder() {
    fs::path root = Paths::PackageDir();
    auto& s = state().store;
    // Replacing the store destroys the old one, so call folder() anew instead of keeping its
    // reference.
    if (!s || s->Root() != root) s = std::make_unique<FolderStore>(root);
    return *s;
}

std::string Normalise(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

bool Checked(const std::string& path) {
    if (IsContainedPath(path)) return true;
    Log::Error("Resources: refused path outside the package: " + path);
    return false;
}

}  // namespace

bool IsContainedPath(const std::string& path) {
    if (path.empty()) return true;
    if (path.front() == '/' || path.front() == '\\' || (path.size() >= 2 && path[1] == ':')) return false;
    // System calls stop at a zero byte and would see a shorter path than the one checked here.
    if (path.find('\0') != std::string::npos) return false;
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    // Whole components are compared: a..b passes, while a/../b is refused although it would end up
    // inside. Backslashes were replaced first because POSIX paths do not split at them.
    for (const auto& part : fs::path(p))
        if (part == "..") return false;
    return true;
}

AssetStore& Resources::store() { return folder(); }

std::vector<std::string> Resources::Candidates(const std::string& raw) {
    std::string path = Normalise(raw);
    if (path.empty() || !Checked(path)) return {};
    // UI/Icons/star splits into UI/Icons and star; without a slash the folder is empty, meaning
    // the root.
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder().WithStem(dir, stem);
}

std::vector<std::string> Resources::AllEntries(const std::string& raw) {
    std::string path = Normalise(raw);
    // The empty path is accepted here, unlike in Candidates, and lists the whole package.
    if (!Checked(path)) return {};
    std::error_code ec;
    auto dir = folder().ResolveFolder(path);
    // A folder wins over files of the same name.
    if (dir && fs::is_directory(folder().Root() / *dir, ec)) return folder().ListBelow(*dir);
    return Candidates(path);
}

std::shared_ptr<Asset> Resources::Load(const std::string& path) {
    // A candidate that gives no asset is passed over, so it does not hide the next file with the
    // same stem.
    for (const auto& entry : Candidates(path))
        if (auto a = store().LoadMain(entry)) return a;
    return nullptr;
}

AssetList Resources::LoadOfType(const std::string& path, std::type_index type) {
    for (const auto& entry : Candidates(path))
        if (auto all = store().LoadAll(entry, type); !all.empty()) return all;
    return {};
}

std::shared_ptr<AssetRequest> Resources::LoadAsync(const std::string& path) {
    // The path is captured by value, so the job does not depend on the caller's string.
    return AssetRequest::Start([path]() -> AssetList {
        if (auto a = Load(path)) return {a};
        return {};
    });
}

void Resources::UnloadUnusedAssets() { store().DropUnused(); }

}  // namespace engine
