/*
 * Runs the hell-mode popup and decides what a press on its play button costs. FaceNow picks the
 * face to show and Play acts by the same order, both from the live player data. Starts that need a
 * battle go through Start, which holds the screen's in-flight flag, asks the server for a battle
 * id and only then lets the caller pay and enter. The video branch starts no match: it adds a
 * stamina point, and the player presses again.
 */
#include "screens/UIMatchHellModePlay.h"

#include <memory>

#include "core/AppManager.h"
#include "core/Util.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "player/GameSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "player/PlayerSystem.h"
#include "screens/MatchSetUps.h"
#include "screens/ScreenUtil.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKManager.h"
#include "tables/CSVTables.h"
#include "ui/NumChange.h"
#include "ui/UIWidgetBinds.h"

using ScreenUtil::Show;

namespace HellEntry {

int Price() {
    auto config = CSVGame_config::GetGame_config(1);
    return config ? config->hell_mode_consume() : 0;
}

// A missing config row gives a limit of 0, so the video is not offered and the choice falls to
// gold.
int VideoLimit() {
    auto config = CSVGame_config::GetGame_config(1);
    return config ? config->advGetPhysicalStrengthNum() : 0;
}

// Must keep the same order as Play, or the button would show one cost and take another. With no
// stamina and a limit of 3, a count of 2 shows the video and a count of 3 shows gold. The gold
// face does not depend on the balance; Play checks that on the press.
Face FaceNow() {
    const PlayeData& p = PlayeData::Instance();
    if (p.physicalStrength > 0) return Face::Play;
    if (p.AdvGetPhysicalStrengthNum < VideoLimit()) return Face::Adv;
    return Face::Gold;
}

namespace {
// Sets the game type itself because the free start gets here without passing through Play.
void Enter() {
    AppManager::curGameType = GameType::HellMode;
    MatchSetUps::EnterGame(GameType::HellMode, [] { MatchSetUps::SetUpHell(); });
}
// The start request with play type 5; `withBattle` runs only with a battle id, and gets the
// guard's release for a later step that fails. A reply without one releases the guard; with
// one the match is under way and the guard stays.
void Start(bool& inFlight, std::function<bool()> alive, std::function<void(std::function<void()>)> withBattle) {
    if (inFlight) return;
    inFlight = true;
    // The flag is a member of the screen, so this pointer is good only while the screen exists.
    // Every later write through it comes after an alive() check.
    bool* guard = &inFlight;
    GameSystem::Instance().SendMessage_GameStart(5, [guard, alive, withBattle](const std::optional<std::string>& id) {
        // If the screen has closed before the reply, the reply is ignored: nothing is spent and no
        // match is entered.
        if (!(alive && alive())) return;
        if (!MatchSetUps::HasBattleId(id)) {
            *guard = false;
            return;
        }
        // Hands the release to the next step, which may finish much later; that is why it checks
        // alive() again.
        withBattle([guard, alive] {
            if (alive && alive()) *guard = false;
        });
    });
}
}  // namespace

void Play(bool& inFlight, std::function<void()> refresh, std::function<bool()> alive) {
    AppManager::curGameType = GameType::HellMode;
    PlayeData& p = PlayeData::Instance();
    if (p.physicalStrength >= 1) {
        // The release is not used here, as nothing after the battle id can be refused. The point
        // is taken in memory first and the new value is then saved, so 2 becomes 1 and "1" is
        // stored.
        Start(inFlight, alive, [](const std::function<void()>&) {
            PlayeData& q = PlayeData::Instance();
            --q.physicalStrength;
            PlayerSystem::Instance().Save("PhysicalStrength", std::to_string(q.physicalStrength));
            Enter();
        });
    } else if (p.AdvGetPhysicalStrengthNum < VideoLimit()) {
        OVSDKManager::Instance().Reward_video_type = 13;
        OVSDKManager::Instance().Reward_video_explain = "地狱玩法体力";
        AppManager::AdvGameType = GameType::HellMode;
        // The reward raises both the stamina and the count of videos used, so each video also
        // moves the player towards the limit. The in-flight flag is not involved, because no
        // battle is requested.
        SDKManager::Instance().ShowADVideo(QmrAnalytics::eAdvType::ResurrectionAdv, [refresh] {
            PlayeData& q = PlayeData::Instance();
            ++q.physicalStrength;
            ++q.AdvGetPhysicalStrengthNum;
            // Redraws after both counters have changed, so FaceNow sees the new point and picks
            // the play face.
            Util::Evaluate(refresh);
            PlayerSystem::Instance().Save("PhysicalStrength", std::to_string(q.physicalStrength));
            PlayerSystem::Instance().Save("AdvGetPhysicalStrengthNum", std::to_string(q.AdvGetPhysicalStrengthNum));
        }, false);
    } else if (p.gold >= Price()) {
        // The guard stays held through the gold edit that the battle id starts; a refused edit
        // releases it and says why.
        Start(inFlight, alive, [price = Price()](const std::function<void()>& release) {
            // The edit carries the negative price with "_2" after it: a price of 500 is sent as
            // "-500_2". The match is entered from the success callback, so a refused edit never
            // leads into it.
            PlayerSystem::Instance().SendMessage_PlayerEdit(7, engine::Format("{0}_2", -price), 0, [] { Enter(); },
                                                            [release](const std::string& message) {
                                                                SayGoldEditRefused(message);
                                                                release();
                                                            });
        });
    } else {
        ScreenUtil::Toast("金币不足");
    }
}

void FreePlay(bool& inFlight, std::function<bool()> alive) {
    // Nothing is paid, so the battle id leads straight to the match and the release is ignored.
    Start(inFlight, alive, [](const std::function<void()>&) { Enter(); });
}

void SayGoldEditRefused(const std::string& message) {
    // An empty message means that no reply came. The log and the toast word that case differently,
    // while a real message goes to both unchanged.
    engine::Log::Warning("地狱模式扣除金币失败: " + (message.empty() ? std::string("无应答") : message));
    ScreenUtil::Toast(message.empty() ? std::string(PlayerNet::kNetworkFailText) : message);
}

}  // namespace HellEntry

