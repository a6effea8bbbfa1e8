/*
 * Lets the player pick one of the drawn challenge skins, then announces the skin obtained. The
 * choice screen draws its skins as it starts, keeps the chosen id in SkinId as the toggles change,
 * and on its button grants that skin, reports it, opens the popup and closes itself. The popup is
 * handed the skin and returnType by that callback, and returnType alone decides where its button
 * leads.
 */
#include "screens/UIMatchSkinGift.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "player/SkinSystem.h"
#include "screens/ScreenLinks.h"
#include "screens/ScreenOpeners.h"
#include "screens/ScreenUtil.h"
#include "screens/UIMatchResults.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetBinds.h"

UIMatchSelectSkin::UIMatchSelectSkin() {
    type = EUIType::UIMatchSelectSkin;
    asset_name = "UI_MatchSelectSkin";
}

// Numbered from 1. A number outside 1 to 4 gives null, which InitToggle relies on once it has
// drawn more than four skins.
engine::Toggle* UIMatchSelectSkin::ToggleAt(int n) const {
    switch (n) {
        case 1: return skinToggle1.get();
        case 2: return skinToggle2.get();
        case 3: return skinToggle3.get();
        case 4: return skinToggle4.get();
        default: return nullptr;
    }
}

void UIMatchSelectSkin::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    skinToggle1 = b->Widget<engine::Toggle>("SkinToggle1");
    skinToggle2 = b->Widget<engine::Toggle>("SkinToggle2");
    skinToggle3 = b->Widget<engine::Toggle>("SkinToggle3");
    skinToggle4 = b->Widget<engine::Toggle>("SkinToggle4");
    getBtn = b->Widget<engine::Button>("GetBtn");
    // Runs after the toggles are bound, because it reaches them through ToggleAt.
    InitToggle();
    if (skinToggle1) skinToggle1->SetIsOn(true);
    // Chosen directly, so the button has an id to grant before the player touches a toggle. With
    // nothing drawn SkinId stays 0 and GetBtnClick does nothing.
    if (!toggleSkinIds.empty()) SkinId = toggleSkinIds.front();
}

bool UIMatchSelectSkin::AnyDrawableSkin() {
    for (SkinData* s : SkinSystem::Instance().HaveAllTiaozhanSkin())
        if (auto row = s ? CSVSkin::GetSkin(s->skinId) : nullptr; row && row->challengeSkinWeight() > 0) return true;
    return false;
}

void UIMatchSelectSkin::InitToggle() {
    SkinSystem& skins = SkinSystem::Instance();
    // Held by reference, so the erase below changes the list SkinSystem handed out; erasing from a
    // copy would leave a drawn skin available to the next draw.
    std::vector<SkinData*>& pool = skins.HaveAllTiaozhanSkin();
    // Weighted draws without repeats: a drawn skin leaves the pool of the next draw.
    while (const std::optional<int> drawn = skins.RandomSkinIdWeight()) {
        const int id = *drawn;
        std::erase_if(pool, [id](const SkinData* s) { return !s || s->skinId == id; });
        toggleSkinIds.push_back(id);
        const int n = static_cast<int>(toggleSkinIds.size());
        engine::Toggle* toggle = ToggleAt(n);
        // From the fifth skin on there is no toggle, yet the draw is still recorded and the loop
        // goes on until no skin can be drawn.
        if (!toggle) continue;
        toggle->sceneObject()->SetActive(true);
        auto row = CSVSkin::GetSkin(id);
        if (!row) continue;
        if (auto* image = toggle->sceneObject()->GetComponent<engine::Image>())
            AyncSpriteLoader::LoadHide(image, AyncSpriteLoader::FromPath(row->skinImage(), ".png"));
        engine::Transform* t = toggle->sceneObject()->transform();
        if (t->childCount() > 1)
            if (auto* text = t->GetChild(1)->sceneObject()->GetComponent<engine::Text>()) text->SetText(row->skinName());
    }
}

