/*
 * Runs the popup that offers one prop for a PVP match and hands it over when the player takes a
 * gift, watches an ad or shares. `SetData` must come first: it remembers the tile and shows the
 * single button that fits. The three ways of earning meet in `CheckReward`, which grants the item,
 * raises the tile's count and flies a star to the tile. That animation holds its own references
 * and not the popup, so the popup can close at once while it plays.
 */
#include "pvp/UIMatchGetPVPProp.h"

#include <algorithm>

#include "core/AppManager.h"
#include "core/AssetManager.h"
#include "core/AudioCtr.h"
#include "core/MainLoading.h"
#include "engine/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "pvp/PvpScreenKit.h"
#include "pvp/UIMatchPVPPlay.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"
#include "ui/LanguageManager.h"

namespace {
using PvpScreenKit::Click;
using PvpScreenKit::Show;
}  // namespace

UIMatchGetPVPProp::UIMatchGetPVPProp() {
    type = EUIType::UIMatchGetPVPProp;
    asset_name = "UI_MatchGetPVPProp";
}

void UIMatchGetPVPProp::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    for (auto [name, field] : {std::pair{"CloseBtn", &CloseBtn}, {"AdvBtn", &AdvBtn}, {"confireBtn", &confireBtn},
                               {"getBtn", &getBtn}, {"ShareBtn", &ShareBtn}})
        *field = b->Widget<engine::Button>(name);
    PropName = b->Widget<engine::Text>("PropName");
    MiddleInfo = b->Widget<engine::Text>("MiddleInfo");
    PropIcon = b->Widget<engine::Image>("PropIcon");
    guideRoot1 = b->Widget<engine::SceneObject>("guideRoot1");
}

void UIMatchGetPVPProp::OnEventListen() {
    auto listen = [this](engine::Ref<engine::Button>& button, std::function<void()> action) {
        // A button missing from the prefab is skipped here, so the others still work.
        if (button) ListenWidgetEvent(button->onClick, std::move(action));
    };
    listen(CloseBtn, [this] { OnCloseBtnClick(); });
    listen(AdvBtn, [this] { OnAdvBtnClick(); });
    listen(confireBtn, [this] { OnConfireBtnClick(); });
    listen(getBtn, [this] { OnGetBtnClick(); });
    listen(ShareBtn, [this] { OnShareBtnClick(); });
}

void UIMatchGetPVPProp::OnSortingChange() {
    UIBase::OnSortingChange();
    // Set after the base call, so this layer name is the one that stays.
    if (engine::Canvas* c = mCanvas()) c->SetSortingLayerName("High");
}

// Picks exactly one of four buttons, testing for a gift before anything else. For example, with
// `firstPlayPVP` at "1-0", prop 1009 shows `getBtn` even if `isShowadvBtn` is false, and
// `confireBtn` once its tile is ticked or the gift taken. A null tile leaves the popup as it was.
void UIMatchGetPVPProp::SetData(bool isShowadvBtn, pvpPropUIObj* tile) {
    if (!tile) return;
    curPvpPropUIObj = tile;
    curRewardPropType = tile->curPropType;
    curItemPropID = tile->itemID;
    if (PropName) PropName->SetText(tile->pvpPropExcelName);
    if (MiddleInfo) MiddleInfo->SetText(tile->middleInfo);
    if (PropIcon && tile->propImage) PropIcon->SetSprite(tile->propImage->sprite());
    UIMatchPVPPlay* screen = UIMatchPVPPlay::Instance();
    const int id = tile->curPropID;
    const bool gifted = screen && (id == screen->rangeProp1 || id == screen->rangeProp2);
    const bool taken = screen && std::find(screen->takenGifts.begin(), screen->takenGifts.end(), id) != screen->takenGifts.end();
    engine::Button* shown = AdvBtn.get();
    if ((PlayeData::Instance().firstPlayPVP == "1-0" && (id == 1009 || id == 1003)) || gifted) {
        // A gift is offered once on this screen: once taken the popup only confirms.
        shown = tile->Ticked() || taken ? confireBtn.get() : getBtn.get();
    } else if (!isShowadvBtn || taken) {
        // Reached when no ad is offered. The ad button, set as the starting value, remains only if
        // no branch replaces it.
        shown = confireBtn.get();
    } else if (shareOffered && PlayeData::Instance().pvp_wx_PropShareEverydayNum <= 1) {
        // The counter grows by one per successful share, so sharing is offered at 0 and 1, and at
        // 2 the ad button takes its place.
        shown = ShareBtn.get();
    }
    for (engine::Button* b : {AdvBtn.get(), confireBtn.get(), getBtn.get(), ShareBtn.get()}) Show(b, b == shown);
}

