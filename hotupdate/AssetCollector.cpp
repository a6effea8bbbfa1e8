/*
 * Records asset names with the stage in which each was first reported, then turns the record into
 * JSON for a local file or an upload. AddAsset fills two containers together: a map by type and
 * name that finds duplicates, and a list that keeps the order of arrival. GenerateJson reads only
 * the list. SaveAndExport produces the text once and uses it for the file name, the file and the
 * request body, so the three agree.
 */
#include "hotupdate/AssetCollector.h"

#include <filesystem>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Json.h"
#include "hotupdate/KUTool.h"

namespace KStore::HotUpdate {
namespace fs = std::filesystem;

std::string SubPackageFileInfo::GetDirectoryName(FileType type) {
    switch (type) {
        case FileType::bundle: return "AssetBundles";
        case FileType::video: return "Video";
        case FileType::map: return "Data/map";
        case FileType::bank: return "";
    }
    return "";
}

const char* SubPackageFileInfo::TypeName(FileType type) {
    switch (type) {
        case FileType::bundle: return "bundle";
        case FileType::bank: return "bank";
        case FileType::video: return "video";
        case FileType::map: return "map";
    }
    return "?";
}

std::string SubPackageFileInfo::ToString() const {
    return "(filename=" + fileName + ", stage=" + std::to_string(stage) + ", type=" + TypeName(type) + ")";
}

void AssetCollector::AddAsset(SubPackageFileInfo::FileType type, const std::string& fileName) {
    // Only the last path component is kept, so files of the same name and type in different
    // folders count as one asset. A bank reported as "sound/Main" becomes "Main" and then
    // "Main.bnk", which makes it equal to a report that already has the extension.
    std::string name = fs::path(fileName).filename().string();
    if (type == SubPackageFileInfo::FileType::bank && !fs::path(name).has_extension()) name += ".bnk";
    auto& names = m_AssetDict[type];
    if (names.count(name)) return;  // the first report keeps its stage
    SubPackageFileInfo info{name, m_CurrentStage, type};
    KUTool::Log("收集资源:" + info.ToString());
    // Map and list must change together: an entry missing from the map would be listed twice on
    // its next report.
    names[name] = info;
    m_AssetList.push_back(info);
}

std::string AssetCollector::GenerateJson() const {
    engine::OrderedJson list = engine::OrderedJson::array();
    for (const auto& a : m_AssetList) {
        engine::OrderedJson e;
        e["FilePath"] = a.FilePath();
        e["fileName"] = a.fileName;
        e["stage"] = a.stage;
        // Written as the enumerator's number, so renumbering FileType changes the meaning of files
        // already saved.
        e["type"] = static_cast<int>(a.type);
        list.push_back(e);
    }
    return list.dump(2);
}

void AssetCollector::Save(const std::string& filePath) const {
    std::error_code ec;
    // The error code is not examined here, because a folder that could not be made shows up as a
    // failed write below.
    fs::create_directories(fs::path(filePath).parent_path(), ec);
    std::string why;
    if (!engine::WriteFileAtomically(filePath, GenerateJson(), why)) engine::Log::Error("资源收集数据保存失败 " + why);
    engine::Log::Warning("资源收集数据保存到：" + filePath);
}

std::string AssetCollector::MultipartBody(const std::string& boundary, const std::string& field,
                                          const std::string& fileName, const std::string& contentType,
                                          const std::string& bytes) {
    // Builds a body with exactly one part, closed by the boundary followed by two more dashes. The
    // boundary must not occur in the bytes, and the names go in unescaped, so they must contain no
    // quotes or line breaks.
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" + fileName +
           "\"\r\nContent-Type: " + contentType + "\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
}

void AssetCollector::SaveAndExport(const std::string& directory, const std::string& url,
                                   std::function<void(const engine::WebRequest&)> completed) {
    const std::string bytes = GenerateJson();
    // The name carries the first six hex digits of the content's MD5, so saving an unchanged
    // record again writes to the same file instead of adding another.
    const std::string fileName = "AssetCollect_" + engine::Digest::Md5Hex(engine::AsBytes(bytes)).substr(0, 6) + ".json";
    std::error_code ec;
    fs::create_directories(directory, ec);
    const std::string path = directory + "/" + fileName;
    std::string why;
    if (!engine::WriteFileAtomically(path, bytes, why)) engine::Log::Error("资源收集数据保存失败 " + why);
    engine::Log::Warning("资源收集数据保存到：" + path);
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        engine::Log::Error("error=not an http(s) address, url=" + url + ", responseCode=0");
        // The caller still hears the end of the upload: a request that never went out.
        auto refused = engine::WebRequest::Post(url, {});
        refused->Abort();
        if (completed) completed(*refused);
        return;
    }
    // Derived from the file name and therefore from the content: the same record always gives the
    // same boundary.
    const std::string boundary = "----pairtable" + engine::Digest::Md5Hex(engine::AsBytes(fileName)).substr(0, 16);
    auto request = engine::WebRequest::Post(url, engine::ToBytes(MultipartBody(boundary, "file", fileName, "text/json", bytes)),
                                            "multipart/form-data; boundary=" + boundary);
    request->SetTimeout(10);
    // The file name and the callback are captured by value, since this function has normally
    // returned by the time the reply arrives.
    request->OnCompleted([fileName, completed](engine::AsyncOperation& op) {
        // The cast holds because the operation handed to the callback is the request it was
        // registered on.
        const auto& reply = static_cast<const engine::WebRequest&>(op);
        if (reply.result() != engine::WebRequest::Result::Success)
            engine::Log::Error("error=" + reply.error() + ", url=" + reply.url() +
                               ", responseCode=" + std::to_string(reply.responseCode()));
        else
            engine::Log::Warning("Uploaded " + fileName + " files Successfully");
        if (completed) completed(reply);
    });
    request->Send();
}

void AssetCollector::OnDestory() {
    // Both containers are emptied together, so assets can be recorded again. The stage number is
    // kept and goes on from where it was.
    m_AssetList.clear();
    m_AssetDict.clear();
}

}  // namespace KStore::HotUpdate
