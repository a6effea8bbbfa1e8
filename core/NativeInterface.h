#pragma once
// Device queries the engine does not offer: free storage and the files of the application
// package. On the phone they go to the maker's tool class through the engine's bridge to
// platform objects; without that class (another platform) they answer with fixed values.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/codec/Bytes.h"

namespace KStore {

class AndroidInterface {
public:
    // Bytes free; the largest 64-bit value off the phone.
    static std::int64_t GetFreeStorage();
    static bool FileExist(const std::string& folderName, const std::string& filename);
    // The file's bytes from the package's assets; none off the phone or when missing.
    static std::optional<engine::Bytes> LoadFileFromStreamAssets(const std::string& filename);
    // Names of the folder's files; none off the phone.
    static std::optional<std::vector<std::string>> GetFileList(const std::string& folderName);
    // Makes the folder of desFilePath, then (on the phone) copies the package file there.
    static void CopyAssetFilesToSDCard(const std::string& desFilePath, const std::string& srcFilePath);
    // True when the tool class is present.
    static bool OnPhone();
};

class IOSInterface {
public:
    static std::int64_t GetFreeStorage() { return 2147483647; }
    static bool GetPhoneXModel() { return false; }
};

}  // namespace KStore