void UIMatchSelectSkin::OnEventListen() {
    for (int n = 1; n <= 4; ++n)
        if (engine::Toggle* t = ToggleAt(n))
            ListenWidgetEvent<bool>(t->onValueChanged, [this, n](bool on) {
                // Toggle 3 selects toggleSkinIds[2]. The event of a toggle going off is ignored,
                // and a toggle beyond the drawn skins leaves the choice as it was.
                if (on && n <= static_cast<int>(toggleSkinIds.size())) SkinId = toggleSkinIds[static_cast<size_t>(n - 1)];
            });
    if (getBtn) ListenWidgetEvent(getBtn->onClick, [this] { GetBtnClick(); });
}

void UIMatchSelectSkin::GetBtnClick() {
    if (SkinId == 0) return;
    SkinSystem::Instance().GetSkin(SkinId);
    SkinSystem::Instance().SendMessage_SkinNew(SkinId, 3, nullptr);
    // Copied because this screen closes below and the callback may run after that; it must not
    // reach back into this object.
    const int id = SkinId, back = returnType;
    if (UIManager* ui = UIManager::Instance())
        ui->OpenUIAsync<UIMatchGetSkin>([id, back](UIMatchGetSkin* popup) {
            if (!popup) return;
            popup->Show(id);
            popup->returnType = back;
            // Comes after returnType is set, since SetGame reads it to decide whether to take the
            // game controller.
            popup->SetGame();
        });
    Close();
}

UIMatchGetSkin::UIMatchGetSkin() {
    type = EUIType::UIMatchGetSkin;
    asset_name = "UI_MatchGetSkin";
}

void UIMatchGetSkin::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    getBtn = b->Widget<engine::Button>("GetBtn");
    skinName = b->Widget<engine::Text>("SkinName");
    skinIcon = b->Widget<engine::Image>("SkinIcon");
}

void UIMatchGetSkin::OnEventListen() {
    if (getBtn) ListenWidgetEvent(getBtn->onClick, [this] { GetBtnClick(); });
}

void UIMatchGetSkin::Show(int skinId) {
    auto row = CSVSkin::GetSkin(skinId);
    if (!row) return;
    if (skinName) skinName->SetText(row->skinName());
    if (skinIcon) AyncSpriteLoader::LoadHide(skinIcon.get(), AyncSpriteLoader::FromPath(row->skinImage(), ".png"));
}

void UIMatchGetSkin::SetGame() {
    if (returnType != 0) game = MatchGameController::Instance();
}

void UIMatchGetSkin::GetBtnClick() {
    ScreenUtil::Sound(3);
    auto leaveScene = [] {
        if (UIManager* ui = UIManager::Instance(); ui && ui->IsHasUI(EUIType::UIMatchGame)) ui->CloseUI(EUIType::UIMatchGame);
        if (MatchGameController* g = MatchGameController::Instance()) g->DeletePairs();
    };
    auto rating = [] {
        if (DOVODAZIZuvurod::Instance().CheckiOSPopScore(false)) ScreenOpeners::Open("UIMatchAppraise");
    };
    // The next screen opens through a callback, and the popup may be gone by then, so closeSelf
    // tests this handle first.
    ScreenUtil::Alive<UIMatchGetSkin> self(this);
    auto closeSelf = [self] {
        if (self) self->Close();
    };
    switch (returnType) {
        case 1:
            leaveScene();
            // The popup closes itself only inside the callback, so it stays up until the main
            // screen has been opened.
            MatchResultBase::LeaveTo("UIMatchMain", [closeSelf, rating](UIBase*) {
                ScreenUtil::Music(0);
                closeSelf();
                rating();
            });
            break;
        case 2:
            leaveScene();
            // The topic screen opens only after the topic request reports success; on failure
            // neither the screen change nor the closing happens.
            ScreenLinks::Get().topicCampMain(1, 40, [closeSelf, rating](bool ok) {
                if (!ok) return;
                MatchResultBase::LeaveTo("UIMatchTodayTopicMain", [closeSelf, rating](UIBase*) {
                    ScreenUtil::Music(0);
                    closeSelf();
                    rating();
                });
            });
            break;
        case 3:
            leaveScene();
            MatchResultBase::LeaveToMoreModes(ScreenUtil::Alive<UIBase>(this), false);
            break;
        // With returnType 0 there is no victory to return from, as when the skin detail opens this
        // popup through ShowObtained.
        default: Close(); break;
    }
}
