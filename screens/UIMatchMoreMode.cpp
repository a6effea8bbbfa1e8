/*
 * Shows the extra game modes as a list of cards copied from one template and keeps their buttons
 * in line with the player's record. The first DoOpen builds the cards through InitData; later
 * redraws go through RefreshMoreMode or the refresh method of a single card. Weekly and hell cards
 * are drawn straight from PlayeData, while the unlimited card first waits for two server answers.
 * Each MatchModeObj runs its own countdown in Update, switched on and off by those refresh
 * methods. The startInFlight flag is shared by the unlimited start and the hell mode entry.
 */
#include "screens/UIMatchMoreMode.h"

#include <algorithm>
#include <cmath>

#include "core/AppManager.h"
#include "core/AssetManager.h"
#include "core/RoutineRunner.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "player/GameSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "screens/BottomBar.h"
#include "screens/MatchSetUps.h"
#include "screens/ScreenOpeners.h"
#include "screens/ScreenUtil.h"
#include "screens/ServerClock.h"
#include "screens/UIMatchHellModePlay.h"
#include "screens/UIMatchPlay.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKManager.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/UIWidgetBinds.h"

ENGINE_REGISTER_COMPONENT(MatchModeObj);

using ScreenUtil::Show;
using ScreenUtil::Sound;

// ---- card --------------------------------------------------------------------------------

void MatchModeObj::VisitFields(engine::FieldVisitor& v) {
    // The strings are the names under which the visitor sees these members. They are separate from
    // the C++ names, so renaming a member does not change its string.
    v.Field("bg", bg);
    v.Field("title", title);
    v.Field("info", info);
    v.Field("explain", explain);
    v.Field("playBtn", playBtn);
    v.Field("freePlayBtn", freePlayBtn);
    v.Field("UnlockBtn", UnlockBtn);
    v.Field("rankingListBtn", rankingListBtn);
    v.Field("tipsBtn", tipsBtn);
    v.Field("grayImage", grayImage);
    v.Field("advImage", advImage);
    v.Field("playBtnStrenthCount", playBtnStrenthCount);
    v.Field("PlayConsume", PlayConsume);
    v.Field("TimeRemaining", TimeRemaining);
    v.Field("isNewObj", isNewObj);
}

// The children of the play button are its alternative faces: 0 is the normal one, 1 the advert one
// and, on the hell card, 2 the one with a gold price. A missing button or child gives null, so
// callers can pass the result on to Show or ChildText.
engine::SceneObject* MatchModeObj::PlayChild(int i) const {
    if (!playBtn) return nullptr;
    engine::Transform* c = playBtn->sceneObject()->transform()->GetChild(i);
    return c ? c->sceneObject() : nullptr;
}

// The countdown runs to the next 00:00 of UTC+8 on the server's clock.
void MatchModeObj::RemainingTimeInit() {
    const double now = ServerClock::NowUtcSeconds();
    // The whole seconds left are added to the floored time, so the target falls on a full second.
    // With 100 seconds to go and a clock reading that ends in .25, the remaining time becomes
    // 99.75.
    const double next = std::floor(now) + ServerClock::SecondsToNextUtc8Midnight();
    nextZeroTime = engine::DateTime::Epoch1970(engine::DateTimeKind::Utc).AddSeconds(next).value_or(engine::DateTime());
    // Subtracted as double and narrowed afterwards. A float holding present-day seconds since 1970
    // moves in steps of 128, which would ruin the countdown.
    remainingTime = static_cast<float>(next - now);
    isRemainingTimeInit = true;
}

