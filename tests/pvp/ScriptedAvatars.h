#pragma once
// Portrait pictures answered on the spot for tests: each picture is named by what was asked
// for (a web address or a built-in path), web addresses are noted in `fetched`, and one whose
// address holds "broken" fails to download. The loaders are put back when it goes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "player/AvatarManager.h"

namespace pvptest {

struct ScriptedAvatars {
    std::vector<std::string> fetched;

    ScriptedAvatars() {
        AvatarManager::webLoader = [this](const std::string& url, std::function<void(AvatarManager::SpritePtr)> done) {
            fetched.push_back(url);
            done(url.find("broken") == std::string::npos ? Picture(url) : nullptr);
        };
        AvatarManager::builtinLoader = [](const std::string& path, std::function<void(AvatarManager::SpritePtr)> done) {
            done(Picture(path));
        };
    }
    ~ScriptedAvatars() {
        AvatarManager::webLoader = nullptr;
        AvatarManager::builtinLoader = nullptr;
    }
    ScriptedAvatars(const ScriptedAvatars&) = delete;
    ScriptedAvatars& operator=(const ScriptedAvatars&) = delete;

    static AvatarManager::SpritePtr Picture(const std::string& name) {
        auto t = std::make_shared<engine::Texture2D>(4, 4, name);
        return engine::Sprite::Create(t, {0, 0, 4, 4}, {0, 0}, 100, name);
    }
};

}  // namespace pvptest
