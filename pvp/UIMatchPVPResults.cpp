/*
 * Fills and animates the screens that end a duel: the victory, the failure (which also serves as
 * the draw) and the poor-network notice, whose confirm button leads to the failure. Control comes
 * in through the PvpResults functions at the end; they open a screen and then hand it the duel's
 * figures with SetMyData, SetPlayer2Data and the prop-use summary, over the defaults DoStart has
 * shown. Those figures come from the PVPSystem session and the counters of MatchGameController. On
 * the victory screen the summary's bonuses are added to curCoin, and in a duel the claim buttons
 * open after it, so a claim pays the full amount. Steps that run later check first that the screen
 * or object they touch is still there.
 */
#include "pvp/UIMatchPVPResults.h"

#include <algorithm>

#include "core/AppManager.h"
#include "core/AssetManager.h"
#include "core/AudioCtr.h"
#include "core/GameStates.h"
#include "core/RoutineRunner.h"
#include "core/StateManager.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/UIMatchGame.h"
#include "player/ItemManager.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/Portrait.h"
#include "pvp/PVPSystem.h"
#include "pvp/PVPUICtr.h"
#include "pvp/PvpScreenKit.h"
#include "pvp/UIMatchPVPPlay.h"
#include "screens/GoldPayoutPanel.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchResults.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/UIWidgetBinds.h"

using engine::Log;
using PvpScreenKit::Show;

namespace {

PVPSystem& Session() { return PVPSystem::Instance(); }

// An id without a table row gives an empty text, which the callers turn into the placeholder
// region through Or.
std::string Province(int id) {
    auto row = CSVRegion::GetRegion(id);
    return row ? row->province() : std::string();
}

// An id without a row gives an empty name; the third and fourth summary cards then simply start
// with the rest of their sentence.
std::string PropName(int id) {
    auto row = CSVProp::GetProp(id);
    return row ? row->propName() : std::string();
}

void Sound(int id) {
    if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetSoundEffect(id);
}

// The duel-result event: (win flag, kind) by the opponent.
void SendRobotCondition(int win) {
    // The match controller's robot kind is preferred; the session's is used when no controller
    // exists.
    const int robot = Session().robotType;
    MatchGameController* g = MatchGameController::Instance();
    const int kind = g ? g->robotType : robot;
    // A win over kind 1 is sent as (1, 0), a loss to kind 2 as (0, 1): the second argument tells
    // the two robot kinds apart. A kind outside 0 to 2 sends nothing.
    if (kind == 1 || kind == 2) OVSDKManager::Instance().SendV3_PK_different_robot_condition(win, kind == 2 ? 1 : 0);
    else if (kind == 0) {
        // For kind 0 the win flag plays no part: both arguments carry the same code, 3 in a team
        // duel and 2 otherwise.
        const int v = Session().isTeam ? 3 : 2;
        OVSDKManager::Instance().SendV3_PK_different_robot_condition(v, v);
    }
}

// Does nothing unless a recording was started, so both result screens can call it from DoStart
// without asking first.
void StopRecording() {
    MatchGameController* g = MatchGameController::Instance();
    if (g && g->startRecorder) g->JieShuLuPing();
}

}  // namespace

// ---- shared --------------------------------------------------------------------------------------

void PvpResultBase::BindCommon(UIWidgetBinds& b) {
    // Each widget name is paired with the address of the field it fills, and must match the name
    // in the template's binds. The list's element type is deduced from the entry that spells out
    // std::pair, so at least one entry has to keep it.
    for (auto [name, field] : {std::pair{"player1Province", &player1Province}, {"player1Name", &player1Name},
                               {"player2Province", &player2Province}, {"player2Name", &player2Name},
                               {"trophyChangeNum", &trophyChangeNum}, {"player1UsePropInfo", &player1UsePropInfo}})
        *field = b.Widget<engine::Text>(name);
    for (auto [name, field] : {std::pair{"player1Icon", &player1Icon}, {"player1Prop1", &player1Prop1},
                               {"player1Prop2", &player1Prop2}, {"player2Icon", &player2Icon},
                               {"player2Prop1", &player2Prop1}, {"player2Prop2", &player2Prop2}})
        *field = b.Widget<engine::Image>(name);
    player1DialogBox = b.Widget<engine::SceneObject>("player1DialogBox");
    player2DialogBox = b.Widget<engine::SceneObject>("player2DialogBox");
    for (auto [name, field] : {std::pair{"OnceAgainBtn", &OnceAgainBtn}, {"ReturnBtn", &ReturnBtn},
                               {"FenXiangBtn", &FenXiangBtn}, {"ShareBtn", &ShareBtn}})
        *field = b.Widget<engine::Button>(name);
}

