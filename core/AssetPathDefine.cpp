#include "core/AssetPathDefine.h"

#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "core/RuntimeState.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Format.h"
#include "engine/Paths.h"
#include "engine/net/WebRequest.h"

namespace KStore {
namespace fs = std::filesystem;

namespace {

// The resource server stand-in's default address (scripts and tests may set another).
constexpr const char* kDefaultCdnBase = "http://127.0.0.1:18081/";

struct PathState {
    std::string cdnBase;
    std::unordered_map<std::string, bool> exists;
    std::optional<std::unordered_set<std::string>> indices;
    bool initialized = false;
    bool usesIndex = true;
};

PathState& ps() { return RuntimeState<PathState>(); }

std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string AssetPathDefine::Combine(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return (a.back() == '/' || a.back() == '\\') ? a + b : a + "/" + b;
}

std::string AssetPathDefine::HotUpdateDataZipName() { return std::string(HotUpdateDataZipNamePrefix) + ".zip"; }
std::string AssetPathDefine::dataBundleName() { return std::string("data") + assetBundleExtension; }
std::string AssetPathDefine::webBasePath() { return engine::Paths::PersistentDataDir().string(); }
std::string AssetPathDefine::externalFilePath() { return Combine(webBasePath(), "http_res"); }
std::string AssetPathDefine::externalBundlePath() { return Combine(externalFilePath(), assetBundleFolder); }
std::string AssetPathDefine::externalDataPath() { return Combine(externalFilePath(), AsciiLower(dataFolderName)); }
std::string AssetPathDefine::dataFolder() { return StreamingAssets::streamingAssetsPath() + "/" + dataFolderName; }
std::string AssetPathDefine::packedDataPath() { return dataFolder() + "/" + NoHotUpdateDataZipName; }
std::string AssetPathDefine::kuPackedDataPath() { return dataFolder() + "/" + HotUpdateDataZipName(); }
std::string AssetPathDefine::developDataPath() { return engine::Paths::PackageDir().string() + "/../TableTool/data"; }
std::string AssetPathDefine::projectDataPath() { return std::string(resFolder) + dataFolderName; }

std::string AssetPathDefine::DataCDN() {
    std::string base = ps().cdnBase;
    if (base.empty()) {
        const char* env = std::getenv("PAIRTABLE_DATA_CDN");
        base = env && *env ? env : kDefaultCdnBase;
    }
    if (base.back() != '/') base += '/';
    return base + PlatformPath;
}

void AssetPathDefine::SetDataCDNBase(std::string base) { ps().cdnBase = std::move(base); }
std::string AssetPathDefine::WebGLUri() { return DataCDN() + "/" + assetBundleFolder; }
std::string AssetPathDefine::sharePath() { return Trimmed(DataCDN()) + "/StreamingAssets/ShareImg/"; }
std::string AssetPathDefine::adunitIDConfigPath() {
    return Trimmed(DataCDN()) + "/build/webgl-min/StreamingAssets/AdUnit.json";
}

// ---- FilePath ----

bool FilePath::Exists(const std::string& path) {
    auto& cache = ps().exists;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::error_code ec;
    bool found = fs::is_regular_file(path, ec);
    cache.emplace(path, found);
    return found;
}

void FilePath::Clear() { ps().exists.clear(); }

// ---- StreamingAssets ----

std::string StreamingAssets::streamingAssetsPath() { return engine::Paths::StreamingAssetsDir().string(); }

void StreamingAssets::Initialize() {
    ps().initialized = true;
    if (ps().usesIndex) ps().indices = LoadIndices();
}

bool StreamingAssets::UsesIndex() { return ps().usesIndex; }
void StreamingAssets::SetUsesIndex(bool value) { ps().usesIndex = value; }
std::string StreamingAssets::IndexPath() { return streamingAssetsPath() + "/index"; }

const std::unordered_set<std::string>& StreamingAssets::Indices() {
    static const std::unordered_set<std::string> none;
    if (!ps().indices) ps().indices = LoadIndices();
    return ps().indices ? *ps().indices : none;
}

std::optional<std::unordered_set<std::string>> StreamingAssets::LoadIndices() {
    auto bytes = LoadBytes(IndexPath());
    if (!bytes) return std::nullopt;
    std::string text = engine::ToString(*bytes);
    std::unordered_set<std::string> set;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An index written with CR LF line ends names the same files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        set.insert(AsciiLower(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return set;
}

bool StreamingAssets::ShouldPathUseWebRequest(const std::string& path) { return path.find("://") != std::string::npos; }

std::optional<engine::Bytes> StreamingAssets::LoadBytes(const std::string& path) {
    std::error_code ec;
    if (!path.empty() && !ShouldPathUseWebRequest(path) && fs::is_regular_file(path, ec))
        return engine::ReadFileBytes(path);
    if (ShouldPathUseWebRequest(path))
        engine::Log::Error(engine::Format("网络地址不能同步读取（请用异步读取）: file={0}", path));
    return std::nullopt;
}

void StreamingAssets::LoadBytesAsync(const std::string& path, std::function<void(std::optional<engine::Bytes>)> done) {
    if (!done) return;
    if (!ShouldPathUseWebRequest(path)) return done(LoadBytes(path));
    auto request = engine::WebRequest::Get(path);
    request->SetTimeout(kFetchTimeoutSeconds);
    request->OnCompleted([path, done = std::move(done)](engine::AsyncOperation& op) {
        const auto& reply = static_cast<const engine::WebRequest&>(op);
        if (reply.result() == engine::WebRequest::Result::Success) return done(reply.data());
        if (reply.error().find("imeout") != std::string::npos)
            engine::Log::Error(engine::Format("读取文件超时: file={0}", path));
        else
            engine::Log::Error(engine::Format("读取文件超时：file={0}, error={1}", path, reply.error()));
        done(std::nullopt);
    });
    request->Send();
}

bool StreamingAssets::Exists(const std::string& relativePath) {
    if (!ps().usesIndex) {
        std::error_code ec;
        return fs::is_regular_file(streamingAssetsPath() + "/" + relativePath, ec);
    }
    std::string p = relativePath;
    for (char& c : p)
        if (c == '\\') c = '/';
    // An index that could not be read is tried again on the next question.
    if (!ps().indices) ps().indices = LoadIndices();
    return ps().indices && ps().indices->count(AsciiLower(p)) > 0;
}

}  // namespace KStore
