#pragma once
// Puts an asynchronously loaded sprite into an image (or a sprite renderer) when it
// arrives, if the target still exists. LoadHide hides the image's object until then. Each
// target remembers its latest request: a sprite that arrives for an older request is
// dropped, so the picture asked for last is the one that stays; a LoadOnly that replaces a
// pending LoadHide keeps the image hidden until its own answer, then shows it. Running
// loads belong to the loader, not to their sources: a runtime reset frees them, and an
// answer that arrives after it does nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Task.h"

namespace engine {
class Image;
class Sprite;
class SpriteRenderer;
}  // namespace engine

class AyncSpriteLoader {
public:
    using SpriteCallback = std::function<void(std::shared_ptr<engine::Sprite>)>;
    // Starts a load and calls back once with the sprite or none.
    using SpriteSource = std::function<void(SpriteCallback)>;

    static void LoadHide(engine::Image* image, SpriteSource source,
                         std::function<void(engine::Image*)> callback = nullptr);
    static void LoadOnly(engine::Image* image, SpriteSource source);
    static void LoadOnly(engine::Image* image, SpriteSource source, std::vector<engine::Image*> others);
    static void LoadOnly(engine::Image* image, SpriteSource source,
                         std::function<void(engine::Image*, std::shared_ptr<engine::Sprite>)> complete);
    static void LoadOnly(engine::SpriteRenderer* renderer, SpriteSource source);
    // A load the caller has already started. One that fails leaves the target untouched (a
    // hidden image stays hidden) and logs the failure.
    using StartedSprite = KStore::Task<std::shared_ptr<engine::Sprite>>;
    static void LoadOnly(engine::Image* image, StartedSprite started);
    static void LoadOnly(engine::SpriteRenderer* renderer, StartedSprite started);
    static void LoadOnly(engine::Image* image, StartedSprite started, std::vector<engine::Image*> others);
    static void CheckNullAndSet(engine::Image* image, const std::shared_ptr<engine::Sprite>& sprite,
                                const std::string& img_path = "");
    static void CheckNullAndSet(engine::SpriteRenderer* renderer, const std::shared_ptr<engine::Sprite>& sprite,
                                const std::string& img_path = "");
    // A source loading the sprite at a resources path through the asset door.
    static SpriteSource FromStarted(StartedSprite started);
    static SpriteSource FromPath(const std::string& path, const std::string& suffix = ".png");
};