namespace {
constexpr const char* kUnknownRegion = "未知";
constexpr const char* kUnknownName = "玩家名字";

std::string Or(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

// A prop's icon, hidden until it has loaded; hidden for an unknown prop.
void PropIcon(engine::Image* image, int propId) {
    // Ids of zero or below are not looked up at all; they count as no prop chosen and hide the
    // icon, just as an id without a table row does.
    if (!image) return;
    auto row = propId > 0 ? CSVProp::GetProp(propId) : nullptr;
    if (!row) {
        image->sceneObject()->SetActive(false);
        return;
    }
    AyncSpriteLoader::LoadHide(image, AyncSpriteLoader::FromPath("UI/Texture/Match/UIMatchGame/pvp/" + row->resName(), ".png"));
}

// The record's portrait, or (none loaded yet) the one its portrait text names.
void ShowPortrait(engine::Image* image, PVPSystem::PVPPlayerData& d, const std::string& url) {
    if (!image) return;
    // A portrait the session already holds is shown without a load. The image's object is switched
    // on as well, so that it shows even where the template has it off.
    if (d.sprite) {
        image->sceneObject()->SetActive(true);
        image->SetSprite(d.sprite);
        return;
    }
    Portrait::Load(image, url, true, nullptr);
}
}  // namespace

// Name and region come from the player's own record, the portrait and the two chosen props from
// the duel session. It runs twice in a duel: from DoStart through ShowDefaults, then from the
// screen's SetMyData.
void PvpResultBase::SetMyCard() {
    const PlayeData& p = PlayeData::Instance();
    auto& me = Session().myPVPData;
    if (player1Province) player1Province->SetText(Or(Province(p.provinceId), kUnknownRegion));
    if (player1Name) player1Name->SetText(Or(p.nickName, kUnknownName));
    ShowPortrait(player1Icon.get(), me, Portrait::OwnText());
    PropIcon(player1Prop1.get(), me.selectProp1Id);
    PropIcon(player1Prop2.get(), me.selectProp2Id);
}

// Unlike the own card, this one is filled wholly from the session's record of the opponent. The
// opener calls it again after DoStart, which replaces whatever stood there before.
void PvpResultBase::SetPlayer2Data() {
    auto& d = Session().player2PVPData;
    if (player2Province) player2Province->SetText(Or(Province(d.provinceId), kUnknownRegion));
    if (player2Name) player2Name->SetText(Or(d.playerName, kUnknownName));
    ShowPortrait(player2Icon.get(), d, d.showIconUrl);
    PropIcon(player2Prop1.get(), d.selectProp1Id);
    PropIcon(player2Prop2.get(), d.selectProp2Id);
}

void PvpResultBase::ShowDefaults() {
    SetMyCard();
    SetPlayer2Data();
}

// The order is a rule the callers depend on: the two defence counts first, then the uses of the
// two chosen props. The victory summary picks bonus and coin number by this index. Cards with a
// count of zero stay in the list and are skipped by the callers, so the positions don't shift.
std::vector<PvpResultBase::Card> PvpResultBase::Cards(int resisted, int intercepted, int ganrao, int zhuxiao) {
    const auto& me = Session().myPVPData;
    return {
        {resisted, engine::Format("干扰防御成功防御对方<color=#fbde51>{0}</color>次", resisted)},
        {intercepted, engine::Format("助消拦截成功拦截对方<color=#fbde51>{0}</color>次", intercepted)},
        {ganrao, engine::Format("{0}成功使用<color=#fbde51>{1}</color>次", PropName(me.selectProp1Id), ganrao)},
        {zhuxiao, engine::Format("{0}成功使用<color=#fbde51>{1}</color>次", PropName(me.selectProp2Id), zhuxiao)},
    };
}

// Copies the hidden template text under the template's own parent and returns the copy, or an
// empty reference when there is no template. The text is recorded in shownCards first, because the
// number of recorded cards decides the row.
PvpResultBase::ObjRef PvpResultBase::ShowCard(const std::string& text) {
    shownCards.push_back(text);
    engine::Text* tpl = player1UsePropInfo.get();
    if (!tpl) return {};
    engine::SceneObject* copy = engine::Instantiate(tpl->sceneObject(), tpl->transform()->parent());
    if (!copy) return {};
    copy->transform()->SetLocalScale({1, 1, 1});
    // Rows go down in steps of 50 from 100: the first card shown sits at 100, the second at 50,
    // the third at 0. Only shown cards count, so a skipped one leaves no gap.
    copy->transform()->SetLocalPosition({0, 100.0f - 50.0f * static_cast<float>(shownCards.size() - 1), 0});
    copy->SetActive(true);
    if (auto* t = copy->GetComponent<engine::Text>()) {
        t->SetSupportRichText(true);
        t->SetText(text);
    }
    engine::Ref<engine::SceneObject> c = copy;
    // The card swells to 1.5 and returns to 1, a quarter of a second each way, and then its first
    // child is switched on. The victory summary waits for that child before it sends the coins
    // off. The reference is checked again in each callback because the card can be destroyed while
    // the tween runs.
    engine::tween::Scale(copy->transform(), 1.5f, 0.25f)->OnComplete([c] {
        if (!c) return;
        engine::tween::Scale(c->transform(), 1.0f, 0.25f)->OnComplete([c] {
            if (c && c->transform()->childCount() > 0) c->transform()->GetChild(0)->sceneObject()->SetActive(true);
        });
    });
    return c;
}

void PvpResultBase::Blink(float dt) {
    // A negative time set from outside keeps the blinking off; the function itself never leaves
    // one behind, as it restarts at 3 as soon as the time drops below zero.
    if (time < 0) return;
    time -= dt;
    if (time < 0) {
        time = 3;
        for (auto& box : {player1DialogBox, player2DialogBox})
            if (box) box->SetActive(!box->activeSelf());
    }
}

// Static, like OnShareBtnClick, since ListenCommon hands both over as plain functions without an
// object.
void PvpResultBase::FenXiangBtnClick() { MatchResultBase::FenXiangBtnClick(); }

void PvpResultBase::OnShareBtnClick() {
    Sound(3);
    ScreenOpeners::Open("UIMatchShare");
}

void PvpResultBase::ShowShareIfPossible() {
    // Only ever switches the button on. Where the platform cannot share a message, the button
    // keeps the state the template gave it.
    if (SDKManager::Instance().CurrentVeskSDK().CanShareMessage()) Show(ShareBtn.get(), true);
}

// The screen passes in its own listen function, which skips a missing button and ties the handler
// to that screen's widget events. Both back buttons do the same thing: they leave for the PVP
// entry screen.
void PvpResultBase::ListenCommon(const std::function<void(ButtonRef&, std::function<void()>)>& listen) {
    for (ButtonRef* back : {&OnceAgainBtn, &ReturnBtn})
        listen(*back, [] {
            Sound(3);
            ReturnMore();
        });
    listen(FenXiangBtn, FenXiangBtnClick);
    listen(ShareBtn, OnShareBtnClick);
}

void PvpResultBase::ReturnMore() {
    auto param = std::make_shared<KStore::GameOutStateParam>();
    // The entry screen is not opened here but handed to the game-out state as a callback in its
    // parameter. The music is changed once that screen is there, and stays as it is if the opening
    // fails.
    param->OpenUI = [] {
        ScreenOpeners::Open("UIMatchPVPPlay", [](UIBase* ui) {
            if (!ui) return;
            if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetBgMusic(0);
        });
    };
    KStore::StateTransform::TransformState(KStore::StateDefine::GAMEOUT_STATE, param);
}

// ---- victory -------------------------------------------------------------------------------------

namespace {
// A missing object gives the world origin, so a flight whose start or target is not in the
// template still gets a usable position instead of a null access.
engine::Vector3 WorldOf(const engine::Component* c) { return c ? c->transform()->position() : engine::Vector3{}; }
engine::Vector3 WorldOf(const engine::SceneObject* o) { return o ? o->transform()->position() : engine::Vector3{}; }

// The duel is over: the HUD's full charge gauges stop showing their full effect.
void HideFullCharge() {
    // The charge controller is asked for only while the match HUD exists; without a HUD there are
    // no gauges to switch off.
    PVPUICtr* ctr = UIMatchGame::Instance() ? PVPUICtr::Instance() : nullptr;
    if (!ctr) return;
    ctr->pvpLChargingData.PlayChagingTotalVfx(false);
    ctr->pvpRChargingData.PlayChagingTotalVfx(false);
}
}  // namespace

UIMatchPVPVictory::UIMatchPVPVictory() { type = EUIType::UIMatchPVPVictory; }

UIMatchPVPVictory::~UIMatchPVPVictory() = default;

// Puts up a complete screen before the duel's figures are known; SetMyData and ShowPropUseInfo
// then replace and extend what it shows. Without widget binds it stops at once, before the win
// event is sent or a prop given back.
void UIMatchPVPVictory::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    BindCommon(*b);
    Multiple3GetBtn = b->Widget<engine::Button>("Multiple3GetBtn");
    GetBtn = b->Widget<engine::Button>("GetBtn");
    GoldCoinsNum = b->Widget<engine::Text>("GoldCoinsNum");
    GetGoldNum = b->Widget<engine::Text>("GetGoldNum");
    myTrophyNum = b->Widget<engine::Text>("myTrophyNum");
    GetText = b->Widget<engine::Text>("GetText");
    middleCoinImage = b->Widget<engine::Image>("middleCoinImage");
    upCoinImage = b->Widget<engine::Image>("upCoinImage");
    trophyImage = b->Widget<engine::Image>("trophyImage");
    middleTrophyImage = b->Widget<engine::Image>("middleTrophyImage");
    GetBtnPanel = b->Widget<engine::SceneObject>("GetBtnPanel");
    BtnPanel = b->Widget<engine::SceneObject>("BtnPanel");
    victoryBGRoot = b->Widget<engine::SceneObject>("victoryBGRoot");
    FX_liHua = b->Widget<engine::SceneObject>("FX_liHua");
    coinVfxRoot = b->Widget<engine::SceneObject>("coinVfxRoot");
    coinObj = b->Widget<engine::SceneObject>("coinObj");
    trophyObj = b->Widget<engine::SceneObject>("trophyObj");
    StopRecording();
    SendRobotCondition(1);
    UIMatchGame* hud = UIMatchGame::Instance();
    // The claim starts from the gold collected in the match, and the summary later adds its
    // bonuses to it. Without a HUD it is 0 and the amount reads "+0".
    curCoin = hud ? hud->localGoldNum : 0;
    if (GetGoldNum) GetGoldNum->SetText(engine::Format("+{0}", curCoin));
    Log::Error("curCoin : " + std::to_string(curCoin));
    // Until the duel's figures arrive (and on a screen opened outside a duel) the cards and
    // counters show the player's own record.
    ShowDefaults();
    if (GoldCoinsNum) GoldCoinsNum->SetText(std::to_string(PlayeData::Instance().gold));
    if (myTrophyNum) myTrophyNum->SetText(std::to_string(PlayeData::Instance().pvpScore));
    if (trophyChangeNum) trophyChangeNum->SetText(Change(0));
    HideFullCharge();
    // The charging props the fight took are given back, exactly those.
    if (PVPUICtr* ctr = hud ? PVPUICtr::Instance() : nullptr; ctr && !ctr->takenItems.empty()) {
        ItemManager& items = ItemManager::Instance();
        // The reward dictionary belongs to ItemManager and is shared, so entries left from an
        // earlier reward have to go first or they would be granted again along with the props.
        items.testRewardDic.Clear();
        for (int id : ctr->takenItems) items.testRewardDic.Set(id, 1);
        items.ShowRewardAndGet(items.testRewardDic, false, nullptr, nullptr);
        // Emptied once the props are handed back, so that the same fight cannot return them a
        // second time.
        ctr->takenItems.clear();
    }
    // In a duel the claim waits for the prop-use summary; outside one no summary comes, so
    // the (empty) claim and the way back are open at once.
    EnableClaims(MatchGameController::gameType != GameType::PVPMode);
    ShowShareIfPossible();
    if (engine::SceneObject* root = victoryBGRoot.get()) {
        engine::Transform* title = root->transform()->childCount() > 1 ? root->transform()->GetChild(1) : nullptr;
        // Shrunk to nothing before the root is switched on, otherwise the title would flash at
        // full size ahead of its pop.
        if (title) title->SetLocalScale({0, 0, 0});
        root->SetActive(true);
        Sound(27);
        if (title) {
            engine::Ref<engine::SceneObject> t = title->sceneObject(), fx = FX_liHua;
            // The title overshoots to 1.2 in 0.2 s and then settles at 1; the effect and its sound
            // start at the peak, not at the end. The callback holds references rather than the
            // screen, so it can still run after a close.
            engine::tween::Scale(title, 1.2f, 0.2f)->OnComplete([t, fx] {
                if (!t) return;
                engine::tween::Scale(t->transform(), 1.0f, 0.2f);
                if (fx) fx->SetActive(true);
                Sound(24);
            });
        }
    }
}

