/*
 * Forwards storage and package file queries to static methods of one platform tool class, with
 * Call as the single route and the place where failures are logged. The queries test OnPhone first
 * and give a fixed answer when that class is not registered. CopyAssetFilesToSDCard differs: it
 * checks and makes the target folder on every platform, and leaves just the copy itself to the
 * phone.
 */
#include "core/NativeInterface.h"

#include <filesystem>
#include <limits>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/NativeBridge.h"
#include "engine/Paths.h"
#include "engine/codec/Json.h"

namespace KStore {
namespace {

constexpr const char* kToolClass = "com.kelto.tool.KTToolUtils";

// A failed result is logged and still returned, so a caller that must tell failure from an empty
// answer tests ok itself.
engine::NativeResult Call(const std::string& method, engine::NativeArgs args = {}) {
    engine::NativeResult r = engine::NativeClass(kToolClass).CallStatic(method, std::move(args));
    if (!r.ok) engine::Log::Error("KTToolUtils." + method + ": " + r.error);
    return r;
}

}  // namespace

bool AndroidInterface::OnPhone() { return engine::NativeClass::IsRegistered(kToolClass); }

std::int64_t AndroidInterface::GetFreeStorage() {
    // The largest value lets a check for enough room pass where the query cannot be made.
    if (!OnPhone()) return std::numeric_limits<std::int64_t>::max();
    std::int64_t bytes = Call("getFreeStorage").AsLong();
    engine::Log::Info("free storage =  " + std::to_string(bytes));
    return bytes;
}

bool AndroidInterface::FileExist(const std::string& folderName, const std::string& filename) {
    return OnPhone() && Call("FileExists", {folderName, filename}).AsBool();
}

std::optional<engine::Bytes> AndroidInterface::LoadFileFromStreamAssets(const std::string& filename) {
    if (!OnPhone()) return std::nullopt;
    engine::NativeResult r = Call("LoadFromAssets", {filename});
    if (!r.ok) return std::nullopt;
    return r.value.bytes;
}

std::optional<std::vector<std::string>> AndroidInterface::GetFileList(const std::string& folderName) {
    if (!OnPhone()) return std::nullopt;
    engine::NativeResult r = Call("GetFileList", {folderName});
    if (!r.ok) return std::nullopt;
    auto list = engine::JsonText::Parse(r.AsString());
    std::vector<std::string> names;
    // An answer that is not a JSON array gives an empty list, not none, and entries that are not
    // strings are skipped.
    if (list && list->is_array())
        for (const auto& n : *list)
            if (n.is_string()) names.push_back(n.get<std::string>());
    return names;
}

void AndroidInterface::CopyAssetFilesToSDCard(const std::string& desFilePath, const std::string& srcFilePath) {
    std::filesystem::path folder = std::filesystem::path(desFilePath).parent_path();
    if (!folder.empty()) {
        // Folders are made only inside the data folder.
        std::filesystem::path data = engine::Paths::PersistentDataDir();
        // With data folder /d/files, /d/files/a/b becomes a/b, while /d/other becomes ../other and
        // is refused below. The comparison is purely textual.
        std::filesystem::path relative = folder.is_absolute() ? folder.lexically_relative(data) : folder;
        // The empty test must come first, since an empty path has no first element to read.
        if (relative.empty() || *relative.begin() == "..") {
            engine::Log::Error("CopyAssetFilesToSDCard: " + desFilePath + " lies outside the data folder");
            return;
        }
        std::string why;
        if (!engine::MakeFolderBeneath(data, relative, why)) {
            engine::Log::Error("CopyAssetFilesToSDCard: " + why);
            return;
        }
    }
    if (OnPhone()) Call("CopyAssetFilesToSDCard", {desFilePath, srcFilePath});
}

}  // namespace KStore
