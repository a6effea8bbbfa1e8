#pragma once
// Assets: objects loaded from the package or from asset bundles (text, data, textures,
// sprites, atlases, fonts, audio clips, manifests, and the types other engine parts
// register). They are shared: a bundle or the packaged resources hand out the same
// object for the same entry until it is unloaded.
#include <memory>
#include <string>
#include <vector>

#include "engine/codec/Bytes.h"
#include "engine/codec/Json.h"

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // True after the asset was unloaded together with its bundle (or released): its
    // contents are gone and holders should treat it as none.
    bool IsDestroyed() const { return destroyed_; }
    void Release() {
        if (destroyed_) return;
        destroyed_ = true;
        OnRelease();
    }

protected:
    explicit Asset(std::string name = {}) : name_(std::move(name)) {}
    // Frees the contents of a released asset.
    virtual void OnRelease() {}

private:
    std::string name_;
    bool destroyed_ = false;
};

using AssetList = std::vector<std::shared_ptr<Asset>>;

// True when `asset` is present and not released.
inline bool Alive(const std::shared_ptr<Asset>& asset) { return asset && !asset->IsDestroyed(); }

// The raw bytes of a text-like file (".txt", ".json", ".xml", ".bytes", ...).
class TextAsset : public Asset {
public:
    TextAsset(std::string name, Bytes bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}
    const Bytes& GetBytes() const { return bytes_; }
    std::string Text() const { return ToString(bytes_); }

protected:
    void OnRelease() override { Bytes().swap(bytes_); }

private:
    Bytes bytes_;
};

// A structured data asset (".asset"): one JSON value, read by the code that owns its shape.
class DataAsset : public Asset {
public:
    DataAsset(std::string name, Json data) : Asset(std::move(name)), data_(std::move(data)) {}
    const Json& Data() const { return data_; }

protected:
    void OnRelease() override { data_ = Json(); }

private:
    Json data_;
};

}  // namespace engine