void UIMatchPVPVictory::OnEventListen() {
    // A button the template lacks is passed over. The same function goes to ListenCommon, so the
    // shared buttons get the same treatment.
    auto listen = [this](ButtonRef& button, std::function<void()> action) {
        if (button) ListenWidgetEvent(button->onClick, std::move(action));
    };
    listen(GetBtn, [this] { GetBtnClick(); });
    listen(Multiple3GetBtn, [this] { Multiple3GetBtnClick(); });
    ListenCommon(listen);
}

void UIMatchPVPVictory::DoUpdate(int) { Blink(engine::Time::deltaTime()); }

// Flights are ended before the base class takes the screen down. DoClose ends them too, so both
// ways of closing stop the running animations.
void UIMatchPVPVictory::ForceClose() {
    EndFlights();
    SingletonUI::ForceClose();
}

void UIMatchPVPVictory::DoClose() { EndFlights(); }

// Ending life_ lets the waiting routines stop at their next Alive check. The flying objects'
// tweens are killed one by one, going through the lists of all objects ever made here rather than
// the current flight's, which may leave out some still in the air.
void UIMatchPVPVictory::EndFlights() {
    life_.End();
    for (const FlyList* list : {&coinMovelist, &trophyMovelist})
        for (const auto& e : *list)
            if (e && e->obj) engine::tween::Tweens::Kill(e->obj->transform());
}

// A win over a person shows the room's end score when a reply of this duel carried it (the
// server books no gain for a duel nobody played); a robot duel's, what the exit report's
// reply said the server kept, and the client's own formula until that reply has come.
int UIMatchPVPVictory::VictoryGain(const PVPSystem& s) {
    // The booked value is an end score, not a gain, so the start score is taken off: 1230 booked
    // after a start of 1200 shows +30. It is tested first and so beats the other two sources.
    if (s.robotScoreBooked) return *s.robotScoreBooked - s.myPVPData.pvpStartScore;
    if (s.robotType == 0 && s.pvpEndScoreFromReply) return s.myPVPData.pvpEndScore - s.myPVPData.pvpStartScore;
    return s.SetScoreOnWin();
}

// The exit report's reply told what the server kept of the robot duel: the change shown, and
// the counter when it has counted already, follow it.
void UIMatchPVPVictory::ShowBookedTrophies() {
    const PVPSystem& s = Session();
    // A team duel has its trophy parts hidden, and without a booked score there is nothing yet to
    // follow.
    if (s.isTeam || !s.robotScoreBooked) return;
    if (trophyChangeNum) trophyChangeNum->SetText(Change(VictoryGain(s)));
    // Before AddTrophy has passed its half-second wait the counter is left alone: that routine
    // asks VictoryGain itself afterwards and so picks up the booked score on its own.
    if (trophyCounted_ && myTrophyNum) myTrophyNum->SetText(std::to_string(*s.robotScoreBooked));
}