// Runs once per frame while the countdown is on. It uses unscaled time, so slowing or pausing the
// game's time scale does not hold it back.
void MatchModeObj::CountRemaing() {
    remainingTime -= engine::Time::unscaledDeltaTime();
    if (remainingTime > 0) {
        if (TimeRemaining) TimeRemaining->SetText(UIMatchPlay::GetTimeNoChinese(remainingTime) + "后重置");
        return;
    }
    // Cleared first, so the work at zero is done once and Update stops calling here.
    isUpdateRemaining = false;
    // Cards with this mark keep their look at zero and wait for the next refresh. The others, such
    // as the unlimited card, drop the grey cover and swap the normal face for the advert one.
    if (isFruitsMode) return;
    ScreenUtil::Show(grayImage.get(), false);
    ScreenUtil::Show(PlayChild(0), false);
    ScreenUtil::Show(PlayChild(1), true);
}

void MatchModeObj::Update() {
    if (!isUpdateRemaining) return;
    // The frame that reads the clock does not count down as well, since the value it sets is
    // already exact for that frame. Counting starts on the next one.
    if (!isRemainingTimeInit) RemainingTimeInit();
    else CountRemaing();
}

// ---- screen ------------------------------------------------------------------------------

namespace {
// What sets one mode's card apart from the template: title characters, text ids, picture and
// colours. An explainId of 0 means the card has no explanation line. infoColor goes to the outline
// of the text, while titleColor colours the title itself.
struct CardLook {
    GameType mode;
    const char* chars[4];
    int infoId, explainId, rulesId;
    const char* picture;
    engine::Color infoColor, titleColor;
};
// Expects channels from 0 to 255; the casts to a byte would wrap larger values, turning 256 into
// 0. Alpha is fixed at opaque.
constexpr engine::Color Rgb(int r, int g, int b) {
    return engine::Color::FromBytes(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                    static_cast<std::uint8_t>(b), 255);
}
// The unlimited mode has no row because InitData builds it from MakeCard alone and keeps the
// template's look. A mode without a row gets null from LookOf, and BuildModeCard then makes no
// card.
const CardLook kLooks[] = {
    {GameType::FruitsMode, {"水", "果", "模", "式"}, 40093, 40115, 40094, "UI/Texture/Match/UnlimitedTime/ms_pic_shuiguomoshi",
     Rgb(118, 54, 191), Rgb(127, 65, 180)},
    {GameType::ShoesMode, {"鞋", "子", "匹", "配"}, 40113, 40116, 40114, "UI/Texture/Match/UnlimitedTime/ms_pic_98",
     Rgb(151, 44, 130), Rgb(202, 71, 163)},
    {GameType::WFoodMode, {"西", "式", "快", "餐"}, 40124, 0, 40120, "UI/Texture/Match/UnlimitedTime/ms_pic_xishikuaican",
     Rgb(178, 86, 25), Rgb(214, 99, 43)},
    {GameType::HellMode, {"地", "狱", "模", "式"}, 40090, 0, 40089, "UI/Texture/Match/UnlimitedTime/ms_pic_diyuwanfa",
     Rgb(178, 86, 25), Rgb(214, 99, 43)},
};
const CardLook* LookOf(GameType mode) {
    for (const CardLook& l : kLooks)
        if (l.mode == mode) return &l;
    return nullptr;
}
// Puts the separator before every character but the first, so four characters get three separators
// and none trails at the end.
std::string Spaced(const char* const* chars, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? UIMatchMoreMode::sapce : "") + std::string(chars[i]);
    return s;
}
// Cuts the rules at each tilde, one line per piece. "a~b" gives two lines, "a~" gives "a" and an
// empty line, and an empty text still gives one empty line, so the result is never empty.
std::vector<std::string> SplitRules(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t at = text.find('~', start);
        lines.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return lines;
}
const std::vector<int32_t>* WeekOf(GameType mode) {
    auto config = CSVGame_config::GetGame_config(1);
    if (!config) return nullptr;
    // The caller gets a pointer into this one shared vector, which the next successful call
    // overwrites whatever the mode. Use the result before calling again and do not store it. Null
    // means that the config row is missing or the mode has no weekly schedule.
    static std::vector<int32_t> week;
    switch (mode) {
        case GameType::FruitsMode: week = config->fruitsModeOpenInWeek; break;
        case GameType::ShoesMode: week = config->shoesModeOpenInWeek; break;
        case GameType::WFoodMode: week = config->WFoodModeOpenInWeek; break;
        default: return nullptr;
    }
    return &week;
}
// Modes that are not counted here give 0, which callers read as not yet passed.
int PassCountOf(GameType mode) {
    const PlayeData& p = PlayeData::Instance();
    switch (mode) {
        case GameType::FruitsMode: return p.fruitsModePassCount;
        case GameType::ShoesMode: return p.shoesModePassCount;
        case GameType::WFoodMode: return p.WFoodModePassCount;
        default: return 0;
    }
}
// Null at any step, be it the object, the child or its Text component, ends in null, so callers
// need just one test.
engine::Text* ChildText(engine::SceneObject* o, int i) {
    if (!o) return nullptr;
    engine::Transform* c = o->transform()->GetChild(i);
    return c ? c->sceneObject()->GetComponent<engine::Text>() : nullptr;
}
}  // namespace

