// The bundle manager's web delivery: the frame-driven initialisation from the content
// server, single-bundle web loads, versioned bundle names and the check of downloaded
// bundles against the manifest.
#include <filesystem>

#include "core/AssetBundleManager.h"
#include "core/AssetManager.h"
#include "core/AssetPathDefine.h"
#include "core/RoutineRunner.h"
#include "core/SafeWebRequest.h"
#include "core/StringUtil.h"
#include "engine/DateTime.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/assets/AssetLayout.h"
#include "engine/codec/Digest.h"
#include "engine/net/WebRequest.h"

namespace KStore {
namespace {

// Text of nothing but whitespace is emptied by the first erase; the second then starts at npos +
// 1, which is 0, and has nothing left to remove.
std::string Trim(std::string s) {
    s.erase(0, s.find_first_not_of(" \t\r\n"));
    s.erase(s.find_last_not_of(" \t\r\n") + 1);
    return s;
}

std::string LowerHex(std::string s) { return AsciiLower(std::move(s)); }

// The file name Version.json gives for a member, when it is a plain file name.
std::string FileNameFrom(const engine::Json& version, const std::string& member) {
    auto it = version.find(member);
    // A missing member or one that is not a string falls back to the member's own name, so
    // Version.json need not list it.
    if (it == version.end() || !it->is_string()) return member;
    std::string name = it->get<std::string>();
    // The name becomes part of a download URL, so anything but a plain file name is refused.
    if (!SafeWebRequest::IsPlainFileName(name)) {
        engine::Log::Error("Version.json: refused file name for " + member + ": " + name);
        return member;
    }
    return name;
}

}  // namespace

// Puts the version before the first extension and drops whatever follows that extension:
// "ui.abk.hd" with version "12ab" becomes "ui_12ab.abk".
std::string AssetBundleManager::VersionedName(const std::string& bundleName, const std::string& version) {
    size_t dot = bundleName.find('.');
    std::string head = Trim(bundleName.substr(0, dot));
    std::string ext;
    if (dot != std::string::npos) {
        size_t next = bundleName.find('.', dot + 1);
        ext = bundleName.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
    }
    return engine::Format("{0}_{1}.{2}", head, version, ext);
}

std::string AssetBundleManager::ConvertBundleName(const std::string& bundleName,
                                                  const engine::AssetBundleManifest* manifest) {
    // The CRC comes from the manifest, so a name it does not list is returned unchanged.
    if (!manifest || !manifest->Contains(bundleName) || bundleName.find('.') == std::string::npos) return bundleName;
    std::string crc = engine::Format("{0:x8}", manifest->GetAssetBundleCrc(bundleName));
    std::string head = bundleName.substr(0, bundleName.find('.'));
    // Keeps the CRC from being added twice when the listed name already ends with it before its
    // first dot.
    if (head.size() >= crc.size() && head.compare(head.size() - crc.size(), crc.size(), crc) == 0) return bundleName;
    return VersionedName(bundleName, crc);
}

// Accepts bytes when their MD5 equals the hash the manifest lists for the file. Without a root
// manifest the answer is false, so the manifest has to be loaded before bundles that go through
// this check.
bool AssetBundleManager::IsTrustedBundleFile(const std::string& fileName, const engine::Bytes& bytes) const {
    if (!m_RootManifest) return false;
    std::vector<std::string> names{fileName};
    // Versioned files may be listed under their plain name, so "ui_12ab.abk" is also looked up as
    // "ui.abk". The dot is searched after the last underscore, which keeps the extension and cuts
    // only the version.
    size_t under = fileName.rfind('_'), dot = fileName.find('.', under == std::string::npos ? 0 : under);
    if (under != std::string::npos && dot != std::string::npos)
        names.push_back(fileName.substr(0, under) + fileName.substr(dot));
    std::string hash = LowerHex(engine::Digest::Md5Hex(bytes));
    for (const auto& n : names) {
        std::string listed = LowerHex(m_RootManifest->GetAssetBundleHash(n));
        // An empty listed hash never counts as a match.
        if (!listed.empty() && listed == hash) return true;
    }
    return false;
}

// ---- frame-driven initialisation ----

engine::Routine AssetBundleManager::InitAsync() {
    // A finished initialisation makes later runs return at once; a timed-out run leaves the flag
    // unset, so it can be started again.
    if (m_Initialized) co_return;
    m_LoadingDic.clear();
    m_AllAssetBundleDict.clear();
    InitAssetBundleFolder();
    LoadVersionAsync();
    float start = engine::Time::realtimeSinceStartup();
    // Manifest and table arrive through download callbacks that do not report failure here, so the
    // wait also ends after kInitAsyncSeconds. The test that follows is needed to tell arrival from
    // timeout.
    engine::WaitUntil arrived([this, start] {
        return (m_BundleTable.Initialized() && m_RootManifest) ||
               engine::Time::realtimeSinceStartup() - start > kInitAsyncSeconds;
    });
    co_await arrived;
    if (!m_BundleTable.Initialized() || !m_RootManifest) {
        engine::Log::Error("==bundle log:web delivery did not bring the manifest and the bundle table");
        co_return;
    }
    // Comes after the manifest has arrived, since bundle bytes fetched from the web are checked
    // against it.
    co_await LoadDataBundleAsync();
    m_Initialized = true;
}

void AssetBundleManager::LoadVersionAsync() {
    // Whole minutes make the query change once a minute: 119 seconds gives 1 and 120 gives 2.
    // Requests within one minute share a URL, while a later one is not answered from a cache entry
    // stored under the earlier URL.
    long long minutes = static_cast<long long>(engine::DateTime::UtcNow().ToUnixSeconds()) / 60;
    std::string url = engine::Format("{0}/Version.json?v={1:D}", AssetPathDefine::WebGLUri(), minutes);
    SafeWebRequestManager::Download(url, [this](SafeWebRequest* r) {
        if (!r || r->data.empty()) return;
        std::string error;
        auto json = engine::JsonText::Parse(StringUtil::GetStringWithoutBOM(r->data), &error);
        if (!json || !json->is_object()) {
            engine::Log::Error("Version.json is not a JSON object " + error);
            return;
        }
        std::string manifest = FileNameFrom(*json, MANIFEST_BUNDLE);
        std::string table = FileNameFrom(*json, AssetBundleTable::NAME);
        // The table is fetched once the manifest is there, so it can be checked against it.
        LoadRootAssetBundleAsync(manifest, [this, table] {
            // Replaced by a new table because AssetBundleTable::InitAsync returns at once on one
            // that is already initialised.
            m_BundleTable = AssetBundleTable();
            m_BundleTable.InitAsync(table);
        });
    });
}

// Runs the continuation only once m_RootManifest is set. On failure it is dropped after a log
// entry, and the waiting InitAsync ends by its timeout.
void AssetBundleManager::LoadRootAssetBundleAsync(const std::string& filename, std::function<void()> then) {
    auto take = [this](const std::shared_ptr<engine::AssetBundle>& bundle) {
        m_RootManifest = bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetLayout::kManifestAsset);
        if (!m_RootManifest) engine::Log::Error("==bundle log:mRootManifest == null");
    };
    // The cache is searched under the fixed manifest name, so a loaded copy is used whatever file
    // name was passed in.
    if (auto it = m_Cache.find(MANIFEST_BUNDLE); it != m_Cache.end() && it->second && it->second->IsLoaded()) {
        take(it->second);
        if (then && m_RootManifest) then();
        return;
    }
    std::string url = AssetPathDefine::WebGLUri() + "/" + filename;
    SafeWebRequestManager::DownloadBundle(url, [this, url, take, then](SafeAssetBundleRequest* r) {
        if (!r || !r->assetBundle) {
            engine::Log::Error("Load Bundle Error : " + url);
            return;
        }
        take(r->assetBundle);
        // The manifest must be taken out of the bundle before this; m_RootManifest goes on being
        // used afterwards.
        r->assetBundle->Unload(false);
        if (then && m_RootManifest) then();
    });
}

