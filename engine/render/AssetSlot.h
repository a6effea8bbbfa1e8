#pragma once
// An asset field of a component: set from code, or named by a packaged-resource path in a
// template (the path is loaded on first use; a path that names nothing reads as none and
// is logged once).
#include <memory>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/assets/Resources.h"

namespace engine {

template <typename T>
class AssetSlot {
public:
    std::shared_ptr<T> Get() const {
        if (path_ != loaded_) {
            loaded_ = path_;
            asset_ = path_.empty() ? nullptr : Resources::Load<T>(path_);
            if (!asset_ && !path_.empty()) Log::Error("asset not found: \"" + path_ + "\"");
        }
        return asset_;
    }
    void Set(std::shared_ptr<T> asset) {
        asset_ = std::move(asset);
        path_.clear();
        loaded_.clear();
    }
    const std::string& path() const { return path_; }
    void Visit(FieldVisitor& visitor, std::string_view name) { visitor.Field(name, path_); }

private:
    std::string path_;
    mutable std::string loaded_;
    mutable std::shared_ptr<T> asset_;
};

}  // namespace engine
