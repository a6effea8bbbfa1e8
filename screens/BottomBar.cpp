/*
 * Keeps the menu's five tabs in step with the screens that are open. A click marks its tab, opens
 * that tab's screen, closes the other tab screens except home, and redraws; Update does the
 * marking and redrawing when a tab screen was reached another way. Both paths meet in
 * RefreBtnStatu, which redraws only tabs whose sw flag is set, so a selection must be marked
 * before it is drawn. BottomMenu separately decides on each update whether the bar is visible and
 * whether it is drawn above or below other screens.
 */
#include "screens/BottomBar.h"

#include <string>

#include "core/GameStates.h"
#include "core/StateManager.h"
#include "engine/Reflection.h"
#include "engine/assets/Texture.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "player/PlayeData.h"
#include "screens/ScreenOpeners.h"
#include "screens/ScreenUtil.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(BtnSelected);
ENGINE_REGISTER_COMPONENT(BottomMenu);

namespace {
// These tables run parallel to tabs, and kOrder must also follow the EWindows values, since TabOf
// indexes by value minus one. The first two differ in case at index 3: VisitFields builds "BtnPvP"
// but "oriSpritePVP".
constexpr const char* kNames[5] = {"Hold", "MoreGame", "Add", "PvP", "Rank"};
constexpr const char* kSpriteNames[5] = {"Hold", "MoreGame", "Add", "PVP", "Rank"};
constexpr EWindows kOrder[5] = {EWindows::Hold, EWindows::MoreGame, EWindows::Add, EWindows::PVP, EWindows::Rank};

const char* ScreenOf(EWindows w) {
    switch (w) {
        case EWindows::Hold: return "UIMatchShop";
        case EWindows::MoreGame: return "UIMatchMoreMode";
        case EWindows::Add: return "UIMatchMain";
        case EWindows::PVP: return "UIMatchPVPPlay";
        case EWindows::Rank: return "UIMatchPVPSegmentReward";
    }
    return "";
}
// Must name the same screens as ScreenOf: one mapping opens a screen, the other finds and closes
// it.
EUIType TypeOf(EWindows w) {
    switch (w) {
        case EWindows::Hold: return EUIType::UIMatchShop;
        case EWindows::MoreGame: return EUIType::UIMatchMoreMode;
        case EWindows::Add: return EUIType::UIMatchMain;
        case EWindows::PVP: return EUIType::UIMatchPVPPlay;
        case EWindows::Rank: return EUIType::UIMatchPVPSegmentReward;
    }
    return EUIType::None;
}
// Skips the leading character and reads pairs of hex digits: "#b36c43" gives 179, 108, 67 and
// alpha 255, while eight digits supply their own alpha. Fewer than six digits, or a pair that does
// not start as hex, makes the parsing throw.
engine::Color Web(const char* hex) {
    const std::string s(hex + 1);
    auto byte = [&](size_t i) { return static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)); };
    return engine::Color::FromBytes(byte(0), byte(2), byte(4), s.size() >= 8 ? byte(6) : 255);
}
engine::RectTransform* RectOf(engine::Image* image) {
    return image ? dynamic_cast<engine::RectTransform*>(image->sceneObject()->transform()) : nullptr;
}
}  // namespace

// A tester's switch: only the GM panel sets it, and a package built without the developer
// tools never reads it.
bool BtnSelected::PermanentUnlocking() {
#ifdef PAIRTABLE_DEVTOOLS
    return PlayeData::Instance().PermanentUnlocking;
#else
    return false;
#endif
}

// Falls back to home when no tab is marked, as before Start.
EWindows BtnSelected::Selected() const {
    for (int i = 0; i < 5; ++i)
        if (tabs[static_cast<size_t>(i)].isSelected) return kOrder[i];
    return EWindows::Add;
}