engine::Routine AssetBundleManager::LoadDataBundleAsync() {
    // The loader has to be owned by a shared_ptr, because its routine calls shared_from_this.
    auto loader = std::make_shared<AssetBundleLoader>(*this, AssetPathDefine::dataBundleName());
    std::string name = AssetPathDefine::dataBundleName();
    co_await loader->LoadSingleBundleRoutine(name);
    SetAssetBundleDontDestroyOnLoadByBundleName(AssetPathDefine::dataBundleName());
}

void AssetBundleTable::InitAsync(const std::string& filename) {
    // The flag is set only after a successful load, so a failed download can be tried again.
    if (m_IsInit) return;
    m_AllBundleDict.clear();
    InitByAssetBundleAsync(filename);
}

void AssetBundleTable::InitByAssetBundleAsync(const std::string& filename) {
    std::string url = AssetPathDefine::WebGLUri() + "/" + filename;
    // The table lives as long as its manager; the manager outlives its downloads.
    SafeWebRequestManager::DownloadBundle(url, [this](SafeAssetBundleRequest* r) {
        // One null test covers a missing request, a missing bundle and a bundle without the asset.
        auto asset = r && r->assetBundle ? r->assetBundle->LoadAsset<engine::DataAsset>(ASSET_NAME) : nullptr;
        if (!asset) {
            engine::Log::Error("Load Scriptable Object failed");
            return;
        }
        // Records are read before the bundle is unloaded together with its assets, and the flag
        // goes up last, when the table is filled.
        AddRecords(asset->Data(), "===== Bundle Dict has the same key!!!==");
        r->assetBundle->Unload(true);
        m_IsInit = true;
    });
}

// ---- single-bundle web loads ----