UIMatchMoreMode::UIMatchMoreMode() {
    type = EUIType::UIMatchMoreMode;
    asset_name = "UI_MatchMoreMode";
}

void UIMatchMoreMode::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    Backbtn = b->Widget<engine::Button>("Backbtn");
    TipsBackBtn = b->Widget<engine::Button>("TipsBackBtn");
    MoreModeScrollRoot = b->Widget<engine::RectTransform>("MoreModeScrollRoot");
    Content = b->Widget<engine::Transform>("Content");
    modeObj = b->Widget<engine::SceneObject>("modeObj");
    ExplainObj = b->Widget<engine::SceneObject>("ExplainObj");
    tipsMaskBG = b->Widget<engine::SceneObject>("tipsMaskBG");
    explainContent = b->Widget<engine::Transform>("explainContent");
    // Raises the top edge of the scroll area by 50 units. The value is added to the current
    // offset, so running this twice on the same object would raise it twice.
    if (MoreModeScrollRoot) MoreModeScrollRoot->SetOffsetMax(MoreModeScrollRoot->offsetMax() + engine::Vector2{0, 50});
}

void UIMatchMoreMode::OnEventListen() {
    if (Backbtn)
        ListenWidgetEvent(Backbtn->onClick, [this] {
            Sound(3);
            ScreenUtil::Alive<UIMatchMoreMode> self(this);
            ScreenOpeners::Open("UIMatchMain", [self](UIBase* ui) {
                // Closes after the main menu has opened, and stays if it could not be opened.
                if (ui && self) self->Close();
            });
        });
    if (TipsBackBtn)
        ListenWidgetEvent(TipsBackBtn->onClick, [this] {
            // The lines are hidden and kept, because OpenTips fills the same objects again for the
            // next card.
            for (auto& line : explainObjList) Show(line.get(), false);
            Show(tipsMaskBG.get(), false);
        });
}

void UIMatchMoreMode::DoOpen(const UIArgs&) {
    // Cards are added to the content, so building twice would show every mode twice. Opening again
    // leaves the existing cards as they are; redrawing them is the job of RefreshMoreMode.
    if (isInit) return;
    InitData();
    isInit = true;
}

// Gives the card stored for a mode, or null while it has not been built. The refresh methods rely
// on that null to do nothing.
MatchModeObj* UIMatchMoreMode::CardOf(GameType mode) const {
    switch (mode) {
        case GameType::HellMode: return hellModeObjClass.get();
        case GameType::UnlimitedTime: return unlimitedObjClass.get();
        case GameType::FruitsMode: return fruitsModeObjClass.get();
        case GameType::ShoesMode: return shoesModeObjClass.get();
        case GameType::WFoodMode: return WFoodModeObjClass.get();
        default: return nullptr;
    }
}

