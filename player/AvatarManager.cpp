/*
 * Fetches head portraits by their text and caches them. A request is answered from the cache,
 * joins a load of the same text already under way, or becomes a new loader that waits for a free
 * slot. A finished loader answers its callers first, then reports to the manager, which caches the
 * sprite, drops the loader and starts another waiting one. Answers can arrive before the asking
 * call returns, so the maps may change in the middle of a call.
 */
#include "player/AvatarManager.h"

#include <algorithm>

#include "core/AssetManager.h"
#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/assets/Texture.h"
#include "engine/net/WebRequest.h"

namespace {

// A failed request still reaches done, with a null sprite, so that Finish runs and gives the load
// slot back.
void DownloadPortrait(const std::string& url, std::function<void(AvatarLoader::SpritePtr)> done) {
    auto request = engine::WebRequest::Get(url);
    request->SetTimeout(AvatarManager::kPortraitTimeoutSeconds);
    request->SetMaxBytes(AvatarManager::kMaxPortraitBytes);
    request->OnCompleted([url, done](engine::AsyncOperation& op) {
        const auto& reply = static_cast<const engine::WebRequest&>(op);
        AvatarLoader::SpritePtr sprite;
        if (reply.result() == engine::WebRequest::Result::Success)
            sprite = AvatarLoader::DecodeWebPicture(url, reply.data());
        done(sprite);
    });
    request->Send();
}

void LoadBuiltin(const std::string& path, std::function<void(AvatarLoader::SpritePtr)> done) {
    KStore::AssetManager::Instance().LoadAssetAsync<engine::Sprite>(
        path, [done](std::shared_ptr<engine::Sprite> sprite) { done(std::move(sprite)); }, ".jpg");
}

}  // namespace

AvatarLoader::SpritePtr AvatarLoader::DecodeWebPicture(const std::string& url, const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const std::uint8_t kJpeg[] = {0xff, 0xd8, 0xff};
    auto startsWith = [&](const std::uint8_t* sig, size_t n) {
        return bytes.size() >= n && std::equal(sig, sig + n, bytes.begin());
    };
    if (!startsWith(kPng, sizeof kPng) && !startsWith(kJpeg, sizeof kJpeg)) {
        engine::Log::Error("头像图片不是PNG或JPEG，已拒绝: " + url);
        return nullptr;
    }
    auto texture = engine::Texture2D::DecodePng(url, bytes, AvatarManager::kMaxPortraitSide);
    if (!texture) {
        engine::Log::Error("头像图片无法解码或超过" + std::to_string(AvatarManager::kMaxPortraitSide) + "像素: " + url);
        return nullptr;
    }
    return engine::Sprite::Create(
        texture, {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())}, {0, 0}, 100, url);
}