engine::Routine AssetBundleLoader::LoadSingleBundleRoutine(std::string bundleName) {
    // Holds the loader alive across the suspensions below, even if the caller lets go of its
    // pointer.
    auto self = shared_from_this();
    std::string path = m_Manager.GetAssetsBundleFullPath(bundleName);
    auto& cache = m_Manager.Cache();
    std::shared_ptr<engine::AssetBundle> bundle;
    // A cached bundle counts only while still loaded; otherwise it is loaded again and its entry
    // replaced on success.
    if (auto it = cache.find(path); it != cache.end() && it->second && it->second->IsLoaded()) bundle = it->second;
    if (!bundle && !StreamingAssets::ShouldPathUseWebRequest(path)) {
        // The packaged folder is a plain folder here: the file is opened as it is.
        auto request = co_await engine::AssetBundle::LoadFromFileAsync(path);
        bundle = request->Get<engine::AssetBundle>();
        if (bundle) cache[path] = bundle;
    } else if (!bundle) {
        // Only the timeout codes 408 and 504 lead to another try, three in all. Any other outcome,
        // and the third try, reaches the break.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            auto request = engine::WebRequest::Get(path);
            request->SetTimeout(30);
            // Waits for a free slot under the shared request limit. The count is raised before
            // sending and lowered before the response is examined, so a retry gives its slot back
            // and queues again.
            engine::WaitUntil slot([] { return HttpNum() < HTTP_LIMIT; });
            co_await slot;
            ++httpNumRef();
            co_await request->Send();
            --httpNumRef();
            long code = request->responseCode();
            if ((code == 408 || code == 504) && attempt < 3) {
                engine::Log::Warning("timeout and retry: " + path);
                continue;
            }
            // The manifest lists bundle names, so the folder part of the path is removed for the
            // check.
            std::string file = std::filesystem::path(path).filename().string();
            // Bytes that do not match the manifest are treated like a failed download: the bundle
            // stays null and no retry follows.
            if (request->result() == engine::WebRequest::Result::Success && m_Manager.IsTrustedBundleFile(file, request->data()))
                bundle = engine::AssetBundle::LoadFromMemory(request->data());
            if (bundle) cache[path] = bundle;
            break;
        }
    }
    if (bundle) {
        // A bundle found in the cache is recorded under its name too, not just a newly loaded one.
        m_Manager.AddBundleInfo(bundleName, std::make_shared<AssetBundleInfo>(bundleName, bundle));
    } else {
        engine::Log::Error("====bundle log:load depend ab error path=" + path + "," +
                           std::to_string(engine::Time::frameCount()));
    }
}

// Callback counterpart of the routine above: done, if given, receives the bundle, or null on a
// failed transfer, a hash mismatch or unusable data.
void AssetBundleLoader::ResuestBundle(const std::string& file,
                                      std::function<void(std::shared_ptr<engine::AssetBundle>)> done) {
    std::string name = file;
    if (const auto& manifest = m_Manager.RootManifest(); manifest && manifest->Contains(file)) {
        std::string hash = manifest->GetAssetBundleHash(file);
        std::string head = file.substr(0, file.find('.'));
        // The hash is added unless the part before the first dot already ends with it: with hash
        // "12ab", "ui.abk" is requested as "ui_12ab.abk". A bundle without a listed hash keeps its
        // plain name.
        if (!hash.empty() && (head.size() < hash.size() || head.compare(head.size() - hash.size(), hash.size(), hash) != 0))
            name = AssetBundleManager::VersionedName(file, hash);
    }
    std::string url = engine::Format("{0}/{1}", AssetPathDefine::WebGLUri(), name);
    auto request = engine::WebRequest::Get(url);
    request->SetTimeout(kRequestSeconds);
    // Answered on the main thread once the transfer ends; the loader lives as long as that.
    request->OnCompleted([self = shared_from_this(), url, name, done](engine::AsyncOperation& op) {
        const auto* request = static_cast<const engine::WebRequest*>(&op);
        if (request->result() != engine::WebRequest::Result::Success) {
            engine::Log::Info(engine::Format("loading : {0} error : {1}", url, request->error()));
            if (done) done(nullptr);
            return;
        }
        std::shared_ptr<engine::AssetBundle> bundle;
        if (self->m_Manager.IsTrustedBundleFile(name, request->data()))
            bundle = engine::AssetBundle::LoadFromMemory(request->data());
        if (!bundle) {
            engine::Log::Error(name);
            if (done) done(nullptr);
            return;
        }
        auto& cache = self->m_Manager.Cache();
        // Refreshes an entry already held under the bundle's own name but never adds one;
        // otherwise the bundle reaches only the callback.
        if (auto it = cache.find(bundle->Name()); it != cache.end()) it->second = bundle;
        if (done) done(bundle);
    });
    // Sent last, so the timeout and the completion handler are in place before the transfer can
    // end.
    request->Send();
}

}  // namespace KStore
