#include "screens/ScreenUtil.h"

#include "core/AudioCtr.h"
#include "core/RoutineRunner.h"
#include "engine/Routine.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "screens/ScreenLinks.h"
#include "screens/ScreenOpeners.h"
#include "tables/CSVTables.h"
#include "ui/MessageManager.h"

namespace ScreenUtil {

namespace {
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

int GiveBuiltinPortrait() {
    PlayeData& p = PlayeData::Instance();
    const int n = engine::Random::Range(1, 7);
    PlayerSystem::Instance().SendMessage_PlayerEdit(1, engine::Format("玩家{0}", p.playerId), 0, nullptr);
    p.playerShowIconId = n;
    PlayerSystem::Instance().Save(PlayerSystem::playerShowIconId_Name, std::to_string(n));
    PlayerSystem::Instance().SendMessage_PlayerEdit(8, std::to_string(n), 0, nullptr);
    return n;
}

void FixUpPortraitAndName(engine::SceneObject* button, void (*then)()) {
    ScreenLinks::Get().userInfo(button, [then](const std::optional<SdkUserInfo>& user) {
        PlayeData& p = PlayeData::Instance();
        if (user) {
            if (user->nickName != p.nickName) {
                PlayerSystem::Instance().SendMessage_PlayerEdit(1, user->nickName, 0, nullptr);
                p.nickName = user->nickName;
            }
            if (user->avatarUrl != p.showIconUrl) {
                PlayerSystem::Instance().SendMessage_PlayerEdit(8, user->avatarUrl, 0, nullptr);
                p.showIconUrl = user->avatarUrl;
            }
        } else if (p.playerShowIconId == 0) {
            GiveBuiltinPortrait();
        }
        if (then) then();
    });
}

void OpenUnlimitedTimeRanking(engine::SceneObject* button) {
    FixUpPortraitAndName(button, [] {
        ScreenLinks::Get().unlimitedRankInfo(1, 200, [](bool ok) {
            if (ok) ScreenOpeners::Open("UIMatchUnlimitedTimeRanking");
        });
    });
}

}  // namespace ScreenUtil
