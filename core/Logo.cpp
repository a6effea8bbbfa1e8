/*
 * Plays a splash as a timed run of sprites. Start loads them and shows the first, Update counts
 * the time down and moves on by one, and after the last it tells LogoManager, which sets IsOver
 * and calls LogoPlayOver if one is set.
 */
#include "core/Logo.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/assets/Resources.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_COMPONENT_AS(KStore::Logo::Logo, "KStore.Logo.Logo");

namespace KStore::Logo {

void Logo::SetImageSprite(engine::Image* _image, const std::shared_ptr<engine::Sprite>& _sprite) {
    if (!_image || !_sprite) return;
    _image->SetSprite(_sprite);
    engine::Vector2 size = _sprite->GetRect().size();
    if (size.x <= 0 || size.y <= 0) {
        engine::Log::Error("");
        size = {0, 0};
    } else {
        float sw = static_cast<float>(engine::Screen::width());
        float sh = static_cast<float>(engine::Screen::height());
        // One factor for both axes keeps the proportions: 2000x1000 on a 1000x800 screen is scaled
        // by min(0.5, 0.8) to 1000x500.
        if (size.x > sw || size.y > sh) size = size * std::min(sw / size.x, sh / size.y);
    }
    if (auto* rect = _image->rectTransform()) rect->SetSizeDelta(size);
}

void Logo::Start() {
    logo_sprites = engine::Resources::LoadAll<engine::Sprite>("K_Logo");
    if (!logo_sprites.empty() && image) {
        sprite_index = 0;
        SetImageSprite(image.get(), logo_sprites[0]);
        play_time = const_time;
        over_ = false;
    } else {
        over_ = true;
    }
}

void Logo::Update() {
    if (over_) return;
    play_time -= engine::Time::deltaTime();
    if (play_time > 0) return;
    ++sprite_index;
    if (sprite_index >= static_cast<int>(logo_sprites.size())) {
        // Set before the notification, so later frames return at the top and the end is reported
        // once.
        over_ = true;
        LogoManager::NotifyLogoPlayOver();
        return;
    }
    SetImageSprite(image.get(), logo_sprites[sprite_index]);
    play_time = const_time;
}

void LogoManager::StartLogo() {
    IsOver = false;
    engine::SceneManager::LoadSceneAsync("Logo");
}

void LogoManager::NotifyLogoPlayOver() {
    IsOver = true;
    if (LogoPlayOver) LogoPlayOver();
}

}  // namespace KStore::Logo
