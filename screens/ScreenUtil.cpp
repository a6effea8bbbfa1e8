/*
 * Null-tolerant wrappers around audio, toasts and widgets, a delayed call, and the profile fix-up
 * that leads into the unlimited-time ranking. The fix-up asks ScreenLinks for the SDK user,
 * updates the player data and then runs the next step, which requests the rows and opens the
 * screen through ScreenOpeners.
 */
#include "screens/ScreenUtil.h"

#include "core/AudioCtr.h"
#include "core/RoutineRunner.h"
#include "engine/Routine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/Portrait.h"
#include "screens/ScreenLinks.h"
#include "screens/ScreenOpeners.h"
#include "tables/CSVTables.h"
#include "ui/MessageManager.h"

namespace ScreenUtil {

namespace {
// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle once After() has returned.
engine::Routine Delayed(float seconds, std::function<void()> action) {
    co_await engine::WaitForSeconds{seconds};
    if (action) action();
}
}  // namespace

void After(float seconds, std::function<void()> action) { KStore::RoutineRunner::Run(Delayed(seconds, std::move(action))); }

void Sound(int id) {
    if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetSoundEffect(id);
}

void Music(int track) {
    if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetBgMusic(track);
}

void Toast(const std::string& text) {
    if (MessageManager* m = MessageManager::Instance()) m->AddTips(text);
}

void Show(engine::Component* widget, bool shown) {
    if (widget) widget->sceneObject()->SetActive(shown);
}

void Show(engine::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

std::string Text(int id) {
    auto row = CSVText::GetText(id);
    return row ? row->text() : std::string();
}

int CurrentSkinId() {
    PlayeData& p = PlayeData::Instance();
    if (p.playerSkinId == 0) p.playerSkinId = 20001;
    return p.playerSkinId;
}

// `then` is a plain function pointer, so only a lambda without captures can be passed.
void FixUpPortraitAndName(engine::SceneObject* button, void (*then)()) {
    ScreenLinks::Get().userInfo(button, [then](const std::optional<SdkUserInfo>& user) {
        PlayeData& p = PlayeData::Instance();
        if (user) {
            // An edit is sent only when the value differs. The local copy is set without waiting
            // for the reply, so the next fix-up sees equal values and sends nothing.
            if (user->nickName != p.nickName) {
                PlayerSystem::Instance().SendMessage_PlayerEdit(1, user->nickName, 0, nullptr);
                p.nickName = user->nickName;
            }
            if (user->avatarUrl != p.showIconUrl) {
                PlayerSystem::Instance().SendMessage_PlayerEdit(8, user->avatarUrl, 0, nullptr);
                p.showIconUrl = user->avatarUrl;
            }
        } else {
            Portrait::ChooseOnce();
        }
        // Runs on both branches, so a player without an SDK user still goes on to the next step.
        if (then) then();
    });
}

void OpenUnlimitedTimeRanking(engine::SceneObject* button) {
    FixUpPortraitAndName(button, [] {
        ScreenLinks::Get().unlimitedRankInfo(1, 200, [](bool ok) {
            // When the request fails, no screen opens and the player stays where they are.
            if (ok) ScreenOpeners::Open("UIMatchUnlimitedTimeRanking");
        });
    });
}

}  // namespace ScreenUtil