void UIMatchGetPVPProp::OnCloseBtnClick() {
    Click();
    Close();
}

void UIMatchGetPVPProp::OnGetBtnClick() {
    if (guideRoot1) guideRoot1->SetActive(false);
    // Recorded before the reward starts: the tile is ticked only when the star animation ends, and
    // until then this entry is what stops a reopened popup from offering the gift again.
    if (UIMatchPVPPlay* screen = UIMatchPVPPlay::Instance(); screen && curPvpPropUIObj)
        screen->takenGifts.push_back(curPvpPropUIObj->curPropID);
    CheckReward(true);
    Close();
}

// Writes `type` and `explain` only when it returns true; callers must not use them after false.
// Types 1001 and 1011 share one label.
bool UIMatchGetPVPProp::GetPropType(int propType, int& type, std::string& explain) {
    switch (propType) {
        case 1001: case 1011: type = 17, explain = "冰霜封印道具"; return true;
        case 1002: type = 18, explain = "匿影藏形道具"; return true;
        case 1003: type = 19, explain = "夜幕降临道具"; return true;
        case 1004: type = 20, explain = "喜从天降道具"; return true;
        case 1006: type = 16, explain = "原地变身道具"; return true;
        case 1007: type = 2, explain = "跃然而起道具"; return true;
        case 1008: type = 3, explain = "自动飞入道具"; return true;
        case 1009: type = 4, explain = "突出显示道具"; return true;
        default: return false;
    }
}

namespace {
void SetLabels(int propType) {
    int type = 0;
    std::string explain;
    if (!UIMatchGetPVPProp::GetPropType(propType, type, explain)) return;
    OVSDKManager::Instance().Reward_video_type = type;
    OVSDKManager::Instance().Reward_video_explain = explain;
}
}  // namespace

void UIMatchGetPVPProp::OnAdvBtnClick() {
    Click();
    SetLabels(curRewardPropType);
    AppManager::AdvGameType = GameType::PVPMode;
    auto self = std::static_pointer_cast<UIMatchGetPVPProp>(shared_from_this());
    // The ad callback holds the popup weakly, so a pending ad does not keep it alive; if the popup
    // is gone by then, the callback does nothing.
    std::weak_ptr<UIMatchGetPVPProp> weak = self;
    SDKManager::Instance().ShowADVideo(QmrAnalytics::eAdvType::ResurrectionAdv, [weak] {
        auto s = weak.lock();
        if (!s) return;
        s->CheckReward(true);
        if (!s->IsClose()) s->Close();
    }, false);
}