bool AvatarLoader::IsWebAddress(const std::string& text) {
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

std::string AvatarLoader::BuiltinPath(const std::string& text) {
    static const char* kBase = "UI/Texture/Match/HeadPortrait/ms_touxiang_";
    bool known = text.size() == 1 && text[0] >= '1' && text[0] <= '6';
    return kBase + (known ? text : std::string("1"));
}

void AvatarLoader::Load() {
    // Counted before the fetch starts, because the fetch may answer at once and Finish takes the
    // count down again. A loader set from outside must therefore call done exactly once.
    LoadingNum += 1;
    IsStart = true;
    // The loader may be dropped by a release while it runs; the load holds it alive.
    auto done = [self = shared_from_this()](SpritePtr sprite) { self->Finish(std::move(sprite)); };
    // A portrait comes from the web only over https; any other address shows portrait 1.
    if (Avatar.rfind("https://", 0) == 0) {
        if (AvatarManager::webLoader) AvatarManager::webLoader(Avatar, done);
        else DownloadPortrait(Avatar, done);
    } else {
        if (IsWebAddress(Avatar)) engine::Log::Warning("头像地址不是https，不下载: " + Avatar);
        std::string path = BuiltinPath(Avatar);
        if (AvatarManager::builtinLoader) AvatarManager::builtinLoader(path, done);
        else LoadBuiltin(path, done);
    }
}

void AvatarLoader::Finish(SpritePtr sprite) {
    LoadingNum -= 1;
    Sprite = std::move(sprite);
    auto callbacks = std::move(OnLoaded);
    OnLoaded.clear();
    for (auto& cb : callbacks)
        if (cb) cb(Sprite);
    // Runs a copy, because Completed calls Destroy, which empties OnComplete while the function is
    // still executing.
    if (auto complete = OnComplete) complete(*this);
}

void AvatarManager::GetAvatar(const std::string& avatar, std::function<void(SpritePtr)> onLoaded) {
    // Any request, even one served from the cache, calls off a delayed release.
    pendingDestroy_ = 0;
    std::string key = avatar.empty() ? "1" : avatar;
    // A failed load is cached too, as a null sprite, so its text is not fetched again until the
    // entry is evicted or the cache released.
    if (auto it = Avatars.find(key); it != Avatars.end()) {
        if (onLoaded) onLoaded(it->second);
        return;
    }
    if (auto* loader = Loaders.Find(key)) {
        (*loader)->OnLoaded.push_back(std::move(onLoaded));
        return;
    }
    auto loader = std::make_shared<AvatarLoader>();
    loader->Avatar = key;
    loader->OnComplete = [this](AvatarLoader& l) { Completed(l); };
    loader->OnLoaded.push_back(std::move(onLoaded));
    Loaders.Set(key, loader);
    Schedule();
}

KStore::Task<AvatarManager::SpritePtr> AvatarManager::GetAvatar(const std::string& avatar) {
    KStore::TaskCompletionSource<SpritePtr> source;
    GetAvatar(avatar, [source](SpritePtr sprite) { source.SetResult(std::move(sprite)); });
    return source.GetTask();
}

void AvatarManager::Schedule() {
    if (AvatarLoader::LoadingNum >= Thread) return;
    for (auto& [key, loader] : Loaders) {
        if (loader->IsStart) continue;
        auto keep = loader;  // Load may answer at once and drop the map entry
        keep->Load();
        // The loop must end here: Load may have erased entries, so its iterator can't be used
        // again.
        return;
    }
}

void AvatarManager::Completed(AvatarLoader& loader) {
    std::string key = loader.Avatar;
    // Keeps the loader alive past Erase, since it is still used below.
    auto keep = Loaders.Find(key) ? *Loaders.Find(key) : nullptr;
    Loaders.Erase(key);
    Avatars[key] = loader.Sprite;
    // The order is that of finished loads; a cache hit does not renew an entry. The 52nd text
    // pushes out the one at the front.
    CacheKeys.remove(key);
    CacheKeys.push_back(key);
    if (static_cast<int>(CacheKeys.size()) > CacheNum) {
        std::string oldest = CacheKeys.front();
        CacheKeys.pop_front();
        ReleasePicture(Avatars[oldest]);
        Avatars.erase(oldest);
    }
    loader.Destroy();
    Schedule();
}

// The reference matters: a copied pointer would raise use_count to 2, and Release would never run.
// The caller's pointer is emptied in every case.
void AvatarManager::ReleasePicture(SpritePtr& sprite) {
    // Only downloaded pictures belong to the cache, and only while nobody else shows them.
    if (sprite && sprite->Name().rfind("http", 0) == 0 && sprite.use_count() == 1) sprite->Release();
    sprite.reset();
}

void AvatarManager::Destroy() {
    for (auto& [key, sprite] : Avatars) ReleasePicture(sprite);
    Avatars.clear();
    // Callbacks are collected here and run only after the maps are empty, so one that calls
    // GetAvatar cannot change Loaders during the loop.
    std::vector<std::function<void(SpritePtr)>> dropped;
    for (auto& [key, loader] : Loaders) {
        for (auto& cb : loader->OnLoaded) dropped.push_back(std::move(cb));
        loader->Destroy();
    }
    Loaders.Clear();
    CacheKeys.clear();
    pendingDestroy_ = 0;
    // Requests dropped by the release are answered, with no picture.
    for (auto& cb : dropped)
        if (cb) cb(nullptr);
}

void AvatarManager::Destroy(float delay) {
    if (pendingDestroy_ != 0) return;
    // Destroy(5) posts generation 1, a request clears it, a second Destroy(5) posts 2: the first
    // timer finds 2 instead of 1 and does nothing.
    int generation = ++destroyGeneration_;
    pendingDestroy_ = generation;
    engine::Dispatcher::Post(
        [generation] {
            if (!Singleton<AvatarManager>::HasInstance()) return;
            auto& self = Instance();
            if (self.pendingDestroy_ == generation) self.Destroy();
        },
        delay);
}
