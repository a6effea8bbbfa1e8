#pragma once
// Where assets come from: a set of named entries (the files of a zip bundle or of a
// folder) decoded on demand into typed assets and cached per entry and type.
//
// Decoders are registered per asset type for file suffixes. A typed load asks the
// decoders of that type; a type without its own decoder for the entry (a base class such
// as Asset) receives the entry's main asset — the one its suffix names by default — when
// that asset is of the requested type.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AssetStore;

// What a decoder receives: the entry, its bytes and the store (for companion entries).
struct AssetSource {
    const std::string& entry;   // name in the store, suffix included
    std::string name;           // file name without folder and suffix: the asset's name
    std::string suffix;         // lower case, with its dot; empty when none
    const Bytes& bytes;
    AssetStore& store;
};

// Every object of the decoder's type the entry holds (a picture holds one sprite, an
// atlas many); empty when the bytes cannot be decoded.
using AssetDecoder = std::function<AssetList(const AssetSource&)>;

class AssetTypes {
public:
    // Registers how entries with one of `suffixes` (lower case, with dot; "" for entries
    // without suffix) decode into T. `isDefault`: T is the entry's main asset.
    template <typename T>
    static void Register(std::vector<std::string> suffixes, AssetDecoder decoder, bool isDefault) {
        Add(typeid(T), std::move(suffixes), std::move(decoder), isDefault);
    }
    static void Add(std::type_index type, std::vector<std::string> suffixes, AssetDecoder decoder, bool isDefault);

    struct Entry {
        std::type_index type;
        AssetDecoder decoder;
    };
    static const AssetDecoder* Find(std::type_index type, const std::string& suffix);
    static std::optional<Entry> Default(const std::string& suffix);
};

class AssetStore {
public:
    virtual ~AssetStore() = default;

    // Entry names in a stable order.
    virtual std::vector<std::string> Entries() const = 0;
    virtual std::optional<Bytes> Read(const std::string& entry) const = 0;
    virtual bool Has(const std::string& entry) const = 0;

    // The entry's objects of the type (cached). Names are matched exactly, then ignoring case.
    AssetList LoadAll(const std::string& entry, std::type_index type);
    std::shared_ptr<Asset> LoadFirst(const std::string& entry, std::type_index type);
    // The entry's main asset.
    std::shared_ptr<Asset> LoadMain(const std::string& entry);

    template <typename T>
    std::shared_ptr<T> Load(const std::string& entry) {
        for (auto& a : LoadAll(entry, typeid(T)))
            if (auto t = std::dynamic_pointer_cast<T>(a)) return t;
        return nullptr;
    }
    // Every object of type T over the given entries, in entry order.
    template <typename T>
    std::vector<std::shared_ptr<T>> LoadEach(const std::vector<std::string>& entries) {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& e : entries)
            for (auto& a : LoadAll(e, typeid(T)))
                if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
        return out;
    }

    // The name as stored, looking past letter case; nothing when there is no such entry.
    virtual std::optional<std::string> Resolve(const std::string& entry) const;
    // Releases every object handed out and forgets them.
    void ReleaseAll();
    // Forgets the objects nobody else holds.
    void DropUnused();
    // Every object handed out so far.
    AssetList Loaded() const;

private:
    std::map<std::pair<std::string, std::type_index>, AssetList> cache_;
};

std::string LowerSuffix(const std::string& entry);
std::string StemOf(const std::string& entry);

}  // namespace engine