// Makes the part that every card shares: copy, title, info text and rules. The caller must store
// the returned card in its member, because the refresh methods find it there. Null means that the
// template, the content or the card component is missing.
MatchModeObj* UIMatchMoreMode::MakeCard(const char* const* chars, int count, int infoId, int rulesId) {
    if (!modeObj || !Content) return nullptr;
    engine::SceneObject* o = KStore::AssetManager::Instance().Instantiate(modeObj.get(), Content.get(), false);
    if (!o) return nullptr;
    // Each new card goes in front of the earlier ones, so the order among the siblings is the
    // reverse of the building order in InitData: hell mode first, fruit mode last.
    o->transform()->SetAsFirstSibling();
    auto* card = o->GetComponent<MatchModeObj>();
    if (!card) return nullptr;
    if (card->title) card->title->SetText(Spaced(chars, count));
    if (card->info) card->info->SetText(ScreenUtil::Text(infoId));
    card->ruleLines = SplitRules(ScreenUtil::Text(rulesId));
    if (card->tipsBtn) {
        engine::Ref<MatchModeObj> ref(card);
        // The rules are read from the card at the moment of the press, and the reference is tested
        // in case the card no longer exists.
        ListenWidgetEvent(card->tipsBtn->onClick, [this, ref] {
            if (ref) OpenTips(ref->ruleLines);
        });
    }
    return card;
}

// Dresses a card from its row in kLooks, connects its buttons and draws its first state. The hell
// card takes its own branch and returns early; the weekly modes share the rest.
void UIMatchMoreMode::BuildModeCard(GameType mode) {
    const CardLook* look = LookOf(mode);
    MatchModeObj* card = look ? MakeCard(look->chars, 4, look->infoId, look->rulesId) : nullptr;
    if (!card) return;
    if (look->explainId && card->explain) {
        card->explain->SetText(ScreenUtil::Text(look->explainId));
        Show(card->explain.get(), true);
    }
    const bool modeCard = mode != GameType::HellMode;
    // The hell card has no explanation line, so its slot in this list is null and just the info
    // outline is coloured.
    for (engine::Text* t : {card->info.get(), modeCard ? card->explain.get() : nullptr})
        if (t)
            if (auto* outline = t->sceneObject()->GetComponent<engine::Outline>()) outline->effectColor = look->infoColor;
    if (card->title) card->title->SetColor(look->titleColor);
    if (mode == GameType::WFoodMode) Show(card->isNewObj.get(), true);
    if (card->bg) {
        engine::Transform* t = card->bg->sceneObject()->transform();
        t->SetLocalScale({0.97f, 0.97f, 0.97f});
        // Centres the picture sideways and keeps the height and depth that the template gave it.
        t->SetLocalPosition({0, t->localPosition().y, t->localPosition().z});
        AyncSpriteLoader::LoadOnly(card->bg.get(), AyncSpriteLoader::FromPath(look->picture, ".png"));
    }
    if (card->title) {
        engine::Transform* t = card->title->sceneObject()->transform();
        t->SetLocalPosition({t->localPosition().x, -52, t->localPosition().z});
    }
    if (card->tipsBtn) {
        engine::Transform* t = card->tipsBtn->sceneObject()->transform();
        t->SetLocalPosition({-62, 92, t->localPosition().z});
    }
    if (card->isNewObj)
        if (auto* r = dynamic_cast<engine::RectTransform*>(card->isNewObj->transform())) r->SetAnchoredPosition3D(isNewPos);
    // The ranking button belongs to the unlimited card, which does not pass through this method.
    Show(card->rankingListBtn.get(), false);
    engine::Ref<MatchModeObj> ref(card);
    if (mode == GameType::HellMode) {
        // Must be stored before RefreshHellModePlayBtn runs below, since that method reads the
        // member and returns at once while it is empty.
        hellModeObjClass = ref;
        // Gives the hell mode entry a way to ask whether this screen still exists, which it needs
        // if it goes on after the screen has closed.
        auto alive = [self = ScreenUtil::Alive<UIMatchMoreMode>(this)] { return static_cast<bool>(self); };
        if (card->playBtn)
            ListenWidgetEvent(card->playBtn->onClick, [this, alive] {
                Sound(3);
                ScreenUtil::Alive<UIMatchMoreMode> self(this);
                HellEntry::Play(startInFlight, [self] {
                    if (self) self->RefreshHellModePlayBtn();
                }, alive);
            });
        if (card->freePlayBtn)
            ListenWidgetEvent(card->freePlayBtn->onClick, [this, alive] {
                Sound(3);
                HellEntry::FreePlay(startInFlight, alive);
            });
        if (card->UnlockBtn)
            ListenWidgetEvent(card->UnlockBtn->onClick, [] { ScreenUtil::Toast("通关加菜模式或今日话题后解锁"); });
        RefreshHellModePlayBtn();
        return;
    }
    // Stored before the refresh at the end, which looks the card up through CardOf.
    if (mode == GameType::FruitsMode) fruitsModeObjClass = ref;
    else if (mode == GameType::ShoesMode) shoesModeObjClass = ref;
    else WFoodModeObjClass = ref;
    if (card->playBtn) ListenWidgetEvent(card->playBtn->onClick, [this, mode] { ModeClick(mode); });
    if (card->UnlockBtn) ListenWidgetEvent(card->UnlockBtn->onClick, [] { ScreenUtil::Toast("玩法暂未开启"); });
    // Passing true makes a mode already passed today take its remaining time from the server clock
    // straight away.
    RefreshModePlayBtn(mode, true);
}