// Called by the opener once the session holds the duel's result. With a start score of 1200 and a
// gain of 30 it shows the change of 30, sets the counter to 1200 and lets the trophy flight count
// it to 1230. A team duel drops the trophy parts and centres the coin instead.
void UIMatchPVPVictory::SetMyData() {
    SetMyCard();
    PVPSystem& s = Session();
    if (GoldCoinsNum) GoldCoinsNum->SetText(std::to_string(PlayeData::Instance().gold));
    if (s.isTeam) {
        if (GetText) GetText->transform()->SetLocalPosition({-83, 0, 0});
        if (middleCoinImage) {
            // The amount keeps its place beside the coin.
            const engine::Vector3 was = middleCoinImage->transform()->localPosition();
            middleCoinImage->transform()->SetLocalPosition({0, 0, 0});
            // The coin moves to the centre and the amount shifts by the same distance: with the
            // coin at x -60 and the amount at 20, they end at 0 and 80.
            if (GetGoldNum) GetGoldNum->transform()->SetLocalPosition(GetGoldNum->transform()->localPosition() - was);
        }
        // The parent is hidden, not just the number, so that the icon beside it goes as well.
        for (engine::Component* c : {static_cast<engine::Component*>(trophyChangeNum.get()),
                                     static_cast<engine::Component*>(myTrophyNum.get())})
            if (auto* parent = PvpScreenKit::ParentOf(c)) parent->SetActive(false);
    }
    const int gain = VictoryGain(s);
    if (trophyChangeNum) trophyChangeNum->SetText(Change(gain));
    // Team duels leave the player's trophy score untouched, so neither the flight nor the write
    // below may run for them.
    if (s.isTeam) return;
    // Summed in 64 bits, so the addition cannot overflow before the clamp brings the result into
    // range.
    const int score = PVPSystem::ClampScore(int64_t{s.myPVPData.pvpStartScore} + gain);
    // The counter starts from the duel's start score; the flight counts it to the new one.
    if (myTrophyNum) myTrophyNum->SetText(std::to_string(s.myPVPData.pvpStartScore));
    life_.Run(AddTrophy());
    // The player's record takes the new score at once instead of waiting for the flight; closing
    // the screen early costs only the animation. The flight is not disturbed by this, as it counts
    // from the session's start score.
    PlayeData::Instance().pvpScore = score;
}

// ---- the flights ---------------------------------------------------------------------------------

std::shared_ptr<UIMatchPVPVictory::pvpVictoryFlyObj> UIMatchPVPVictory::Take(bool coins, const ObjRef& parent,
                                                                               const ObjRef& look, engine::Vector3 at,
                                                                               float startScale, bool show) {
    // Works as a pool: an object whose earlier flight has landed is taken again before a new one
    // is made. The list only grows while the screen lives, which lets EndFlights reach every
    // object.
    FlyList& made = coins ? coinMovelist : trophyMovelist;
    std::shared_ptr<pvpVictoryFlyObj> e;
    for (const auto& m : made)
        if (m && m->obj && !m->isDisplay) {
            e = m;
            // Marked as taken at once, or the next Take of the same flight would pick this very
            // object again.
            e->isDisplay = true;
            break;
        }
    if (!e) {
        // A new one under the flight's parent, at its origin and the start scale.
        if (!look || !parent) return nullptr;
        engine::SceneObject* o = KStore::AssetManager::Instance().Instantiate(look.get(), parent->transform(), false);
        if (!o) return nullptr;
        o->transform()->SetLocalScale({startScale, startScale, startScale});
        o->transform()->SetLocalPosition({0, 0, 0});
        e = std::make_shared<pvpVictoryFlyObj>();
        e->obj = o;
        made.push_back(e);
    }
    e->obj->transform()->SetPosition(at);
    // A reused object still has the scale its last flight left, so it is reset when shown. With
    // show false, scale and visibility stay as they are at this point.
    if (show) {
        e->obj->transform()->SetLocalScale({startScale, startScale, startScale});
        e->obj->SetActive(true);
    }
    return e;
}

// The flight's settings are taken by value because the routine goes on across waits, when the
// caller's variables may be gone.
engine::Routine UIMatchPVPVictory::Fly(bool coins, Flight f) {
    FlyList& list = coins ? coinList : trophyList;
    list.clear();
    for (int i = 0; i < f.count; ++i) list.push_back(Take(coins, f.parent, f.look, f.from, f.startScale, f.startShow));
    // The landing callback works on its own copy, since the member list is cleared and refilled as
    // soon as another flight of the same kind starts.
    const FlyList flight = list;
    std::vector<ObjRef> objects;
    for (const auto& e : flight) objects.push_back(e ? e->obj : ObjRef());
    if (coins) {
        // A count still running would write to the same text as the new one, so it is stopped
        // first.
        if (middleCoinTween) middleCoinTween->Kill();
        middleCoinTween = nullptr;
        if (f.addScoreNum != 0) {
            // curCoin takes the bonus at once, while the text counts up from cacheCoin. With both
            // at 100 and a bonus of 50, the text runs from 100 to 150 and curCoin is 150 from here
            // on.
            const int from = cacheCoin, to = curCoin + f.addScoreNum;
            curCoin = to;
            middleCoinTween = life_.Track(GoldPayoutPanel::CountText(GetGoldNum, from, to, endTime, "+{0}"));
        }
    }
    // Has to come after the count above has read cacheCoin: the summary's callback raises
    // cacheCoin by the bonus, and done earlier the count would start at its own end value.
    if (f.middle) f.middle();
    // The landing marks the record free and then tells the caller (who checks the screen).
    auto landed = [flight, cb = f.landed](engine::SceneObject* o, bool) {
        for (const auto& e : flight)
            if (e && e->obj.get() == o) e->isDisplay = false;
        if (cb) cb(o);
    };
    auto scaled = [lastScaled = f.lastScaled, openBtn = f.openBtn] {
        if (lastScaled) lastScaled();
        if (openBtn) openBtn();
    };
    engine::Routine launch =
        GoldPayoutPanel::LaunchCoins(std::move(objects), f.from, f.to, f.moveTime, 1.0f, landed, scaled);
    co_await std::move(launch);
}

