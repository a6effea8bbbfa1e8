#pragma once
// Small helpers the single-player screens share: sounds and music, toasts, showing widgets,
// texts of the text table, the portrait fix-up and the grey look of a button.
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace ScreenUtil {
// A screen as a callback that may come after its close sees it: the screen while it is open,
// else none.
template <typename T>
class Alive {
public:
    explicit Alive(T* ui) : weak_(std::static_pointer_cast<T>(ui->shared_from_this())) {}
    T* get() const {
        auto s = weak_.lock();
        return s && !s->IsClose() ? s.get() : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }

private:
    std::weak_ptr<T> weak_;
};

void Sound(int id);
void Music(int track);
void Toast(const std::string& text);
// Shows or hides the widget's object (nothing for an empty widget).
void Show(engine::Component* widget, bool shown);
void Show(engine::SceneObject* object, bool shown);
// Row `id` of the text table, or empty (the table reports a missing row).
std::string Text(int id);
// The player's current skin, 0 first made the starter skin 20001 and stored back.
int CurrentSkinId();
// The portrait and nickname fix-up the menu's head photo and the ranking buttons run: the
// SDK user the user-info component on `button` knows gives its nickname and portrait where
// they differ; without an SDK user a player with no portrait number gets a random portrait
// 1..6 and the nickname "玩家" + id. `then` runs after it.
void FixUpPortraitAndName(engine::SceneObject* button, void (*then)());
// The unlimited-time ranking buttons: the fix-up above, then rows 1..200 of the ranking and,
// once they arrive, the ranking screen.
void OpenUnlimitedTimeRanking(engine::SceneObject* button);
// Runs `action` after `seconds` of scaled time on the framework's routine runner.
void After(float seconds, std::function<void()> action);
}  // namespace ScreenUtil
