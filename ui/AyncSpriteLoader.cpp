#include "ui/AyncSpriteLoader.h"

#include <map>

#include "core/AssetLoading.h"
#include "core/RuntimeState.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/assets/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace {

using Completion = std::function<void(std::shared_ptr<engine::Sprite>)>;

struct Latest {
    int token = 0;
    // A LoadHide of this target has not been answered: whichever request is latest shows
    // the image when its answer comes.
    bool hidden = false;
};

struct Loads {
    // The latest request per target (by instance id); ids are never reused.
    std::map<int, Latest> latest;
    // What each running request does when its sprite arrives, by request. The loads are
    // held here and not by the sources, so a runtime reset frees them even when a source
    // never answers.
    std::map<int, Completion> pending;
};

Loads& loads() { return KStore::RuntimeState<Loads>(); }

// A request that supersedes a pending LoadHide takes its hide over.
int NewRequest(const engine::Object* target, bool hides = false) {
    static int counter = 0;  // never reset: a request from before a reset matches nothing
    int token = ++counter;
    if (target) {
        Latest& latest = loads().latest[target->GetInstanceID()];
        latest.token = token;
        latest.hidden = latest.hidden || hides;
    }
    return token;
}

// True when the request is still the target's latest; the entry is dropped once served.
// `hidden` tells whether the target waits hidden for this answer.
bool Current(int id, int token, bool* hidden = nullptr) {
    auto& latest = loads().latest;
    auto it = latest.find(id);
    if (it == latest.end() || it->second.token != token) return false;
    if (hidden) *hidden = it->second.hidden;
    latest.erase(it);
    return true;
}

// Shows an image a superseded LoadHide left hidden.
void ShowIfHidden(engine::Image* image, bool hidden) {
    if (image && hidden) image->sceneObject()->SetActive(true);
}

// Starts the source with a handle that finds the completion by request: an answer after
// the first, or after a reset, finds nothing and is dropped.
void Run(const AyncSpriteLoader::SpriteSource& source, int token, Completion complete) {
    if (!source) {
        complete(nullptr);
        return;
    }
    loads().pending[token] = std::move(complete);
    source([token](std::shared_ptr<engine::Sprite> sprite) {
        auto& pending = loads().pending;
        auto it = pending.find(token);
        if (it == pending.end()) return;
        Completion done = std::move(it->second);
        pending.erase(it);
        done(std::move(sprite));
    });
}

}  // namespace

void AyncSpriteLoader::LoadHide(engine::Image* image, SpriteSource source, std::function<void(engine::Image*)> callback) {
    if (!image) return;
    image->sceneObject()->SetActive(false);
    engine::Ref<engine::Image> ref(image);
    int id = image->GetInstanceID();
    int token = NewRequest(image, true);
    Run(source, token, [ref, id, token, callback](std::shared_ptr<engine::Sprite> sprite) {
        if (!Current(id, token) || !ref) return;
        ref->sceneObject()->SetActive(true);
        ref->SetSprite(sprite);
        if (callback) callback(ref.get());
    });
}

void AyncSpriteLoader::LoadOnly(engine::Image* image, SpriteSource source) {
    LoadOnly(image, std::move(source), std::vector<engine::Image*>{});
}

void AyncSpriteLoader::LoadOnly(engine::Image* image, SpriteSource source, std::vector<engine::Image*> others) {
    engine::Ref<engine::Image> ref(image);
    int id = image ? image->GetInstanceID() : 0;
    int token = NewRequest(image);
    std::vector<engine::Ref<engine::Image>> rest(others.begin(), others.end());
    Run(source, token, [ref, id, token, rest](std::shared_ptr<engine::Sprite> sprite) {
        bool hidden = false;
        if (Current(id, token, &hidden)) {
            ShowIfHidden(ref.get(), hidden);
            CheckNullAndSet(ref.get(), sprite);
        }
        for (const auto& other : rest)
            if (other) other->SetSprite(sprite);
    });
}

void AyncSpriteLoader::LoadOnly(engine::Image* image, SpriteSource source,
                                std::function<void(engine::Image*, std::shared_ptr<engine::Sprite>)> complete) {
    engine::Ref<engine::Image> ref(image);
    int id = image ? image->GetInstanceID() : 0;
    int token = NewRequest(image);
    Run(source, token, [ref, id, token, complete](std::shared_ptr<engine::Sprite> sprite) {
        bool hidden = false;
        if (!Current(id, token, &hidden) || !ref) return;
        ShowIfHidden(ref.get(), hidden);
        ref->SetSprite(sprite);
        if (complete) complete(ref.get(), sprite);
    });
}

void AyncSpriteLoader::LoadOnly(engine::SpriteRenderer* renderer, SpriteSource source) {
    engine::Ref<engine::SpriteRenderer> ref(renderer);
    int id = renderer ? renderer->GetInstanceID() : 0;
    int token = NewRequest(renderer);
    Run(source, token, [ref, id, token](std::shared_ptr<engine::Sprite> sprite) {
        if (Current(id, token)) CheckNullAndSet(ref.get(), sprite);
    });
}

void AyncSpriteLoader::LoadOnly(engine::Image* image, StartedSprite started) {
    LoadOnly(image, FromStarted(std::move(started)));
}

void AyncSpriteLoader::LoadOnly(engine::SpriteRenderer* renderer, StartedSprite started) {
    LoadOnly(renderer, FromStarted(std::move(started)));
}

void AyncSpriteLoader::LoadOnly(engine::Image* image, StartedSprite started, std::vector<engine::Image*> others) {
    LoadOnly(image, FromStarted(std::move(started)), std::move(others));
}

AyncSpriteLoader::SpriteSource AyncSpriteLoader::FromStarted(StartedSprite started) {
    return [started](SpriteCallback done) {
        started.ContinueWith([started, done] {
            if (started.IsFaulted()) {
                try {
                    std::rethrow_exception(started.Exception());
                } catch (const std::exception& e) {
                    engine::Log::Error(std::string("AyncSpriteLoader: the sprite load failed: ") + e.what());
                } catch (...) {
                    engine::Log::Error("AyncSpriteLoader: the sprite load failed");
                }
                return;
            }
            done(started.Result());
        });
    };
}

void AyncSpriteLoader::CheckNullAndSet(engine::Image* image, const std::shared_ptr<engine::Sprite>& sprite,
                                       const std::string&) {
    if (image) image->SetSprite(sprite);
}

void AyncSpriteLoader::CheckNullAndSet(engine::SpriteRenderer* renderer, const std::shared_ptr<engine::Sprite>& sprite,
                                       const std::string&) {
    if (renderer) renderer->SetSprite(sprite);
}

AyncSpriteLoader::SpriteSource AyncSpriteLoader::FromPath(const std::string& path, const std::string& suffix) {
    return [path, suffix](SpriteCallback done) {
        KStore::AssetLoading::LoadAssetAsync<engine::Sprite>(path, std::move(done), suffix);
    };
}