// The order of these calls sets the order of the cards, because MakeCard puts the newest one in
// front.
void UIMatchMoreMode::InitData() {
    BuildModeCard(GameType::FruitsMode);
    BuildModeCard(GameType::ShoesMode);
    BuildModeCard(GameType::WFoodMode);
    static const char* const kUnlimited[5] = {"不", "限", "时", "玩", "法"};
    if (MatchModeObj* card = MakeCard(kUnlimited, 5, 40084, 40088)) {
        unlimitedObjClass = engine::Ref<MatchModeObj>(card);
        if (card->playBtn) ListenWidgetEvent(card->playBtn->onClick, [this] { UnlimitedClick(); });
        if (card->rankingListBtn)
            ListenWidgetEvent(card->rankingListBtn->onClick, [button = card->rankingListBtn] {
                Sound(3);
                ScreenUtil::OpenUnlimitedTimeRanking(button ? button->sceneObject() : nullptr);
            });
        if (card->UnlockBtn)
            ListenWidgetEvent(card->UnlockBtn->onClick, [] { ScreenUtil::Toast("次日登录解锁，明天记得来哦"); });
        RefreshUnlimitedTimeBtn(false);
    } else {
        engine::Log::Info("unLimitedObj 目标脚本 - MatchModeObj -缺失");
    }
    BuildModeCard(GameType::HellMode);
}

// With forceInit, countdowns that are needed read the server clock again instead of going on from
// their old value, which helps after time during which Update did not run. The hell card has no
// countdown and so takes no flag.
void UIMatchMoreMode::RefreshMoreMode(bool forceInit) {
    RefreshUnlimitedTimeBtn(forceInit);
    RefreshHellModePlayBtn();
    RefreshModePlayBtn(GameType::FruitsMode, forceInit);
    RefreshModePlayBtn(GameType::ShoesMode, forceInit);
    RefreshModePlayBtn(GameType::WFoodMode, forceInit);
}

