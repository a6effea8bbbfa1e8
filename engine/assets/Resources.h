#pragma once
// Packaged resources: the files of the package folder, addressed by their path relative
// to it without suffix ("setup" is setup.xml, "UI/Icons/star" is UI/Icons/star.png).
// Paths that are absolute or climb out of the package ("..") are refused.
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/assets/AsyncOperation.h"

namespace engine {

class Resources {
public:
    // The first file at the path whose contents are (or hold) a T; none when absent.
    template <typename T>
    static std::shared_ptr<T> Load(const std::string& path) {
        for (const auto& entry : Candidates(path))
            if (auto t = store().Load<T>(entry)) return t;
        return nullptr;
    }
    // The main asset of the first file at the path.
    static std::shared_ptr<Asset> Load(const std::string& path);
    // For a type known only at run time: the objects of the type at the first file of the
    // path holding any (a base type receives the file's main asset; the caller checks it).
    static AssetList LoadOfType(const std::string& path, std::type_index type);

    // Every T at the path: the objects a file holds (the sprites of a picture), or, for a
    // folder, every T of the files below it. Empty when there are none.
    template <typename T>
    static std::vector<std::shared_ptr<T>> LoadAll(const std::string& path) {
        return store().LoadEach<T>(AllEntries(path));
    }

    // Completes at the next AsyncOperation::UpdateAll() with the asset or none.
    template <typename T>
    static std::shared_ptr<AssetRequest> LoadAsync(const std::string& path) {
        return AssetRequest::Start([path]() -> AssetList {
            if (auto t = Load<T>(path)) return {t};
            return {};
        });
    }
    static std::shared_ptr<AssetRequest> LoadAsync(const std::string& path);

    // Forgets the loaded resources that nobody holds any more.
    static void UnloadUnusedAssets();

    // Entry names (relative, with suffix) the path may stand for, best first.
    static std::vector<std::string> Candidates(const std::string& path);

private:
    static std::vector<std::string> AllEntries(const std::string& path);
    static AssetStore& store();
};

// True when `path` is relative and stays below its root.
bool IsContainedPath(const std::string& path);

}  // namespace engine
