/*
 * Turns named entries into typed assets, using a process-wide registry of decoders and a cache in
 * each store. A load resolves the requested name to the stored one, looks in the cache, then picks
 * a decoder by type and lower-case suffix and runs it on the entry's bytes. The registry is
 * guarded by a mutex; the cache has no lock of its own.
 */
#include "engine/assets/AssetStore.h"

#include <algorithm>
#include <mutex>

namespace engine {
namespace {

struct Registration {
    std::type_index type;
    std::vector<std::string> suffixes;
    AssetDecoder decoder;
    bool isDefault;
};

struct Registry {
    std::mutex mutex;
    std::vector<Registration> list;
};

}  // namespace

// Defined beside the built-in asset types.
void RegisterBuiltinAssetTypes();

namespace {

// Other engine parts may register while the program starts, before or after this file's
// own statics exist: everything here is made on first use.
Registry& registry() {
    static Registry r;
    // The built-in types register through Add(), which lands here again on this thread.
    static std::once_flag once;
    thread_local bool registering = false;
    // Without this flag the nested call would enter call_once again on the same thread and
    // deadlock. Other threads have their own flag and wait until the built-in types are in, so
    // those come first in the list and any later registration overrides them.
    if (!registering) {
        std::call_once(once, [] {
            registering = true;
            RegisterBuiltinAssetTypes();
            registering = false;
        });
    }
    return r;
}

bool HasSuffix(const Registration& r, const std::string& suffix) {
    return std::find(r.suffixes.begin(), r.suffixes.end(), suffix) != r.suffixes.end();
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void AssetTypes::Add(std::type_index type, std::vector<std::string> suffixes, AssetDecoder decoder, bool isDefault) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.list.push_back({type, std::move(suffixes), std::move(decoder), isDefault});
}

const AssetDecoder* AssetTypes::Find(std::type_index type, const std::string& suffix) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Later registrations take precedence, so an engine part can replace a decoder.
    for (auto it = r.list.rbegin(); it != r.list.rend(); ++it)
        if (it->type == type && HasSuffix(*it, suffix)) return &it->decoder;
    return nullptr;
}

std::optional<AssetTypes::Entry> AssetTypes::Default(const std::string& suffix) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto it = r.list.rbegin(); it != r.list.rend(); ++it)
        if (it->isDefault && HasSuffix(*it, suffix)) return Entry{it->type, it->decoder};
    return std::nullopt;
}

std::string LowerSuffix(const std::string& entry) {
    size_t slash = entry.find_last_of('/');
    size_t dot = entry.find_last_of('.');
    // With no slash, slash + 1 wraps to 0, so the last test covers both ".config" and
    // "ui/.config": a leading dot starts a name, not a suffix. In "v1.2/readme" the dot belongs to
    // the folder. "ui/A.PNG" gives ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) return {};
    return Lower(entry.substr(dot));
}

std::string StemOf(const std::string& entry) {
    size_t slash = entry.find_last_of('/');
    std::string file = slash == std::string::npos ? entry : entry.substr(slash + 1);
    std::string suffix = LowerSuffix(file);
    // Only the last suffix goes: "ui/a.b.png" gives "a.b".
    return file.substr(0, file.size() - suffix.size());
}

std::optional<std::string> AssetStore::Resolve(const std::string& entry) const {
    if (Has(entry)) return entry;
    std::string lower = Lower(entry);
    // Among names that differ only in case, the first in Entries() order wins.
    for (const auto& e : Entries())
        if (Lower(e) == lower) return e;
    return std::nullopt;
}

AssetList AssetStore::LoadAll(const std::string& requested, std::type_index type) {
    auto entry = Resolve(requested);
    if (!entry) return {};
    // Uses the stored name, so requests in different letter case share one cached list.
    auto key = std::make_pair(*entry, type);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    std::string suffix = LowerSuffix(*entry);
    const AssetDecoder* decoder = AssetTypes::Find(type, suffix);
    AssetList out;
    if (decoder) {
        auto bytes = Read(*entry);
        if (!bytes) return {};
        AssetSource src{*entry, StemOf(*entry), suffix, *bytes, *this};
        out = (*decoder)(src);
    } else if (auto main = AssetTypes::Default(suffix); main && main->type != type) {
        // A base type: the caller picks what is of its type out of the main asset.
        return LoadAll(*entry, main->type);
    } else {
        return {};
    }
    // An empty result is not kept, so the next request decodes again.
    if (!out.empty()) cache_[key] = out;
    return out;
}

std::shared_ptr<Asset> AssetStore::LoadFirst(const std::string& entry, std::type_index type) {
    auto all = LoadAll(entry, type);
    return all.empty() ? nullptr : all.front();
}

std::shared_ptr<Asset> AssetStore::LoadMain(const std::string& entry) {
    auto resolved = Resolve(entry);
    if (!resolved) return nullptr;
    auto main = AssetTypes::Default(LowerSuffix(*resolved));
    return main ? LoadFirst(*resolved, main->type) : nullptr;
}

void AssetStore::ReleaseAll() {
    // Objects still held elsewhere are released too; their holders keep the pointer.
    for (auto& [key, list] : cache_)
        for (auto& a : list) a->Release();
    cache_.clear();
}

void AssetStore::DropUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        // The cache itself accounts for one reference. One object held outside keeps the entry's
        // whole list.
        bool used = std::any_of(it->second.begin(), it->second.end(), [](const auto& a) { return a.use_count() > 1; });
        it = used ? std::next(it) : cache_.erase(it);
    }
}

AssetList AssetStore::Loaded() const {
    AssetList out;
    for (const auto& [key, list] : cache_) out.insert(out.end(), list.begin(), list.end());
    return out;
}

}  // namespace engine