void BtnSelected::VisitFields(engine::FieldVisitor& v) {
    for (int i = 0; i < 5; ++i) {
        Tab& t = tabs[static_cast<size_t>(i)];
        const std::string n = kNames[i], s = kSpriteNames[i];
        v.Field("Btn" + n, t.btn);
        v.Field("image" + n, t.image);
        v.Field("image" + n + "_Selected", t.imageSelected);
        v.Field("Text" + n, t.text);
        v.Field("oriSprite" + s, t.oriSprite);
        v.Field("changeSprite" + s, t.changeSprite);
    }
    v.Field("iLock", iLock);
}

// Records the resting positions before anything is moved; the lit position is 20 units higher.
// started_ is set only once positions and colours are ready, so Update and OnEnable do not draw
// with empty values. Only home is marked for this first redraw.
void BtnSelected::Start() {
    for (Tab& t : tabs) {
        if (engine::RectTransform* r = RectOf(t.image.get())) t.oriPos = r->anchoredPosition();
        t.changePos = t.oriPos + engine::Vector2{0, 20};
        if (t.text) t.outline = t.text->sceneObject()->GetComponent<engine::Outline>();
    }
    Tab& home = TabOf(EWindows::Add);
    home.isSelected = true;
    home.sw = true;
    OriColor = Web("#b36c43");
    ChangeColor = Web("#FFFFFF");
    started_ = true;
    RefreBtnStatu();
}

// Searches from the newest screen back and lets the first open tab screen decide. With
// UIMatchMain, UIMatchPVPPlay and UIMatchSetting open in that order, the setting screen is passed
// over and the PVP tab is lit. An already lit tab ends the search without a redraw.
void BtnSelected::Update() {
    UIManager* ui = UIManager::Instance();
    if (!started_ || !ui) return;
    const auto& open = ui->UIList();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (!*it || (*it)->IsClose()) continue;
        for (EWindows w : kOrder) {
            if ((*it)->Type() != TypeOf(w)) continue;
            if (TabOf(w).isSelected) return;
            Mark(w);
            RefreBtnStatu();
            return;
        }
    }
}

void BtnSelected::OnEnable() {
    for (int i = 0; i < 5; ++i) {
        Tab& t = tabs[static_cast<size_t>(i)];
        const EWindows w = kOrder[i];
        if (t.btn) clicks_[static_cast<size_t>(i)] = t.btn->onClick.Add([this, w] { OnTabClick(w); });
    }
    if (started_) RefreBtnStatu();
}

// Removing the handlers and clearing their handles keeps a later OnEnable from subscribing a tab
// twice.
void BtnSelected::OnDisable() {
    for (int i = 0; i < 5; ++i) {
        Tab& t = tabs[static_cast<size_t>(i)];
        if (t.btn && clicks_[static_cast<size_t>(i)]) t.btn->onClick.Remove(clicks_[static_cast<size_t>(i)]);
        clicks_[static_cast<size_t>(i)] = 0;
    }
}

void BtnSelected::RefreBtnStatu() {
    // The tabs open what the main menu's own buttons open, for new players too: no tab shows
    // a lock that its screen's menu button does not have.
    if (!isDone) {
        // Runs before the redraw loop, so a lit tab marked for redraw still ends up with its
        // changeSprite.
        for (EWindows w : {EWindows::MoreGame, EWindows::PVP, EWindows::Rank})
            if (Tab& t = TabOf(w); t.image) t.image->SetSprite(t.oriSprite);
        isDone = true;
    }
    for (Tab& t : tabs) {
        if (!t.sw) continue;
        t.sw = false;
        engine::RectTransform* r = RectOf(t.image.get());
        if (t.isSelected) {
            if (r) r->SetAnchoredPosition(t.changePos);
            if (t.image) {
                t.image->SetSprite(t.changeSprite);
                t.image->sceneObject()->transform()->SetLocalScale({1.2f, 1.2f, 1.2f});
            }
            ScreenUtil::Show(t.imageSelected.get(), true);
            if (t.outline) t.outline->SetEnabled(true);
            if (t.text) {
                t.text->SetFontSize(34);
                t.text->SetColor(ChangeColor);
            }
        } else {
            if (r) r->SetAnchoredPosition(t.oriPos);
            if (t.image) {
                t.image->sceneObject()->transform()->SetLocalScale({1, 1, 1});
                t.image->SetSprite(t.oriSprite);
            }
            ScreenUtil::Show(t.imageSelected.get(), false);
            if (t.outline) t.outline->SetEnabled(false);
            if (t.text) {
                t.text->SetFontSize(22);
                t.text->SetColor(OriColor);
            }
        }
    }
}

