#pragma once
// The client version as a number and back, the asset key rule and the asset callbacks.
#include <functional>
#include <string>
#include <string_view>

namespace KStore {

class Utils {
public:
    // The application's version text from the package.
    static std::string Version();
    // Base-10 form (start-up's client version) and base-100 form (sent at user login).
    static int GetVersionInt() { return GetVersionInt(Version()); }
    static int GetVersionInt2() { return GetVersionInt2(Version()); }
    static int GetVersionInt(std::string_view version) { return VersionNumber(version, 10); }
    static int GetVersionInt2(std::string_view version) { return VersionNumber(version, 100); }
    static std::string GetVersionStr(int v);

    static std::string ToAssetPath(std::string_view resourcesPath, std::string_view suffix);

    template <typename Collection>
    static bool IsCollectionNullOrEmpty(const Collection* collection) {
        return collection == nullptr || static_cast<long long>(collection->size()) <= 0;
    }

    // Asset load callbacks: called with the asset and the requester's staleness answer.
    template <typename Callback, typename Asset>
    static void OnCallBack(const Callback& callback, Asset&& asset, bool isOld) {
        if (callback) callback(std::forward<Asset>(asset), isOld);
    }
    template <typename Callback, typename Asset>
    static void OnCallBack(const Callback& callback, Asset&& asset, const std::function<bool()>& isObjectOld) {
        if (callback) callback(std::forward<Asset>(asset), isObjectOld ? isObjectOld() : false);
    }

private:
    static int VersionNumber(std::string_view version, int base);
};

}  // namespace KStore
