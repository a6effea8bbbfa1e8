#pragma once
// Head portraits: a portrait text is a web address ("http://", "https://") or one of the six
// built-in pictures "1" ... "6". Each distinct text is loaded once, callers asking for a
// text while it loads share that load, at most 4 loads run at once and at most 51 pictures
// stay cached; the cache is released on request, at once or after a delay.
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/Task.h"
#include "engine/OrderedMap.h"

namespace engine {
class Sprite;
}

class AvatarLoader : public std::enable_shared_from_this<AvatarLoader> {
public:
    using SpritePtr = std::shared_ptr<engine::Sprite>;
    static inline int LoadingNum = 0;

    std::string Avatar;
    std::vector<std::function<void(SpritePtr)>> OnLoaded;
    std::function<void(AvatarLoader&)> OnComplete;
    SpritePtr Sprite;
    bool IsStart = false;

    void Load();
    void Destroy() {
        OnLoaded.clear();
        OnComplete = nullptr;
    }
    static bool IsWebAddress(const std::string& text);
    // A downloaded picture made a sprite: PNG or JPEG only (by its signature), at most
    // AvatarManager::kMaxPortraitSide pixels a side (by its header, before any pixel is
    // decoded); none, with an error line, for anything else.
    static SpritePtr DecodeWebPicture(const std::string& url, const std::vector<std::uint8_t>& bytes);
    static std::string BuiltinPath(const std::string& text);

private:
    void Finish(SpritePtr sprite);
};

class AvatarManager : public KStore::Singleton<AvatarManager> {
public:
    using SpritePtr = AvatarLoader::SpritePtr;
    using Loader = std::function<void(const std::string&, std::function<void(SpritePtr)>)>;
    static constexpr int CacheNum = 51;
    static constexpr int Thread = 4;
    // A downloaded portrait is refused above this size or after this many seconds.
    static constexpr std::size_t kMaxPortraitBytes = 2u << 20;
    static constexpr int kPortraitTimeoutSeconds = 10;
    static constexpr int kMaxPortraitSide = 1024;

    // How pictures are fetched: downloads of web addresses and built-in pictures by path
    // (defaults: the engine's web request, the asset manager). Tests set their own.
    static inline Loader webLoader;
    static inline Loader builtinLoader;

    std::map<std::string, SpritePtr> Avatars;
    engine::OrderedMap<std::string, std::shared_ptr<AvatarLoader>> Loaders;
    std::list<std::string> CacheKeys;

    void GetAvatar(const std::string& avatar, std::function<void(SpritePtr)> onLoaded);
    KStore::Task<SpritePtr> GetAvatar(const std::string& avatar);
    // Releases the cache now; requests still loading are answered with none.
    void Destroy();
    // Releases the cache after `delay` seconds unless a request comes first; a pending
    // delay stands.
    void Destroy(float delay);
    bool HasPendingDestroy() const { return pendingDestroy_ != 0; }

private:
    friend class KStore::Singleton<AvatarManager>;
    AvatarManager() = default;
    void Schedule();
    void Completed(AvatarLoader& loader);
    static void ReleasePicture(SpritePtr& sprite);
    int pendingDestroy_ = 0;  // generation of the pending delayed release, 0 for none
    int destroyGeneration_ = 0;
};