// Packs the arguments into a Flight, waits for it, and calls endCoinCallBack 0.2 s after it has
// finished, provided the screen is still alive. An addScoreNum of 0 flies the coins without
// touching the claim amount, which is how PayOut uses it.
engine::Routine UIMatchPVPVictory::GetFlyCoin(int coinNum, int addScoreNum, ObjRef parent, ObjRef targetObj,
                                              bool startShow, std::function<void(engine::SceneObject*)> perCallBack,
                                              std::function<void()> middleCallBack, engine::Vector3 startPos,
                                              engine::Vector3 endPos, float moveTime, float startScale,
                                              std::function<void()> flyUpCoinCallback,
                                              std::function<void()> openBtnCallBack,
                                              std::function<void()> endCoinCallBack) {
    // Copied before the first wait, because afterwards the screen may be gone and Alive has to be
    // asked without touching it.
    const PvpScreenKit::Life::Token alive = life_.token();
    Flight f;
    f.count = coinNum;
    f.addScoreNum = addScoreNum;
    f.parent = std::move(parent);
    f.look = std::move(targetObj);
    f.startShow = startShow;
    f.from = startPos;
    f.to = endPos;
    f.moveTime = moveTime;
    f.startScale = startScale;
    f.landed = std::move(perCallBack);
    f.middle = std::move(middleCallBack);
    f.lastScaled = std::move(flyUpCoinCallback);
    f.openBtn = std::move(openBtnCallBack);
    engine::Routine flight = Fly(true, std::move(f));
    co_await std::move(flight);
    co_await engine::WaitForSeconds{0.2f};
    if (PvpScreenKit::Life::Alive(alive) && endCoinCallBack) endCoinCallBack();
}

// Hands back Fly's routine directly, with no closing wait or end callback of its own. No
// addScoreNum is set, as Fly looks at it for coins only.
engine::Routine UIMatchPVPVictory::GetFlyTrophy(int trophyNum, ObjRef parent, ObjRef targetObj, bool startShow,
                                                std::function<void(engine::SceneObject*)> callBack,
                                                std::function<void()> middleCallBack, std::function<void()> endCallback,
                                                engine::Vector3 startPos, engine::Vector3 endPos, float moveTime,
                                                float startScale, std::function<void()> openBtnCallBack) {
    Flight f;
    f.count = trophyNum;
    f.parent = std::move(parent);
    f.look = std::move(targetObj);
    f.startShow = startShow;
    f.from = startPos;
    f.to = endPos;
    f.moveTime = moveTime;
    f.startScale = startScale;
    f.landed = std::move(callBack);
    f.middle = std::move(middleCallBack);
    f.lastScaled = std::move(endCallback);
    f.openBtn = std::move(openBtnCallBack);
    return Fly(false, std::move(f));
}

void UIMatchPVPVictory::Pulse(engine::Transform* icon, std::shared_ptr<engine::tween::Tween>& slot) {
    if (slot) slot->Kill();
    slot = nullptr;
    if (!icon) return;
    // The shrink back to 1 is not kept in the slot, so killing the slot alone would miss it.
    // Together with the reset to scale 1 this stops quick landings, ten to a flight, from adding
    // up to an ever larger icon.
    engine::tween::Tweens::Kill(icon);
    icon->SetLocalScale({1, 1, 1});
    engine::Ref<engine::Transform> t = icon;
    slot = life_.Track(engine::tween::Scale(icon, 1.25f, 0.1f));
    slot->OnComplete([t] {
        if (t) engine::tween::Scale(t.get(), 1.0f, 0.1f);
    });
}

void UIMatchPVPVictory::Bounce(const TextRef& text) {
    if (!text) return;
    engine::Ref<engine::Transform> t = text->transform();
    life_.Track(engine::tween::Scale(t.get(), 1.3f, 0.2f))->OnComplete([t] {
        if (t) engine::tween::Scale(t.get(), 1.0f, 0.2f);
    });
}

engine::Routine UIMatchPVPVictory::AddTrophy() {
    const PvpScreenKit::Life::Token alive = life_.token();
    co_await engine::WaitForSeconds{0.5f};
    // The screen may have closed during the wait, and everything below reads its members.
    if (!PvpScreenKit::Life::Alive(alive)) co_return;
    const PVPSystem& s = Session();
    const int start = s.myPVPData.pvpStartScore;
    // Worked out anew instead of being passed in by SetMyData, because the exit report's reply may
    // have arrived during the wait and changed the gain.
    const int score = PVPSystem::ClampScore(int64_t{start} + VictoryGain(s));
    // Set before the count starts: a booked score that arrives from now on is no longer read here,
    // so ShowBookedTrophies has to correct the counter itself.
    trophyCounted_ = true;
    engine::Routine flight = GetFlyTrophy(
        10, coinVfxRoot, trophyObj, true,
        life_.Guard([this] { Pulse(trophyImage ? trophyImage->transform() : nullptr, upTrophyTween); }),
        life_.Guard([this, start, score] { life_.Track(GoldPayoutPanel::CountText(myTrophyNum, start, score, 1.5f)); }),
        life_.Guard([this] { Bounce(myTrophyNum); }), WorldOf(middleTrophyImage.get()), WorldOf(trophyImage.get()), 0.5f, 1.74f,
        nullptr);
    co_await std::move(flight);
}

// Shows a card for each count above zero, one after another, and sends its bonus coins to the
// claim amount. The match controller runs it, not the screen, so it can outlive the screen and has
// to check the token after each wait before it touches a member.
engine::Routine UIMatchPVPVictory::ShowPropUseInfo(int resisted, int intercepted, int ganrao, int zhuxiao) {
    const PvpScreenKit::Life::Token alive = life_.token();
    // Both start out equal, so the first bonus counts up from the amount already on the screen.
    cacheCoin = curCoin;
    co_await engine::WaitForSeconds{1};
    const std::vector<Card> cards = Cards(resisted, intercepted, ganrao, zhuxiao);
    int index = 0;
    for (const Card& card : cards) {
        // The index moves on for skipped cards too, because it tells the kind of card and not the
        // number shown.
        const int i = index++;
        if (!PvpScreenKit::Life::Alive(alive)) co_return;
        if (card.count <= 0) continue;
        const ObjRef shown = ShowCard(card.text);
        // The card pops (0.5 s); its coin mark then shows, and the coins leave from it.
        co_await engine::WaitForSeconds{0.5f};
        // Awaited as a named object: a temporary with captures in the co_await expression
        // is not safe with every compiler this builds on.
        engine::WaitUntil popped([shown] {
            return !shown || shown->transform()->childCount() == 0 ||
                   shown->transform()->GetChild(0)->sceneObject()->activeSelf();
        });
        co_await popped;
        if (!PvpScreenKit::Life::Alive(alive)) co_return;
        // More uses send more coins, so the count is stretched with them: three uses take 1.2 s.
        // The two defence cards send a fixed number and leave endTime as it is.
        if (i >= 2) endTime = 0.4f * static_cast<float>(card.count);
        // Two resisted props bring 100 gold with 7 coins; three uses of a chosen prop bring 30
        // gold with 12 coins. The number of coins is only for show and does not set the gold.
        const int bonus = i < 2 ? 50 * card.count : 10 * card.count;
        const int coins = i < 2 ? 7 : 4 * card.count;
        engine::Vector3 from = WorldOf(shown.get());
        // The coins leave from the card's coin mark where there is one, otherwise from the card
        // itself, or from the origin when no card could be made.
        if (shown && shown->transform()->childCount() > 0) from = shown->transform()->GetChild(0)->position();
        engine::Routine flight =
            GetFlyCoin(coins, bonus, coinVfxRoot, coinObj, false, nullptr, life_.Guard([this, bonus] { cacheCoin += bonus; }),
                       from, WorldOf(middleCoinImage.get()), move2Time, 1, nullptr, nullptr, nullptr);
        co_await std::move(flight);
    }
    if (!PvpScreenKit::Life::Alive(alive)) co_return;
    // curCoin now holds all the bonuses. Opening the claims any earlier would let the player claim
    // an amount that is still growing.
    EnableClaims(true);
}

