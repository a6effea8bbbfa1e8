/*
 * Opens zip archives as asset bundles and holds the manifest that maps bundles to their
 * dependencies. Both synchronous loaders end in Open(), which identifies a bundle by the digest of
 * its bytes and records it in a mutex-guarded table of weak pointers shared by all bundles. Asset
 * loads go through a Store, which feeds archive entries to the decoding and caching of AssetStore;
 * once Unload() has closed the archive they yield nothing. The asynchronous variants run the same
 * code later, inside an AssetRequest. The manifest is plain data, converted from and to JSON, and
 * touches neither the table nor an archive.
 */
#include "engine/assets/AssetBundle.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/assets/AssetLayout.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Zip.h"

namespace engine {

// Feeds the archive's entries to AssetStore. A closed store is one whose archive pointer is null;
// the name list and the inherited cache outlive the closing, so AssetBundle checks IsLoaded()
// before it uses either.
class AssetBundle::Store : public AssetStore {
public:
    Store(std::string bundleName, std::unique_ptr<ZipArchive> archive)
        : bundleName_(std::move(bundleName)), archive_(std::move(archive)) {
        // Reads the member, since the parameter has already been moved from. Folder entries end in
        // '/' and are left out: of "ui/" and "ui/a.png" only the second is listed.
        for (const auto& n : archive_->EntryNames())
            if (!n.empty() && n.back() != '/') names_.push_back(n);
    }
    std::vector<std::string> Entries() const override { return names_; }
    std::optional<Bytes> Read(const std::string& entry) const override {
        if (!archive_) return std::nullopt;
        std::string error;
        auto bytes = archive_->Read(entry, &error);
        if (!bytes) Log::Error("AssetBundle " + bundleName_ + ": " + error + "; nothing loaded");
        return bytes;
    }
    bool Has(const std::string& entry) const override { return archive_ && archive_->Contains(entry); }
    void Close() { archive_.reset(); }
    bool Open() const { return archive_ != nullptr; }

private:
    std::string bundleName_;
    std::unique_ptr<ZipArchive> archive_;
    std::vector<std::string> names_;
};

namespace {

struct Loaded {
    // Not recursive: code that holds it must not call Unload() or drop the last reference to an
    // open bundle, as both lock it again.
    std::mutex mutex;
    // Keyed by content digest. Weak, so the table never keeps a bundle alive.
    std::map<std::string, std::weak_ptr<AssetBundle>> byIdentity;
};

Loaded& loaded() {
    static Loaded l;
    static std::once_flag hook;
    std::call_once(hook, [] {
        Runtime::AddResetHook([] { AssetBundle::UnloadAllAssetBundles(true); });
    });
    return l;
}

}  // namespace

AssetBundle::AssetBundle(std::string name, std::string identity, std::unique_ptr<ZipArchive> archive)
    : Asset(name), identity_(std::move(identity)), store_(std::make_unique<Store>(std::move(name), std::move(archive))) {}

AssetBundle::~AssetBundle() {
    // An unloaded bundle has already left the table, and the same bytes may have been opened again
    // since; erasing here would then remove the newer bundle's entry.
    if (!IsLoaded()) return;
    std::lock_guard lock(loaded().mutex);
    loaded().byIdentity.erase(identity_);
}

std::shared_ptr<AssetBundle> AssetBundle::Open(std::string name, Bytes bytes) {
    // Taken before the bytes are moved into the archive. The name plays no part, so a copy of an
    // open bundle under another file name is refused too.
    std::string identity = Digest::Md5Hex(bytes);
    Loaded& l = loaded();
    {
        std::lock_guard lock(l.mutex);
        auto it = l.byIdentity.find(identity);
        // An expired entry belongs to a bundle that is gone and does not block a new open.
        if (it != l.byIdentity.end() && !it->second.expired()) {
            Log::Error("AssetBundle " + name + " cannot be loaded: the same bundle is already loaded");
            return nullptr;
        }
    }
    std::string error;
    auto archive = ZipArchive::OpenBytes(std::move(bytes), &error);
    if (!archive) {
        Log::Error("AssetBundle " + name + " is not a bundle: " + error);
        return nullptr;
    }
    // The constructor is private, out of reach of std::make_shared. The identity is copied because
    // it is still needed as the table key.
    auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle(std::move(name), identity, std::move(archive)));
    std::lock_guard lock(l.mutex);
    l.byIdentity[identity] = bundle;
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& file) {
    auto bytes = ReadFileBytes(file);
    if (!bytes) return nullptr;  // a missing file is an ordinary answer: no log
    return Open(file.filename().string(), std::move(*bytes));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(Bytes bytes) { return Open({}, std::move(bytes)); }

std::shared_ptr<AssetRequest> AssetBundle::LoadFromFileAsync(const std::filesystem::path& file) {
    // The file is read when the request completes, not here, so the path is captured by value.
    return AssetRequest::Start([file]() -> AssetList {
        if (auto b = LoadFromFile(file)) return {b};
        return {};
    });
}

std::shared_ptr<AssetRequest> AssetBundle::LoadFromMemoryAsync(Bytes bytes) {
    // Moving the bytes out empties the capture, which works because an operation runs its work
    // only once.
    return AssetRequest::Start([bytes = std::move(bytes)]() mutable -> AssetList {
        if (auto b = LoadFromMemory(std::move(bytes))) return {b};
        return {};
    });
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::lock_guard lock(loaded().mutex);
    std::vector<std::shared_ptr<AssetBundle>> out;
    for (auto& [id, weak] : loaded().byIdentity)
        if (auto b = weak.lock()) out.push_back(std::move(b));
    return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllLoadedObjects) {
    // Iterates over a snapshot: the table's mutex is free again when Unload() takes it, and the
    // shared pointers keep each bundle alive through its own call.
    for (auto& b : GetAllLoadedAssetBundles()) b->Unload(unloadAllLoadedObjects);
}

AssetStore& AssetBundle::Cache() { return *store_; }

bool AssetBundle::IsLoaded() const { return store_->Open(); }

bool AssetBundle::Contains(const std::string& assetName) const {
    return IsLoaded() && store_->Resolve(assetName).has_value();
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    return IsLoaded() ? store_->Entries() : std::vector<std::string>{};
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(const std::string& assetName) {
    return IsLoaded() ? store_->LoadMain(assetName) : nullptr;
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(const std::string& assetName, std::type_index type) {
    if (!IsLoaded()) return nullptr;
    if (type == typeid(Asset)) return store_->LoadMain(assetName);
    return store_->LoadFirst(assetName, type);
}

AssetList AssetBundle::LoadAllAssets(std::type_index type) {
    AssetList out;
    if (!IsLoaded()) return out;
    for (const auto& e : GetAllAssetNames()) {
        // LoadMain() gives null for an entry whose suffix has no default type; the check below
        // drops it, so the result holds no nulls.
        auto part = type == typeid(Asset) ? AssetList{store_->LoadMain(e)} : store_->LoadAll(e, type);
        for (auto& a : part)
            if (a) out.push_back(std::move(a));
    }
    return out;
}

std::shared_ptr<AssetRequest> AssetBundle::LoadAsync(std::string assetName, std::type_index type, bool all) {
    // The request does not keep the bundle open: unloaded meanwhile, it completes with none.
    std::weak_ptr<AssetBundle> weak;
    // Finds the shared owner of this bundle through the table. An unloaded bundle is no longer
    // listed, so the pointer stays empty and the request completes with an empty list.
    for (auto& b : GetAllLoadedAssetBundles())
        if (b.get() == this) weak = b;
    return AssetRequest::Start([weak, assetName = std::move(assetName), type, all]() -> AssetList {
        auto bundle = weak.lock();
        if (!bundle || !bundle->IsLoaded()) return {};
        if (!all) return bundle->store_->LoadAll(assetName, type);
        AssetList out;
        for (const auto& e : bundle->GetAllAssetNames()) {
            auto part = bundle->store_->LoadAll(e, type);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    });
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    // Only the first call acts: after Unload(false), a later Unload(true) releases nothing.
    if (!IsLoaded()) return;
    store_->Close();
    if (unloadAllLoadedObjects) store_->ReleaseAll();
    {
        std::lock_guard lock(loaded().mutex);
        // From here on the same bytes can be opened again.
        loaded().byIdentity.erase(identity_);
    }
}

// ---- manifest ----

AssetBundleManifest::AssetBundleManifest(std::string name, std::map<std::string, BundleInfo> bundles)
    : Asset(std::move(name)), bundles_(std::move(bundles)) {}

// Null when the outer structure is wrong: no "bundles" object, or a bundle whose value is not an
// object. A missing or mistyped field only keeps its default, so a "crc" of -1 or "12" reads as 0,
// and dependencies that are not strings are skipped.
std::shared_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(std::string name, const Json& json) {
    if (!json.is_object() || !json.contains("bundles") || !json["bundles"].is_object()) return nullptr;
    std::map<std::string, BundleInfo> bundles;
    for (auto& [bundle, info] : json["bundles"].items()) {
        if (!info.is_object()) return nullptr;
        BundleInfo b;
        if (auto d = info.find("dependencies"); d != info.end() && d->is_array())
            for (auto& dep : *d)
                if (dep.is_string()) b.dependencies.push_back(dep.get<std::string>());
        if (auto h = info.find("hash"); h != info.end() && h->is_string()) b.hash = h->get<std::string>();
        if (auto c = info.find("crc"); c != info.end() && c->is_number_unsigned()) b.crc = c->get<std::uint32_t>();
        bundles[bundle] = std::move(b);
    }
    return std::make_shared<AssetBundleManifest>(std::move(name), std::move(bundles));
}

Json AssetBundleManifest::ToJson() const {
    // Made an object explicitly so that an empty manifest is written as {} and not as null, which
    // FromJson() would reject.
    Json bundles = Json::object();
    // The variant is derived from the name for readers of the JSON; FromJson() ignores it.
    for (const auto& [name, b] : bundles_)
        bundles[name] = {{"dependencies", b.dependencies}, {"hash", b.hash}, {"crc", b.crc}, {"variant", VariantOf(name)}};
    return {{"bundles", bundles}};
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (const auto& [name, b] : bundles_) out.push_back(name);
    return out;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundlesWithVariant() const {
    std::vector<std::string> out;
    for (const auto& [name, b] : bundles_)
        if (!VariantOf(name).empty()) out.push_back(name);
    return out;
}

bool AssetBundleManifest::Contains(const std::string& bundle) const { return bundles_.count(bundle) > 0; }

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundle) const {
    auto it = bundles_.find(bundle);
    return it == bundles_.end() ? std::vector<std::string>{} : it->second.dependencies;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
    std::vector<std::string> out;
    // Starting with the bundle itself keeps it out of its own list, even when a cycle leads back
    // to it.
    std::set<std::string> seen{bundle};
    // Depth first, each bundle written after its own dependencies; a cycle ends at a
    // bundle already seen.
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        // Example: A needs B and C, and both need D. Visiting B writes D, then B follows; C finds
        // D already seen and is written last, giving D, B, C. A dependency the manifest does not
        // list has no dependencies of its own but is still written.
        for (const auto& dep : GetDirectDependencies(name)) {
            if (!seen.insert(dep).second) continue;
            visit(dep);
            out.push_back(dep);
        }
    };
    visit(bundle);
    return out;
}

std::string AssetBundleManifest::GetAssetBundleHash(const std::string& bundle) const {
    auto it = bundles_.find(bundle);
    return it == bundles_.end() ? std::string{} : it->second.hash;
}

std::uint32_t AssetBundleManifest::GetAssetBundleCrc(const std::string& bundle) const {
    auto it = bundles_.find(bundle);
    return it == bundles_.end() ? 0 : it->second.crc;
}

// The text after ".abk.": "ui.abk.hd" gives "hd", while "ui.abk" lacks the second dot and gives an
// empty string.
std::string AssetBundleManifest::VariantOf(const std::string& bundle) {
    std::string ext = std::string(AssetLayout::kBundleExtension) + ".";
    size_t at = bundle.find(ext);
    return at == std::string::npos ? std::string{} : bundle.substr(at + ext.size());
}

}  // namespace engine
