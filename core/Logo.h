#pragma once
// A stand-alone splash facility: Logo shows the sprites of the packaged resource "K_Logo"
// one second each in its image; LogoManager starts the splash scene "Logo" and reports the
// end of the sequence. The game's own boot shows its splash in the start-up screen.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Graphic.h"

namespace KStore::Logo {

class Logo : public engine::Behaviour {
public:
    static constexpr float const_time = 1.0f;

    engine::Ref<engine::Image> image;
    std::vector<std::shared_ptr<engine::Sprite>> logo_sprites;

    // Shows the sprite at its texture-rectangle size, scaled down uniformly to fit the screen.
    static void SetImageSprite(engine::Image* _image, const std::shared_ptr<engine::Sprite>& _sprite);

    bool over() const { return over_; }
    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("image", image); }

private:
    int sprite_index = 0;
    float play_time = 0;
    bool over_ = true;
};

class LogoManager {
public:
    static inline std::function<void()> LogoPlayOver;
    static inline bool IsOver = false;

    // Starts loading the scene "Logo". The sequence is over only when the scene's Logo
    // reports its end.
    static void StartLogo();
    static void NotifyLogoPlayOver();
};

}  // namespace KStore::Logo