UIMatchHellModePlay::UIMatchHellModePlay() {
    type = EUIType::UIMatchHellModePlay;
    asset_name = "UI_MatchHellModePlay";
}

void UIMatchHellModePlay::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    PlayBtn = b->Widget<engine::Button>("PlayBtn");
    FreePlayBtn = b->Widget<engine::Button>("FreePlayBtn");
    ExplanationCloseBtn = b->Widget<engine::Button>("ExplanationCloseBtn");
    ExplanationBtn = b->Widget<engine::Button>("ExplanationBtn");
    // Each pair holds the address of a member and its widget name, so one loop binds all the
    // texts. A new text needs its pair here, or its ref stays empty.
    for (auto [ref, name] : {std::pair{&Title, "Title"}, {&DescribeText, "DescribeText"},
                             {&PassDescribeText, "PassDescribeText"}, {&PlayConsume, "PlayConsume"},
                             {&GoldNum, "GoldNum"}, {&Explain1, "Explain1"}, {&Explain2, "Explain2"},
                             {&Explain3, "Explain3"}, {&Explain4, "Explain4"}})
        *ref = b->Widget<engine::Text>(name);
    ExplanationBg = b->Widget<engine::SceneObject>("ExplanationBg");
    Play = b->Widget<engine::SceneObject>("Play");
    Adv = b->Widget<engine::SceneObject>("Adv");
    Gold = b->Widget<engine::SceneObject>("Gold");

    if (Title) Title->SetText(ScreenUtil::Text(40063));
    const PlayeData& p = PlayeData::Instance();
    // One clear is enough to swap both the button and the description. With a count of 3 the free
    // button shows and text 40067 is formatted with 3; with 0 the paid button and text 40064 show.
    const bool cleared = p.AllPassCountHellMode > 0;
    Show(PlayBtn.get(), !cleared);
    Show(FreePlayBtn.get(), cleared);
    if (cleared) {
        if (PassDescribeText) PassDescribeText->SetText(engine::Format(ScreenUtil::Text(40067), p.AllPassCountHellMode));
    } else if (DescribeText) {
        DescribeText->SetText(ScreenUtil::Text(40064));
    }
    Show(DescribeText.get(), !cleared);
    Show(PassDescribeText.get(), cleared);
    if (PlayConsume) PlayConsume->SetText(std::to_string(HellEntry::Price()));
    if (GoldNum) GoldNum->SetText(NumChange::ChangeNum(p.gold));
    RefreshPlayBtn();
}

// Exactly one of the three faces is shown. This runs when the screen starts and again after a
// video reward.
void UIMatchHellModePlay::RefreshPlayBtn() {
    const HellEntry::Face face = HellEntry::FaceNow();
    Show(Play.get(), face == HellEntry::Face::Play);
    Show(Adv.get(), face == HellEntry::Face::Adv);
    Show(Gold.get(), face == HellEntry::Face::Gold);
    // The number's parent object is switched, so whatever else sits under that parent appears and
    // disappears with it.
    if (GoldNum && GoldNum->sceneObject()->transform()->parent())
        GoldNum->sceneObject()->transform()->parent()->sceneObject()->SetActive(face == HellEntry::Face::Gold);
}

void UIMatchHellModePlay::OnEventListen() {
    // Alive holds a weak pointer, so these callbacks do not keep a closed screen in memory, and it
    // tests false once the screen has closed.
    ScreenUtil::Alive<UIMatchHellModePlay> self(this);
    auto alive = [self] { return static_cast<bool>(self); };
    if (PlayBtn)
        ListenWidgetEvent(PlayBtn->onClick, [this, self, alive] {
            ScreenUtil::Sound(3);
            // Both start buttons pass the same flag, so a request from one also blocks the other.
            HellEntry::Play(startInFlight, [self] {
                if (self) self->RefreshPlayBtn();
            }, alive);
        });
    if (FreePlayBtn)
        ListenWidgetEvent(FreePlayBtn->onClick, [this, alive] {
            ScreenUtil::Sound(3);
            HellEntry::FreePlay(startInFlight, alive);
        });
    if (CloseBtn)
        ListenWidgetEvent(CloseBtn->onClick, [this] {
            ScreenUtil::Sound(3);
            Close();
        });
    if (ExplanationBtn)
        ListenWidgetEvent(ExplanationBtn->onClick, [this] {
            Show(ExplanationBg.get(), true);
            const int ids[4] = {40076, 40077, 40078, 40079};
            TextRef* texts[4] = {&Explain1, &Explain2, &Explain3, &Explain4};
            // The four texts are looked up on each press of the explanation button, not when the
            // screen starts.
            for (int i = 0; i < 4; ++i)
                if (*texts[i]) (*texts[i])->SetText(ScreenUtil::Text(ids[i]));
        });
    if (ExplanationCloseBtn) ListenWidgetEvent(ExplanationCloseBtn->onClick, [this] { Show(ExplanationBg.get(), false); });
}
