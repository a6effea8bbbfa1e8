#pragma once
// A development recorder of the assets a play session loads, grouped by play stage, written
// as JSON and uploaded to a collection address. Nothing in the game reports to it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/net/WebRequest.h"

namespace KStore::HotUpdate {

struct SubPackageFileInfo {
    enum class FileType { bundle = 0, bank = 1, video = 2, map = 3 };
    std::string fileName;
    int stage = 0;
    FileType type = FileType::bundle;
    static std::string GetDirectoryName(FileType type);
    std::string FilePath() const { return GetDirectoryName(type) + "/" + fileName; }
    std::string ToString() const;
    static const char* TypeName(FileType type);
    // Two entries are one file when name and type agree (the stage is when it was seen).
    bool operator==(const SubPackageFileInfo& other) const { return fileName == other.fileName && type == other.type; }
    std::size_t GetHashCode() const {
        return std::hash<std::string>{}(fileName) | (std::hash<int>{}(static_cast<int>(type)) << 4);
    }
};

}  // namespace KStore::HotUpdate

template <>
struct std::hash<KStore::HotUpdate::SubPackageFileInfo> {
    std::size_t operator()(const KStore::HotUpdate::SubPackageFileInfo& info) const { return info.GetHashCode(); }
};

namespace KStore::HotUpdate {

class AssetCollector : public KStore::Singleton<AssetCollector> {
public:
    void NextStage() { ++m_CurrentStage; }
    void AddAsset(SubPackageFileInfo::FileType type, const std::string& fileName);
    // Forms "Map_<id>.lz4"; maps are not recorded.
    std::string AddMap(int mapId) { return "Map_" + std::to_string(mapId) + ".lz4"; }
    const std::map<SubPackageFileInfo::FileType, std::map<std::string, SubPackageFileInfo>>& GetAssetDictEnumerator() const {
        return m_AssetDict;
    }
    const std::vector<SubPackageFileInfo>& List() const { return m_AssetList; }
    std::string GenerateJson() const;
    void Save(const std::string& filePath) const;
    // Writes "AssetCollect_<md5 prefix>.json" below `directory` and posts it as the form file
    // "file" to `url` (http(s) only); `completed` gets the finished request (an aborted one,
    // never sent, for an address that is refused).
    void SaveAndExport(const std::string& directory, const std::string& url,
                       std::function<void(const engine::WebRequest&)> completed);
    void OnDestory();
    int CurrentStage() const { return m_CurrentStage; }

    // The multipart form body of one file field, and its content type.
    static std::string MultipartBody(const std::string& boundary, const std::string& field, const std::string& fileName,
                                     const std::string& contentType, const std::string& bytes);

private:
    std::vector<SubPackageFileInfo> m_AssetList;
    std::map<SubPackageFileInfo::FileType, std::map<std::string, SubPackageFileInfo>> m_AssetDict;
    int m_CurrentStage = 0;
};

}  // namespace KStore::HotUpdate
