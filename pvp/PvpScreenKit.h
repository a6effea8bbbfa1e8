#pragma once
// Small helpers the PVP screens share: the click sound, showing a widget's object, an
// ancestor of a widget (the templates group a text or an image under holders), and the
// lifetime of what a screen starts.
#include <memory>
#include <vector>

#include "core/AudioCtr.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"

namespace PvpScreenKit {

inline void Click() {
    if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetSoundEffect(3);
}

inline void Show(engine::Object* o, bool shown) {
    if (auto* go = dynamic_cast<engine::SceneObject*>(o)) go->SetActive(shown);
    else if (auto* c = dynamic_cast<engine::Component*>(o)) c->sceneObject()->SetActive(shown);
}

inline engine::SceneObject* ParentOf(engine::Component* c, int up = 1) {
    if (!c) return nullptr;
    engine::Transform* t = c->transform();
    for (int i = 0; i < up && t; ++i) t = t->parent();
    return t ? t->sceneObject() : nullptr;
}

// What a screen starts that may outlast it: its own routines and tweens, and the callbacks
// it hands out (a video's reward, a tween's end), which hold a token instead of the screen.
// End() (the screen's close) stops the routines, kills the tweens and lets every token
// expire; destruction does the same without the routine scheduler, which a runtime reset
// has already cleared when it destroys a screen.
class Life {
public:
    using Token = std::weak_ptr<const int>;
    Life() = default;
    Life(const Life&) = delete;
    Life& operator=(const Life&) = delete;
    ~Life() {
        alive_.reset();
        KillTweens();
    }

    Token token() const { return alive_; }
    bool alive() const { return alive_ != nullptr; }
    static bool Alive(const Token& t) { return !t.expired(); }

    // `f` as a callback that does nothing once the screen is gone, whatever it is passed.
    template <typename F>
    auto Guard(F f) const {
        return [alive = token(), f = std::move(f)](auto&&...) mutable {
            if (!alive.expired()) f();
        };
    }
    engine::RoutineHandle Run(engine::Routine routine) {
        if (!alive_) return {};
        engine::RoutineHandle h = engine::Routines::Start(std::move(routine));
        if (h) routines_.push_back(h);
        return h;
    }
    template <typename T>
    std::shared_ptr<T> Track(std::shared_ptr<T> tween) {
        if (!tween) return tween;
        if (!alive_) {
            tween->Kill();
            return tween;
        }
        if (tweens_.size() >= 64)
            std::erase_if(tweens_, [](const std::weak_ptr<engine::tween::Tween>& w) { return w.expired(); });
        tweens_.push_back(tween);
        return tween;
    }
    void End() {
        if (!alive_) return;
        alive_.reset();
        auto routines = std::move(routines_);
        routines_.clear();
        for (engine::RoutineHandle h : routines) engine::Routines::Stop(h);
        KillTweens();
    }

private:
    void KillTweens() {
        auto tweens = std::move(tweens_);
        tweens_.clear();
        for (auto& w : tweens)
            if (auto t = w.lock()) t->Kill();
    }
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    std::vector<engine::RoutineHandle> routines_;
    std::vector<std::weak_ptr<engine::tween::Tween>> tweens_;
};

}  // namespace PvpScreenKit