void UIMatchGetPVPProp::OnShareBtnClick() {
    Click();
    SetLabels(curRewardPropType);
    AppManager::AdvGameType = GameType::PVPMode;
    // Held strongly, unlike in the ad path, because this popup closes right after the share
    // starts, and both the reward and a retry still need it afterwards.
    auto keep = std::static_pointer_cast<UIMatchGetPVPProp>(shared_from_this());
    const float time = shareTime;
    // Each attempt passes the current time and halves it for the next, with anything under 0.5
    // becoming 0. Starting from 2, the attempts pass 2, 1, 0.5 and then 0.
    shareTime = shareTime * 0.5f < 0.5f ? 0 : shareTime * 0.5f;
    SDKManager::Instance().CurrentVeskSDK().ShareMessage("", "", "", "", [keep](bool shared) {
        if (shared) {
            keep->CheckReward(true);
            PlayeData& p = PlayeData::Instance();
            p.pvp_wx_PropShareEverydayNum += 1;
            PlayerSystem::Instance().Save(PlayerSystem::pvp_wx_PropShareEveryday_Name,
                                          std::to_string(p.pvp_wx_PropShareEverydayNum));
            // Usually the popup has closed already; the test matters if the callback runs before
            // `ShareMessage` returns.
            if (!keep->IsClose()) keep->Close();
            return;
        }
        MainLoading* loading = MainLoading::Instance();
        if (!loading) return;
        loading->ShowMask();
        loading->ShowDialogBox("提示", LanguageManager::GetTextById(40121), "取消", "去分享",
                               [] {
                                   Click();
                                   if (MainLoading* l = MainLoading::Instance()) l->HideMask(), l->HideDialogBox();
                               },
                               [keep] {
                                   // Put away before sharing again, so a retry that fails at
                                   // once shows its own dialog.
                                   if (MainLoading* l = MainLoading::Instance()) l->HideMask(), l->HideDialogBox();
                                   keep->OnShareBtnClick();
                               });
    }, time);
    // A retry from the question runs here again after the popup has closed.
    if (!IsClose()) Close();
}

void UIMatchGetPVPProp::CheckReward(bool autoGouxuan) {
    // The dictionary is a member, so it is emptied first to keep an earlier reward from being
    // granted again.
    itemDic.Clear();
    if (curItemPropID > 0) {
        itemDic.Set(curItemPropID, 1);
        ItemManager::Instance().ShowRewardAndGet(itemDic, true, nullptr, nullptr);
    }
    pvpPropUIObj* tile = curPvpPropUIObj.get();
    UIMatchPVPPlay* screen = UIMatchPVPPlay::Instance();
    if (!tile || !screen) return;
    // The count rises at once, but its text is updated only when the animation ends, so the number
    // on the tile lags by about 0.9 seconds (0.7 flight, then 0.1 up and 0.1 back).
    tile->propCount += 1;
    engine::Ref<pvpPropUIObj> t = tile;
    engine::SceneObject* star = screen->Vfx_starObj && screen->starRoot
                                    ? KStore::AssetManager::Instance().Instantiate(screen->Vfx_starObj.get(), true)
                                    : nullptr;
    engine::Ref<engine::SceneObject> s = star;
    // The star stays on the tile through its bounce, then goes.
    auto drop = [s] {
        if (engine::SceneObject* o = s.get()) {
            o->SetActive(false);
            engine::Destroy(o);
        }
    };
    auto arrive = [t, autoGouxuan, drop] {
        // The tile can be destroyed while the tweens run, so every stage tests it again and still
        // removes the star.
        if (!t) return drop();
        engine::tween::Scale(t->transform(), 1.2f, 0.1f)->OnComplete([t, autoGouxuan, drop] {
            if (!t) return drop();
            engine::tween::Scale(t->transform(), 1.0f, 0.1f)->OnComplete([t, autoGouxuan, drop] {
                if (!t) return drop();
                if (t->propCountText) t->propCountText->SetText(std::to_string(t->propCount));
                if (t->addImage) t->addImage->sceneObject()->SetActive(false);
                drop();
                // Clicked only if still unticked, as the player may have ticked the tile during
                // the flight.
                if (autoGouxuan && !t->Ticked()) t->OnPropBGBtnClick();
            });
        });
    };
    // Without a star prefab or root the flight is skipped, but the bounce, text and tick still
    // happen.
    if (!star) {
        arrive();
        return;
    }
    star->transform()->SetParent(screen->starRoot->transform(), false);
    // Scale and position are local, so they are set after parenting: the star starts at the root's
    // origin and then moves to the tile's world position.
    star->transform()->SetLocalScale({40, 40, 40});
    star->transform()->SetLocalPosition({0, 0, 0});
    star->SetActive(true);
    engine::tween::Move(star->transform(), tile->transform()->position(), 0.7f)->OnComplete(arrive);
}