// Draws a weekly mode card in one of three states: closed today, open to play, or already passed.
// It can be repeated, because it sets the widgets outright for the state it finds.
void UIMatchMoreMode::RefreshModePlayBtn(GameType mode, bool forceInit) {
    MatchModeObj* card = CardOf(mode);
    if (!card) return;
    const PlayeData& p = PlayeData::Instance();
    engine::Log::Error("周：" + std::to_string(p.dayOfTheWeek));
    const std::vector<int32_t>* week = WeekOf(mode);
    // A permanent unlock overrides the schedule. Otherwise today must be in the mode's list: with
    // days 1 and 3 configured, day 3 is open and day 2 is closed. A missing config counts as
    // closed.
    const bool open = BtnSelected::PermanentUnlocking() ||
                      (week && std::find(week->begin(), week->end(), p.dayOfTheWeek) != week->end());
    if (!open) {
        Show(card->playBtn.get(), false);
        Show(card->UnlockBtn.get(), true);
    } else {
        Show(card->UnlockBtn.get(), false);
        Show(card->playBtn.get(), true);
        engine::SceneObject* group = card->PlayChild(0);
        Show(group, true);
        // These modes show a plain word on the button instead of a play count. The label is child
        // 3 of the normal face; it is centred, and children 0 and 2 are hidden to make room.
        engine::Text* label = ChildText(group, 3);
        if (label) label->sceneObject()->transform()->SetLocalPosition({0, 8.1868f, 0});
        if (group) {
            for (int i : {0, 2})
                if (engine::Transform* c = group->transform()->GetChild(i)) c->sceneObject()->SetActive(false);
        }
        Show(card->PlayChild(1), false);
        if (PassCountOf(mode) <= 0) {
            if (label) label->SetText("挑战");
            Show(card->grayImage.get(), false);
            // Needed when the day's pass has been reset, so that a countdown from before does not
            // keep running on an open card.
            card->StopCountdown();
        } else {
            if (label) label->SetText("已通关");
            Show(card->grayImage.get(), true);
            if (card->grayImage && card->grayImage->transform()->GetChild(0))
                card->grayImage->transform()->GetChild(0)->sceneObject()->SetActive(false);
            // Reads the clock again and sets the mark that makes CountRemaing leave the faces
            // alone at zero. The mark is named after the fruit mode but serves the three weekly
            // modes alike.
            if (forceInit) {
                card->RemainingTimeInit();
                card->isFruitsMode = true;
            }
            card->isUpdateRemaining = true;
        }
    }
    // The card is switched on last, after its buttons and texts have been set.
    card->sceneObject()->SetActive(true);
}

// Draws the unlimited card after two nested server answers, so nothing has changed yet when this
// returns. Each callback fetches the screen and the card anew, because either may have gone while
// the answer was on its way.
void UIMatchMoreMode::RefreshUnlimitedTimeBtn(bool forceRemaining) {
    if (!unlimitedObjClass) return;
    ScreenUtil::Alive<UIMatchMoreMode> self(this);
    PlayerSystem::Instance().GetServer_isNewPlayer([self, forceRemaining] {
        UIMatchMoreMode* ui = self.get();
        MatchModeObj* card = ui ? ui->unlimitedObjClass.get() : nullptr;
        if (!card) return;
        // New players are kept out unless the permanent unlock applies. The play count is then not
        // requested at all.
        if (PlayeData::Instance().isSpecialNewPlayer == 1 && !BtnSelected::PermanentUnlocking()) {
            Show(card->UnlockBtn.get(), true);
            card->sceneObject()->SetActive(true);
            if (card->info) card->info->SetText("次日登录游戏解锁该玩法  ");
            return;
        }
        Show(card->UnlockBtn.get(), false);
        // Puts the normal text back, since the locked state above may have replaced it earlier.
        if (card->info) card->info->SetText(ScreenUtil::Text(40084));
        PlayerSystem::Instance().GetServerUnlimitedTimePlayCount([self, forceRemaining] {
            UIMatchMoreMode* u = self.get();
            MatchModeObj* c = u ? u->unlimitedObjClass.get() : nullptr;
            if (!c) return;
            const int strength = PlayeData::Instance().unlimitedStrength;
            engine::SceneObject* count = c->PlayChild(0);
            // The sign of the strength picks the state. At 1 the normal face shows "1"; at 0 the
            // advert face takes over; at -1 the normal face shows "0" under the grey cover while
            // the countdown to the reset runs.
            Show(count, strength != 0);
            Show(c->PlayChild(1), strength == 0);
            if (engine::Text* t = ChildText(count, 2)) t->SetText(strength > 0 ? "1" : "0");
            if (strength == 0) {
                if (c->playBtnStrenthCount) c->playBtnStrenthCount->SetText("0");
                Show(c->advImage.get(), true);
            }
            Show(c->grayImage.get(), strength < 0);
            if (strength < 0) {
                // Without the flag a countdown already under way goes on. One that was not set up
                // yet is started by the card's own Update.
                if (forceRemaining) c->RemainingTimeInit();
                c->isUpdateRemaining = true;
            } else {
                c->StopCountdown();
            }
            c->sceneObject()->SetActive(true);
        });
    });
}

