#pragma once
// Screen templates for tests, by asset id: from JSON text or from the authored files in
// content/templates/UI/Prefab, handed to the UI's template loads (asynchronous loads
// complete at once). Other asset loads answer none unless `answerAssets` is false, which
// leaves them to the default loader.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/AssetLoading.h"
#include "engine/FileIO.h"
#include "engine/Template.h"

namespace engine::testing {

class TemplateHooks {
public:
    void Put(int id, const std::string& json, const std::string& name = {}) {
        templates[id] = engine::Template::LoadFromText(json, name.empty() ? std::to_string(id) : name);
    }
    // False (with a test failure) when the file cannot be read.
    bool PutFile(int id, const std::string& name) {
        auto text =
            engine::ReadFileText(std::string(PAIRTABLE_SOURCE_DIR) + "/content/templates/UI/Prefab/" + name + ".json");
        EXPECT_TRUE(text) << name;
        if (!text) return false;
        Put(id, *text, name);
        return true;
    }
    void Install(bool answerAssets = true) {
        KStore::AssetLoading::Hooks hooks;
        hooks.loadTemplate = [this](int id) { return Find(id); };
        hooks.loadTemplateAsync = [this](int id, KStore::AssetLoading::TemplateCallback cb) { cb(Find(id)); };
        if (answerAssets)
            hooks.loadAssetAsync = [](const std::string&, const std::string&, std::type_index,
                                      KStore::AssetLoading::AssetCallback cb) { cb(nullptr); };
        KStore::AssetLoading::SetHooks(hooks);
    }
    engine::SceneObject* Find(int id) const {
        auto it = templates.find(id);
        return it == templates.end() ? nullptr : it->second;
    }

    std::map<int, engine::SceneObject*> templates;
};

}  // namespace engine::testing
