#pragma once
// Folder and file names of the asset system, the cached file-existence test and the
// packaged streaming-assets folder with its file index.
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/codec/Bytes.h"

namespace KStore {

class AssetPathDefine {
public:
    static constexpr const char* dataFolderName = "Data";
    static constexpr const char* videoFolderName = "Video";
    static constexpr const char* NoHotUpdateDataZipName = "Data.zip";
    static constexpr const char* HotUpdateDataZipNamePrefix = "KUData";
    static constexpr const char* resFolder = "Assets/Res/";
    static constexpr const char* resourcesDataPath = "Assets/Resources/Data";
    static constexpr const char* assetBundleFolder = "AssetBundles";
    static constexpr const char* assetBundleExtension = ".abk";
    static constexpr const char* residentBundleTableName = "ResidentBundles.json";
    static constexpr const char* bundleTableFileName = "BundleTable.json";
    static constexpr const char* depBundleTableFileName = "DepBundleTable.json";
    static constexpr const char* PlatformPath = "Android";

    static std::string HotUpdateDataZipName();  // "KUData.zip"
    static std::string dataBundleName();        // "data.abk"
    // The persistent data folder; the root of the web request cache.
    static std::string webBasePath();
    // <persistent>/http_res: every downloaded resource.
    static std::string externalFilePath();
    static std::string externalBundlePath();  // <persistent>/http_res/AssetBundles
    static std::string externalDataPath();    // <persistent>/http_res/data
    static std::string dataFolder();          // <streaming assets>/Data
    static std::string packedDataPath();      // <streaming assets>/Data/Data.zip
    static std::string kuPackedDataPath();    // <streaming assets>/Data/KUData.zip
    static std::string developDataPath();
    static std::string projectDataPath();  // "Assets/Res/Data"
    // The content server of web delivery: a setting (PAIRTABLE_DATA_CDN, default the local
    // resource server stand-in) followed directly by "Android".
    static std::string DataCDN();
    static void SetDataCDNBase(std::string base);
    static std::string WebGLUri();  // DataCDN + "/AssetBundles"
    static std::string sharePath();
    static std::string adunitIDConfigPath();

    // The platform's path join: "/" between the parts unless the first ends in one.
    static std::string Combine(const std::string& a, const std::string& b);
};

// Existence of files, asked once per path and remembered until Clear (the bundle manager
// clears it whenever the downloaded files change).
class FilePath {
public:
    static bool Exists(const std::string& path);
    static void Clear();
};

// Files inside the package's read-only streaming-assets folder.
class StreamingAssets {
public:
    // Captures the folder; where the folder cannot be listed (the phone build) the packaged
    // file index is loaded at once.
    static void Initialize();
    static std::string streamingAssetsPath();
    // Whether membership is answered from the packaged index rather than the folder.
    static bool UsesIndex();
    static void SetUsesIndex(bool value);

    static std::string IndexPath();
    // The index entries, loaded on first use; empty when there is no index.
    static const std::unordered_set<std::string>& Indices();
    static std::optional<std::unordered_set<std::string>> LoadIndices();
    // The file's bytes; nothing when absent. A "://" address is never waited for here (the
    // main thread must not block on the network): it is refused with a log; use LoadBytesAsync.
    static std::optional<engine::Bytes> LoadBytes(const std::string& path);
    // The bytes of a file or a "://" address, handed to `done` on the main thread: at once
    // for a file, when the transfer ends for an address (at most kFetchTimeoutSeconds);
    // nothing when absent or failed.
    static void LoadBytesAsync(const std::string& path, std::function<void(std::optional<engine::Bytes>)> done);
    static bool ShouldPathUseWebRequest(const std::string& path);
    static bool Exists(const std::string& relativePath);

    static constexpr int kFetchTimeoutSeconds = 5;
};

// Lower case of ASCII letters (index entries compare without regard to case).
std::string AsciiLower(std::string s);

}  // namespace KStore