void UIMatchMoreMode::RefreshHellModePlayBtn() {
    MatchModeObj* card = hellModeObjClass.get();
    if (!card) return;
    const PlayeData& p = PlayeData::Instance();
    if (p.PassCountCommon == 1 || BtnSelected::PermanentUnlocking()) {
        Show(card->UnlockBtn.get(), false);
        // Stored free passes come before the other ways in: while there are some, the free button
        // replaces the play button and the info text tells how many are left.
        if (p.AllPassCountHellMode > 0) {
            Show(card->playBtn.get(), false);
            Show(card->freePlayBtn.get(), true);
            if (card->info) card->info->SetText(engine::Format(ScreenUtil::Text(40091), p.AllPassCountHellMode));
        } else {
            Show(card->playBtn.get(), true);
            Show(card->freePlayBtn.get(), false);
            // Asked once and compared three times, so the faces agree with each other and one of
            // them at most is visible.
            const HellEntry::Face face = HellEntry::FaceNow();
            Show(card->PlayChild(0), face == HellEntry::Face::Play);
            Show(card->PlayChild(1), face == HellEntry::Face::Adv);
            Show(card->PlayChild(2), face == HellEntry::Face::Gold);
            // The price is looked up and written just when its face is the one shown.
            if (face == HellEntry::Face::Gold && card->PlayConsume)
                card->PlayConsume->SetText(std::to_string(HellEntry::Price()));
            if (card->info) card->info->SetText(ScreenUtil::Text(40090));
        }
    } else {
        if (card->info) card->info->SetText(ScreenUtil::Text(40092));
        Show(card->playBtn.get(), false);
        Show(card->freePlayBtn.get(), false);
        Show(card->UnlockBtn.get(), true);
    }
    card->sceneObject()->SetActive(true);
}

void UIMatchMoreMode::ModeClick(GameType mode) {
    Sound(3);
    // The same test that labels the button as passed in RefreshModePlayBtn, so a press on a
    // finished mode just tells the player to wait for the reset.
    if (PassCountOf(mode) > 0) {
        ScreenUtil::Toast("等待重置");
        return;
    }
    // Dereferenced without a test, so this method must be called with a mode that has a play type.
    // BuildModeCard connects it for the weekly modes alone.
    const int playType = *MatchSetUps::PlayTypeOf(mode);
    ScreenOpeners::Open("UIMatchPlay", [playType](UIBase* ui) {
        if (auto* play = dynamic_cast<UIMatchPlay*>(ui)) {
            play->playType = playType;
            play->ShowTxt();
        }
    });
}