void BtnSelected::SetFont(const std::shared_ptr<engine::Font>& font) {
    if (!font) return;
    for (Tab& t : tabs)
        if (t.text) t.text->SetFont(font);
}

// All five are flagged because the tab that was lit before must be redrawn too, to go back to its
// resting look.
void BtnSelected::Mark(EWindows w) {
    for (int i = 0; i < 5; ++i) {
        Tab& t = tabs[static_cast<size_t>(i)];
        t.isSelected = kOrder[i] == w;
        t.sw = true;
    }
}

// Opens the new screen before closing the others. UIMatchMain is absent from the closing list, so
// home stays open beneath: going from PVP to Rank closes only UIMatchPVPPlay.
void BtnSelected::Select(EWindows w) {
    Mark(w);
    ScreenUtil::Sound(3);
    ScreenOpeners::Open(ScreenOf(w));
    if (UIManager* ui = UIManager::Instance())
        for (EWindows other : {EWindows::Hold, EWindows::MoreGame, EWindows::PVP, EWindows::Rank})
            if (other != w && ui->IsHasUI(TypeOf(other))) ui->CloseUI(TypeOf(other));
}

// The redraw has to happen here: Select has already marked the tab, so Update would find it lit
// and return without drawing.
void BtnSelected::OnTabClick(EWindows w) {
    Select(w);
    RefreBtnStatu();
}

// ---- BottomMenu --------------------------------------------------------------------------

void BottomMenu::Awake() { canvas = sceneObject()->GetComponent<engine::Canvas>(); }

void BottomMenu::VisitFields(engine::FieldVisitor& v) { v.Field("uiBottomMenu", uiBottomMenu); }

void BottomMenu::Update() {
    UIManager* ui = UIManager::Instance();
    static constexpr EUIType kUnder[] = {EUIType::UIMatchPlay,           EUIType::UIMatchSelectCamp,
                                         EUIType::UIMatchSetting,        EUIType::UIMatchRanking,
                                         EUIType::UIMatchPersonalData,   EUIType::UIMatchSkin,
                                         EUIType::UIMatchTodayTopicMain, EUIType::UIMatchPVPMarry,
                                         EUIType::UIMatchAscendingSegment, EUIType::UIMatchGetItem,
                                         EUIType::UIMatchHellModePlay};
    bool under = false;
    // One open screen from the list is enough to drop the bar to order 0; with none, or without a
    // UIManager, it stays at kOverOrder.
    for (EUIType t : kUnder) under = under || (ui && ui->IsHasUI(t));
    if (canvas) canvas->SetSortingOrder(under ? 0 : kOverOrder);
    if (!KStore::StateManager::HasInstance() || !uiBottomMenu) return;
    const KStore::StateDefine state = KStore::StateManager::Instance().GetStateType();
    if (state == KStore::StateDefine::GAME_STATE) {
        uiBottomMenu->SetActive(false);
        return;
    }
    const bool menuScreen = ui && (ui->IsHasUI(EUIType::UIMatchMain) || ui->IsHasUI(EUIType::UIMatchMoreMode) ||
                                   ui->IsHasUI(EUIType::UIMatchPVPPlay));
    const bool menuState = state == KStore::StateDefine::MAIN_STATE || state == KStore::StateDefine::GAMEOUT_STATE;
    // The bar is switched on only when all three conditions hold, but is not switched off when
    // they stop holding; only the game state above hides it.
    if (menuScreen && menuState && KStore::MainState::isEnterMain) uiBottomMenu->SetActive(true);
}