// The flag backs up the buttons' state: both click handlers test it, so a press that still gets
// through pays nothing while the claims are shut.
void UIMatchPVPVictory::EnableClaims(bool on) {
    claimsOpen = on;
    for (auto& b : {Multiple3GetBtn, GetBtn})
        if (b) b->SetInteractable(on);
}

// The claimed gold flies to the counter, which counts up to the new gold.
engine::Routine UIMatchPVPVictory::PayOut(int fromGold) {
    // The claim is already booked when this runs, so the record holds the end value and the caller
    // passes the one from before: 500 gold and a claim of 120 count from 500 to 620.
    const int gold = PlayeData::Instance().gold;
    return GetFlyCoin(
        10, 0, coinVfxRoot, coinObj, true, life_.Guard([this] { Pulse(upCoinImage ? upCoinImage->transform() : nullptr, upCoinTween); }),
        life_.Guard([this, fromGold, gold] { life_.Track(GoldPayoutPanel::CountText(GoldCoinsNum, fromGold, gold, 1.5f)); }),
        WorldOf(middleCoinImage.get()), WorldOf(upCoinImage.get()), 0.5f, 1.74f, life_.Guard([this] { Bounce(GoldCoinsNum); }),
        nullptr, nullptr);
}

void UIMatchPVPVictory::GetBtnClick() {
    // isGetCoin is shared by the plain and the tripled claim, so whichever pays first shuts out
    // the other.
    if (isGetCoin || !claimsOpen) return;
    Sound(3);
    PlayeData& p = PlayeData::Instance();
    // Read before AddGold, since the counter has to start from the old gold. The gold itself is
    // booked before any animation, so closing early does not lose it.
    const int from = p.gold;
    p.AddGold(curCoin);
    isGetCoin = true;
    life_.Run(PayOut(from));
    MoveBtn();
}

void UIMatchPVPVictory::Multiple3GetBtnClick() {
    if (isGetCoin || !claimsOpen) return;
    Sound(3);
    OVSDKManager::Instance().Reward_video_type = 21;
    OVSDKManager::Instance().Reward_video_explain = "结算金币三倍";
    // Nothing is paid or marked until the reward callback comes. A player who gets no reward from
    // the video can therefore still press the plain claim.
    SDKManager::Instance().ShowADVideo(QmrAnalytics::eAdvType::FailGetMultipleCoin, life_.Guard([this] { TripledReward(); }),
                                       false);
}

void UIMatchPVPVictory::TripledReward() {
    // A plain claim pressed while the video played has paid already.
    if (isGetCoin) return;
    // The tripled sum replaces the plain claim rather than adding to it: 120 pays 360 in all.
    // curCoin stays at 120, which TripledShow needs as the start of its count.
    const int end = curCoin * 3;
    PlayeData& p = PlayeData::Instance();
    const int from = p.gold;
    p.AddGold(end);
    isGetCoin = true;
    // SetMyData has moved the coin to the centre in a team duel, so the points it rises to and
    // settles at have to follow, or the icon would jump back to its usual place.
    if (Session().isTeam) {
        upPos = {0, 9, 0};
        GoldPos = {0, 0, 0};
    }
    life_.Run(TripledShow(end, from));
}

// The reward icon rises, the amount counts to three times, the icon settles; then the
// coins fly as for a plain claim.
engine::Routine UIMatchPVPVictory::TripledShow(int end, int fromGold) {
    const PvpScreenKit::Life::Token alive = life_.token();
    if (engine::Transform* icon = middleCoinImage ? middleCoinImage->transform() : nullptr) {
        life_.Track(engine::tween::Scale(icon, 1.2f, 0.2f));
        life_.Track(engine::tween::LocalMove(icon, upPos, 0.2f));
    }
    co_await engine::WaitForSeconds{0.2f};
    if (!PvpScreenKit::Life::Alive(alive)) co_return;
    life_.Track(GoldPayoutPanel::CountText(GetGoldNum, curCoin, end, 1.0f, "+{0}"));
    co_await engine::WaitForSeconds{1.0f};
    if (!PvpScreenKit::Life::Alive(alive)) co_return;
    if (engine::Transform* icon = middleCoinImage ? middleCoinImage->transform() : nullptr) {
        life_.Track(engine::tween::Scale(icon, 1.0f, 0.2f));
        life_.Track(engine::tween::LocalMove(icon, GoldPos, 0.2f));
    }
    co_await engine::WaitForSeconds{0.2f};
    if (!PvpScreenKit::Life::Alive(alive)) co_return;
    // Writes the exact end amount, whatever value the count tween wrote last.
    if (GetGoldNum) GetGoldNum->SetText(engine::Format("+{0}", end));
    MoveBtn();
    engine::Routine pay = PayOut(fromGold);
    co_await std::move(pay);
}

// Swaps the claim buttons for the way back. The tweens hold references to the objects and not to
// the screen, because life_ does not track them and they may finish after a close.
void UIMatchPVPVictory::MoveBtn() {
    engine::Ref<engine::SceneObject> get = GetBtnPanel, panel = BtnPanel;
    ButtonRef again = OnceAgainBtn, back = ReturnBtn;
    // Locked while their panel slides in, so they cannot be pressed on the move; the panel's
    // arrival unlocks them.
    for (auto& b : {again, back})
        if (b) b->SetInteractable(false);
    if (get) {
        engine::tween::LocalMoveX(get->transform(), 500, 0.5f)->OnComplete([get] {
            if (get) get->SetActive(false);
        });
    }
    if (panel) {
        panel->SetActive(true);
        engine::tween::LocalMoveX(panel->transform(), 0, 0.5f)->OnComplete([again, back] {
            for (auto& b : {again, back})
                if (b) b->SetInteractable(true);
        });
    }
}

