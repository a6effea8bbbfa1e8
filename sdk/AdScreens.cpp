/*
 * Runs three rewarded-video screens: a prop offer, a stamina offer and a wait for a video to load.
 * The prop offer passes its kind to a link when the player accepts, and the stamina offer takes
 * its text and amount from its opening argument. The wait panel polls the SDK in its update and
 * ends in one of three ways: the video is ready, the player closes the panel, or the time runs
 * out.
 */
#include "sdk/AdScreens.h"

#include <any>

#include "core/AudioCtr.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKLinks.h"
#include "sdk/SDKManager.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"

// ---- the level-start prop offer ----------------------------------------------------------

UIMatchPlayADV::UIMatchPlayADV() {
    type = EUIType::UIMatchPlayADV;
    asset_name = "UI_MatchPlayADV";
}

void UIMatchPlayADV::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) {
        Title = b->Widget<engine::Text>("Title");
        middleTips = b->Widget<engine::Text>("middleTips");
        advBtn = b->Widget<engine::Button>("advBtn");
        CloseBtn = b->Widget<engine::Button>("CloseBtn");
        propImage = b->Widget<engine::Image>("propImage");
    }
}

void UIMatchPlayADV::OnEventListen() {
    if (CloseBtn)
        ListenWidgetEvent(CloseBtn->onClick, [this] {
            AudioCtr::Instance()->playerTargetSoundEffect(3);
            Close();
        });
    // An empty link makes the press do nothing.
    if (advBtn)
        ListenWidgetEvent(advBtn->onClick, [this] {
            // The level-start popup runs the offer only while it is open.
            if (auto& offer = SDKLinks::Get().levelStartVideoOffer) offer(curType);
        });
}

void UIMatchPlayADV::SetData(int kind) {
    // Folds every other value into 2, so SetData(0) gives the texts of row 40081 and the second
    // picture.
    curType = kind == 1 ? 1 : 2;
    if (auto row = CSVText::GetText(curType == 1 ? 40080 : 40081)) {
        if (Title) Title->SetText(row->description());
        if (middleTips) middleTips->SetText(row->text());
    }
    if (!propImage) return;
    if (curType == 2) {
        // Only the x position changes, to 0 from the anchor; y and z keep the layout's values.
        if (auto* rt = dynamic_cast<engine::RectTransform*>(propImage->transform())) {
            engine::Vector3 p = rt->anchoredPosition3D();
            rt->SetAnchoredPosition3D({0, p.y, p.z});
        }
    }
    const char* path = curType == 1 ? "UI/Texture/Match/UIMatchPlayADV/ms_icon_yaoyiyao2"
                                    : "UI/Texture/Match/UIMatchPlayADV/ms_icon_fudai2";
    AyncSpriteLoader::LoadHide(propImage.get(), AyncSpriteLoader::FromPath(path, ".png"));
}

// ---- the stamina offer -----------------------------------------------------------------------

UIAdvTv::UIAdvTv() {
    type = EUIType::UIAdvTV;
    asset_name = "UI_AdvTV";
}

void UIAdvTv::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) {
        watchBtn = b->Widget<engine::Button>("WatchBtn");
        closeBtn = b->Widget<engine::Button>("CloseBtn");
        advInfo = b->Widget<engine::Text>("AdvInfo");
    }
}

void UIAdvTv::OnEventListen() {
    if (closeBtn) ListenWidgetEvent(closeBtn->onClick, [this] { Close(); });
}

void UIAdvTv::DoOpen(const UIArgs& args) {
    int n = 0;
    if (!args.empty()) {
        // The pointer form of any_cast gives null for another type instead of throwing, so n stays
        // 0 and the text and amount remain as they were.
        if (auto* v = std::any_cast<int>(&args[0])) n = *v;
    }
    // The argument is both the case and the amount: 1 words the offer as a lack of stamina, 2 as a
    // plain offer.
    if (n == 1) {
        energyGet = 1;
        AdvInfo = engine::Format("体力不足，是否观看视频获得 {0} 点体力", n);
    } else if (n == 2) {
        energyGet = 2;
        AdvInfo = engine::Format("观看视频获得 {0} 点体力", n);
    }
    if (advInfo) advInfo->SetText(AdvInfo);
}

// ---- the video wait --------------------------------------------------------------------------

UIPausePanel::UIPausePanel() {
    type = EUIType::UIPausePanel;
    asset_name = "UI_PausePanel";
}

void UIPausePanel::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) closeBtn = b->Widget<engine::Button>("CloseBtn");
    // Hidden at first; ShowCloseButton brings it back during the wait.
    if (closeBtn) closeBtn->sceneObject()->SetActive(false);
}

void UIPausePanel::OnEventListen() {
    if (closeBtn)
        ListenWidgetEvent(closeBtn->onClick, [this] {
            Close();
            // The player ended the wait, so the failure is reported with false; a timeout reports
            // it with true.
            ADVCallBackEvent::ShowADVideoFailed(false);
        });
}

void UIPausePanel::DoOpen(const UIArgs&) {
    layer_order = UILayerOrder::Notice;
    if (engine::Canvas* c = mCanvas()) c->SetSortingLayerName("StopPanel");
}

void UIPausePanel::ShowCloseButton() {
    closeShown_ = true;
    if (closeBtn) closeBtn->sceneObject()->SetActive(true);
}

void UIPausePanel::DoUpdate(int) {
    // Readiness is tested before the clock, so a video that loads in the last frame is still
    // shown. The return keeps that frame from also reporting a timeout.
    if (OVSDKManager::Instance().IsRewardAdvLoaded()) {
        SDKManager::Instance().ShowADVideoSuccess(advType);
        Close();
        return;
    }
    // Unscaled time keeps the wait running when the game's time scale is 0. From the initial 10 s,
    // the close button appears after 5 s and the wait fails after 10 s.
    showtnTime -= engine::Time::unscaledDeltaTime();
    if (showtnTime <= 5 && !closeShown_) ShowCloseButton();
    if (showtnTime <= 0) {
        Close();
        ADVCallBackEvent::ShowADVideoFailed(true);
    }
}
