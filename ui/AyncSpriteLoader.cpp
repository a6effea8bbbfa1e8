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

struct Loads {
    // The latest request per target (by instance id); ids are never reused.
    std::map<int, int> latest;
    // What each running request does when its sprite arrives, by request. The loads are
    // held here and not by the sources, so a runtime reset frees them even when a source
    // never answers.
    std::map<int, Completion> pending;
};

Loads& loads() { return KStore::RuntimeState<Loads>(); }

int NewRequest(const engine::Object* target) {
    static int counter = 0;  // never reset: a request from before a reset matches nothing
    int token = ++counter;
    if (target) loads().latest[target->GetInstanceID()] = token;
    return token;
}

// True when the request is still the target's latest; the entry is dropped once served.
bool Current(int id, int token) {
    auto& latest = loads().latest;
    auto it = latest.find(id);
    if (it == latest.end() || it->second != token) return false;
    latest.erase(it);
    return true;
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
    int token = NewRequest(image);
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
        bool current = Current(id, token);
        if (current) CheckNullAndSet(ref.get(), sprite);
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
        if (!Current(id, token) || !ref) return;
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