// ---- failure and draw ----------------------------------------------------------------------------

UIMatchPVPFailure::UIMatchPVPFailure() { type = EUIType::UIMatchPVPFailure; }

// Also the start of a draw: at this point the screen is built as a defeat, and the opener calls
// ScoreDrawInfo afterwards to change it.
void UIMatchPVPFailure::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    BindCommon(*b);
    useProp1 = b->Widget<engine::Image>("useProp1");
    useProp2 = b->Widget<engine::Image>("useProp2");
    TitleImage = b->Widget<engine::Image>("TitleImage");
    jiangbei = b->Widget<engine::SceneObject>("jiangbei");
    StopRecording();
    SendRobotCondition(0);
    ShowShareIfPossible();
    HideFullCharge();
    ShowDefaults();
    ShowUseProp();
    if (trophyChangeNum) trophyChangeNum->SetText(Change(0));
    // The day's defeat count goes up and is saved only when this callback comes. It captures
    // nothing from the screen, so it may arrive after the screen has closed.
    PlayerSystem::Instance().GetPVPDefeatSendProp([] {
        PlayeData& p = PlayeData::Instance();
        p.pvpDefeatEveryDay += 1;
        PlayerSystem::Instance().SendMessage_PlayerDataSave(PlayerSystem::pvpDefeatEveryDay_Name,
                                                            std::to_string(p.pvpDefeatEveryDay), false, nullptr,
                                                            nullptr, false);
    });
    Sound(28);
}

void UIMatchPVPFailure::OnEventListen() {
    auto listen = [this](ButtonRef& button, std::function<void()> action) {
        if (button) ListenWidgetEvent(button->onClick, std::move(action));
    };
    ListenCommon(listen);
}

void UIMatchPVPFailure::DoUpdate(int) {
    // In a draw both dialog boxes are hidden for good, and blinking would switch them on again.
    if (!isScoreDraw) Blink(engine::Time::deltaTime());
}

void UIMatchPVPFailure::SetMyData() {
    SetMyCard();
    PVPSystem& s = Session();
    if (s.isTeam) {
        if (auto* parent = PvpScreenKit::ParentOf(trophyChangeNum.get())) parent->SetActive(false);
        // The two used props take the trophy change's place, enlarged.
        const float x[2] = {-100, 100};
        int i = 0;
        for (engine::Image* icon : {useProp1.get(), useProp2.get()}) {
            // The place is taken before the null check, so the second icon keeps x 100 even when
            // the first is missing.
            const float at = x[i++];
            if (!icon) continue;
            if (auto* rt = engine::RectTransform::Of(icon->transform())) rt->SetSizeDelta({74, 74});
            icon->transform()->SetLocalPosition({at, -13, 0});
            if (icon->transform()->childCount() == 0) continue;
            engine::Transform* label = icon->transform()->GetChild(0);
            if (auto* rt = engine::RectTransform::Of(label)) rt->SetSizeDelta({144.75f, 120});
            label->SetLocalPosition({122.38f, 0, 0});
            if (auto* text = label->sceneObject()->GetComponent<engine::Text>()) text->SetFontSize(86);
        }
    }
    const auto& me = s.myPVPData;
    // A human duel's change is the server's, when a reply of this duel carried it; a robot
    // duel's, once the exit report's reply told what the server kept, is that; otherwise the
    // client's own loss formula, as the server bounds it.
    const bool fromServer = s.robotType == 0 && s.pvpEndScoreFromReply;
    // The server's figures are both scores, so the change is their difference: an end of 1185
    // after a start of 1200 shows a loss of 15.
    int change = fromServer ? me.pvpEndScore - me.pvpStartScore : s.LossAsBooked(PVPSystem::ClearedPairs());
    // A booked robot score overrides whichever value was chosen above.
    if (s.robotScoreBooked) change = *s.robotScoreBooked - me.pvpStartScore;
    if (trophyChangeNum) trophyChangeNum->SetText(Change(change));
    if (!s.isTeam)
        PlayeData::Instance().pvpScore =
            fromServer ? me.pvpEndScore : PVPSystem::ClampScore(int64_t{me.pvpStartScore} + change);
    ShowUseProp();
}

void UIMatchPVPFailure::ShowBookedTrophies() {
    const PVPSystem& s = Session();
    if (s.isTeam || !s.robotScoreBooked) return;
    // Only the change is rewritten, since this screen has no trophy counter of its own.
    if (trophyChangeNum) trophyChangeNum->SetText(Change(*s.robotScoreBooked - s.myPVPData.pvpStartScore));
}

void UIMatchPVPFailure::ShowUseProp() {
    const auto& me = Session().myPVPData;
    PropIcon(useProp1.get(), me.selectProp1Id);
    PropIcon(useProp2.get(), me.selectProp2Id);
}

// Turns the defeat screen into a draw by swapping the title and hiding the cup and both dialog
// boxes. The flag goes with the hidden boxes: it keeps DoUpdate from blinking them back on.
void UIMatchPVPFailure::ScoreDrawInfo() {
    isScoreDraw = true;
    if (TitleImage) {
        AyncSpriteLoader::LoadHide(TitleImage.get(),
                                   AyncSpriteLoader::FromPath("UI/Texture/Match/UIMatchPVPVictory/ms_text_pingju", ".png"));
        if (auto* text = TitleImage->transform()->childCount() > 0
                             ? TitleImage->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Text>()
                             : nullptr)
            text->SetText("平局");
        if (auto* rt = TitleImage->sceneObject()->GetComponent<engine::RectTransform>()) rt->SetSizeDelta({388, 244});
    }
    if (jiangbei) jiangbei->SetActive(false);
    for (auto& box : {player1DialogBox, player2DialogBox})
        if (box) box->SetActive(false);
}

// Shows the cards without coins or gold. Counts of 0, 2, 0 and 1 give the second card at once and
// the fourth half a second later; a skipped card costs no wait.
engine::Routine UIMatchPVPFailure::ShowPropUseInfo(int resisted, int intercepted, int ganrao, int zhuxiao) {
    // The routine is driven from outside the screen, so it keeps a weak reference: it neither
    // holds the screen alive nor touches it once it is gone.
    std::weak_ptr<UIBase> weak = shared_from_this();
    const auto cards = Cards(resisted, intercepted, ganrao, zhuxiao);
    for (size_t i = 0; i < cards.size(); ++i) {
        if (cards[i].count <= 0) continue;
        if (weak.expired()) co_return;
        ShowCard(cards[i].text);
        // No wait follows the last position, as nothing comes after it.
        if (i + 1 < cards.size()) co_await engine::WaitForSeconds{0.5f};
    }
}

// ---- opening from the match ---------------------------------------------------------------------

// ---- the poor-network notice -----------------------------------------------------------------