// Follows the same three states as the card: strength above 0 starts a game, below 0 reports that
// the day's tries are used up, and exactly 0 offers an advert that earns one try.
void UIMatchMoreMode::UnlimitedClick() {
    Sound(3);
    PlayeData& p = PlayeData::Instance();
    if (p.unlimitedStrength > 0) {
        // A second press while the start request is pending is dropped, so one tap too many does
        // not start two games.
        if (startInFlight) return;
        startInFlight = true;
        ScreenUtil::Alive<UIMatchMoreMode> self(this);
        GameSystem::Instance().SendMessage_GameStart(3, [self](const std::optional<std::string>& id) {
            // Released before the battle id is checked, so that a failed start can be tried again.
            if (self) self->startInFlight = false;
            if (!MatchSetUps::HasBattleId(id)) return;
            ScreenOpeners::Open("UIMatchPlay", [](UIBase* ui) {
                if (auto* play = dynamic_cast<UIMatchPlay*>(ui)) {
                    play->playType = 3;
                    play->ShowTxt();
                }
            });
        });
    } else if (p.unlimitedStrength < 0) {
        ScreenUtil::Toast("挑战次数已达上限，明天再来哦");
    } else {
        // These shared fields describe the advert about to be shown, so they are filled in before
        // ShowADVideo is called.
        OVSDKManager::Instance().Reward_video_type = 15;
        OVSDKManager::Instance().Reward_video_explain = "不限时玩法体力";
        AppManager::AdvGameType = GameType::UnlimitedTime;
        ScreenUtil::Alive<UIMatchMoreMode> self(this);
        SDKManager::Instance().ShowADVideo(QmrAnalytics::eAdvType::unlimitedTimeModeAdv, [self] {
            // The earned try is recorded and saved before the card is looked up, so it counts even
            // if the screen was closed during the advert. The next press then finds strength 1 and
            // starts a game.
            PlayeData::Instance().unlimitedStrength = 1;
            PlayerSystem::Instance().Save(PlayerSystem::UnlimitedTimePlayCount_Name, "1");
            MatchModeObj* card = self ? self->unlimitedObjClass.get() : nullptr;
            if (!card) {
                engine::Log::Error("unlimitedObj  is null");
                return;
            }
            Show(card->PlayChild(0), true);
            if (engine::Text* t = ChildText(card->PlayChild(0), 2)) t->SetText("1");
            Show(card->PlayChild(1), false);
        }, false);
    }
}

void UIMatchMoreMode::EnterUnlimitedTimeGame() { MatchSetUps::EnterUnlimitedTimeGame(); }

namespace {
// The panel's layout off for the rest of the frame and on again at its end, so the lines
// just filled are laid out anew.
engine::Routine RelayOut(engine::Ref<engine::VerticalLayoutGroup> layout) {
    if (layout) layout->SetEnabled(false);
    co_await engine::WaitForEndOfFrame{};
    // Tested again because the layout may have been destroyed during the wait.
    if (layout) layout->SetEnabled(true);
}
}  // namespace

// Fills the rules panel and reuses the line objects of earlier calls, creating more just when
// there are too few. After five lines, a card with three rewrites the first three and hides the
// other two.
void UIMatchMoreMode::OpenTips(const std::vector<std::string>& lines) {
    Show(tipsMaskBG.get(), true);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i < explainObjList.size()) {
            if (engine::Text* t = explainObjList[i].get()) {
                t->SetText(lines[i]);
                t->sceneObject()->SetActive(true);
            }
            continue;
        }
        if (!ExplainObj || !explainContent) return;
        engine::SceneObject* o = KStore::AssetManager::Instance().Instantiate(ExplainObj.get(), explainContent.get(), false);
        if (!o) return;
        o->transform()->SetLocalScale({1, 1, 1});
        auto* t = o->GetComponent<engine::Text>();
        if (t) t->SetText(lines[i]);
        o->SetActive(true);
        // Added even when the copy has no Text, so that entry i keeps standing for line i. The
        // reuse branch above passes over such empty entries.
        explainObjList.emplace_back(t);
    }
    // Hides what is left from a longer set of rules, which would otherwise show below the new one.
    for (size_t i = lines.size(); i < explainObjList.size(); ++i) Show(explainObjList[i].get(), false);
    if (explainContent)
        if (auto* layout = explainContent->sceneObject()->GetComponent<engine::VerticalLayoutGroup>())
            KStore::RoutineRunner::Run(RelayOut(engine::Ref<engine::VerticalLayoutGroup>(layout)));
}