UIMatchPoorNetwork::UIMatchPoorNetwork() {
    type = EUIType::UIMatchPoorNetwork;
    asset_name = "UI_MatchPoorNetwork";
}

void UIMatchPoorNetwork::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    ComfromBtn = b->Widget<engine::Button>("ComfromBtn");
    Title = b->Widget<engine::Text>("Title");
    Tips = b->Widget<engine::Text>("Tips");
    Tips2 = b->Widget<engine::Text>("Tips2");
    PoorNetworkImage = b->Widget<engine::Image>("PoorNetworkImage");
}

void UIMatchPoorNetwork::OnEventListen() {
    if (ComfromBtn) ListenWidgetEvent(ComfromBtn->onClick, [this] { ComfromBtnClick(); });
}

namespace {
std::string WaitingText(int seconds) { return engine::Format("网络信号差，连接请求中\n{0}秒......", seconds); }
}  // namespace

// The waiting form of the notice. The flag starts the seconds count in DoUpdate and also tells
// DoClose that there is a hold to let go, so it has to be set together with the hold.
void UIMatchPoorNetwork::ShowPoorNerworkTip() {
    isPoorNetworkTip = true;
    if (MatchGameController* g = MatchGameController::Instance()) g->HoldMatch("poor-network");
    if (Title) Title->SetText("提示");
    Show(Tips.get(), true);
    Show(Tips2.get(), false);
    if (Tips) Tips->SetText(WaitingText(poorNetworkTime));
    Show(PoorNetworkImage.get(), true);
}

void UIMatchPoorNetwork::DoUpdate(int) {
    if (!isPoorNetworkTip || time >= 1) return;
    time += engine::Time::deltaTime();
    // The time starts again from zero and the overshoot is dropped: frames of 0.4 s count a second
    // at 1.2. The number shown can thus run a little behind the clock.
    if (time >= 1) {
        ++poorNetworkTime;
        time = 0;
        if (Tips) Tips->SetText(WaitingText(poorNetworkTime));
    }
}

// The final form: the confirm button appears and the waiting text gives way to the notice that the
// duel counts as lost. It places no hold on the match itself.
void UIMatchPoorNetwork::ShowPoorNerworkGameOver() {
    Show(ComfromBtn.get(), true);
    if (Title) Title->SetText("游戏结束");
    Show(PoorNetworkImage.get(), false);
    Show(Tips.get(), false);
    Show(Tips2.get(), true);
    if (Tips2) Tips2->SetText("网络连接不稳定\n游戏已中断--战斗视为失败");
}

void UIMatchPoorNetwork::ComfromBtnClick() {
    PvpScreenKit::Click();
    if (isOpenJieSuan) return;
    // Marked at once: a second press before the screen is there opens nothing more.
    isOpenJieSuan = true;
    PvpResults::OpenFailure(false, true);
    if (MatchGameController* g = MatchGameController::Instance()) {
        g->stopRefresh = true;
        // The match stays paused under the failure screen, whatever the notice's closing does.
        g->HoldMatch("duel-result");
    }
    // Closed last: DoClose lets go of the waiting hold, and by then the duel-result hold is
    // already in place, so the match does not run on in between.
    Close();
}

void UIMatchPoorNetwork::DoClose() {
    MatchGameController* g = MatchGameController::Instance();
    // The name has to match the one used in ShowPoorNerworkTip. A notice opened straight in its
    // final form never took the hold and so releases none.
    if (g && isPoorNetworkTip) g->ReleaseMatch("poor-network");
}

// ---- opening from the match ---------------------------------------------------------------------

void PvpResults::OpenFailure(bool draw, bool fromNotice) {
    ScreenOpeners::Open("UIMatchPVPFailure", [draw, fromNotice](UIBase* ui) {
        MatchGameController* g = MatchGameController::Instance();
        auto* f = dynamic_cast<UIMatchPVPFailure*>(ui);
        // With either the screen or the match controller missing, nothing is filled in and the
        // screen stays as DoStart left it.
        if (!f || !g) return;
        f->SetMyData();
        f->SetPlayer2Data();
        // Comes after SetMyData and SetPlayer2Data, as it only changes the defeat layout they have
        // filled.
        if (draw) f->ScoreDrawInfo();
        // The counters have to be passed in the order Cards expects: resisted, intercepted, then
        // the uses of the interference and the assist prop.
        engine::Routine summary = f->ShowPropUseInfo(g->successfullyResistedNum, g->successfullyInterceptedNum,
                                                     g->successUseNum_ganrao, g->successUseNum_zhuxiao);
        // After the notice the match is on hold and its refresh stopped, and the summary is driven
        // by RoutineRunner instead of the match controller.
        if (fromNotice) KStore::RoutineRunner::Run(std::move(summary));
        else g->StartRoutine(std::move(summary));
    });
}

bool PvpResults::PoorNetworkOpen() {
    UIMatchPoorNetwork* n = UIMatchPoorNetwork::Instance();
    // The instance can still exist after it was closed, so its presence alone does not mean the
    // notice is showing.
    return n && !n->IsClose();
}

void PvpResults::PoorNetworkWait() {
    // Calls made while the notice is up change nothing, so its seconds go on counting instead of
    // starting over.
    if (PoorNetworkOpen()) return;
    ScreenOpeners::Open("UIMatchPoorNetwork", [](UIBase* ui) {
        if (auto* n = dynamic_cast<UIMatchPoorNetwork*>(ui)) n->ShowPoorNerworkTip();
    });
}

void PvpResults::PoorNetworkClose() {
    if (UIMatchPoorNetwork* n = UIMatchPoorNetwork::Instance(); n && !n->IsClose()) n->Close();
}

// Outcome 1 opens the victory, 2 the draw, 3 the final form of the network notice, and any other
// value the failure. Outcome 3 reaches the failure screen only through the notice's confirm
// button.
void PvpResults::Open(int outcome) {
    if (outcome == 3) {
        ScreenOpeners::Open("UIMatchPoorNetwork", [](UIBase* ui) {
            if (auto* n = dynamic_cast<UIMatchPoorNetwork*>(ui)) n->ShowPoorNerworkGameOver();
        });
        return;
    }
    if (outcome != 1) {
        OpenFailure(outcome == 2);
        return;
    }
    ScreenOpeners::Open("UIMatchPVPVictory", [](UIBase* ui) {
        MatchGameController* g = MatchGameController::Instance();
        auto* v = dynamic_cast<UIMatchPVPVictory*>(ui);
        if (!v || !g) return;
        // Has to run before the summary: in a team duel it moves the coin icon that the summary's
        // flights aim at.
        v->SetMyData();
        v->SetPlayer2Data();
        g->StartRoutine(v->ShowPropUseInfo(g->successfullyResistedNum, g->successfullyInterceptedNum,
                                           g->successUseNum_ganrao, g->successUseNum_zhuxiao));
    });
}
