/*
 * Fills the settings screen from PlayeData, writes the player's switches back to it, and carries a
 * region change from choice to commit. The change passes through three classes: a RegionalItem
 * toggle puts its region into the popup, the popup's confirm button sends it to the server, and
 * the success callback updates PlayeData and has the settings screen redraw if it is open.
 * PlayeData is the state they share, so it has to be written before anything redraws from it.
 */
#include "screens/UIMatchSetting.h"

#include "core/AssetManager.h"
#include "core/Utils.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/SaveGameController.h"
#include "screens/ScreenOpeners.h"
#include "screens/ScreenUtil.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "tables/CSVTables.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetBinds.h"

ENGINE_REGISTER_COMPONENT(RegionalItem);

namespace {

using ScreenUtil::Show;
using ScreenUtil::Sound;

// An id without a row in the region table gives an empty string, so the region text stays blank
// instead of failing.
std::string Province(int id) {
    auto row = CSVRegion::GetRegion(id);
    return row ? row->province() : std::string();
}

// Child 0 of the toggle's first child's first child is the "on" picture, child 1 the "off".
void ShowOnOff(engine::Toggle* t, bool isOn) {
    // Child counts are checked before each GetChild, so a null toggle or a differently built one
    // keeps its pictures as they are.
    engine::Transform* chain = t && t->transform()->childCount() > 0 ? t->transform()->GetChild(0) : nullptr;
    engine::Transform* pictures = chain && chain->childCount() > 0 ? chain->GetChild(0) : nullptr;
    if (!pictures || pictures->childCount() < 2) return;
    pictures->GetChild(0)->sceneObject()->SetActive(isOn);
    pictures->GetChild(1)->sceneObject()->SetActive(!isOn);
}

}  // namespace

// ---- settings --------------------------------------------------------------------------

UIMatchSetting::UIMatchSetting() {
    type = EUIType::UIMatchSetting;
    asset_name = "UI_MatchSetting";
}

void UIMatchSetting::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    for (auto [name, field] : {std::pair{"userID", &userID}, {"CurrentRegionText", &CurrentRegionText},
                               {"CdkUseText", &CdkUseText}, {"GetItemTip", &GetItemTip}, {"version", &version}})
        *field = b->Widget<engine::Text>(name);
    for (auto [name, field] : {std::pair{"CloseBtn", &CloseBtn}, {"ModifyRegionBtn", &ModifyRegionBtn},
                               {"CdkUseBtn", &CdkUseBtn}, {"CloseCdkUsePanelBtn", &CloseCdkUsePanelBtn},
                               {"RedemptionBtn", &RedemptionBtn}, {"userBtn", &userBtn}, {"PrivacyBtn", &PrivacyBtn}})
        *field = b->Widget<engine::Button>(name);
    for (auto [name, field] : {std::pair{"SoundEffectToggle", &SoundEffectToggle}, {"MusicToggle", &MusicToggle},
                               {"VibrationToggle", &VibrationToggle}})
        *field = b->Widget<engine::Toggle>(name);
    for (auto [name, field] : {std::pair{"UserNew", &UserNew}, {"PriveNew", &PriveNew}, {"CdkUsePanel", &CdkUsePanel},
                               {"GetItemTipPanel", &GetItemTipPanel}})
        *field = b->Widget<engine::SceneObject>(name);

    if (version) version->SetText("V " + KStore::Utils::Version());
    Show(userBtn.get(), true);
    Show(PrivacyBtn.get(), true);
    const PlayeData& p = PlayeData::Instance();
    if (userID) userID->SetText("ID:" + std::to_string(p.settingID));
    if (CurrentRegionText) CurrentRegionText->SetText(RegionText());
    for (auto [toggle, on] : {std::pair{SoundEffectToggle.get(), p.SoundIsOn}, {MusicToggle.get(), p.MusicIsOn},
                              {VibrationToggle.get(), p.VibrationIsOn}}) {
        if (!toggle) continue;
        // Set without notifying, so showing the stored value does not run the change listener and
        // write it back. That listener also switches the pictures, which is why ShowOnOff is
        // called by hand here.
        toggle->SetIsOnWithoutNotify(on);
        ShowOnOff(toggle, on);
    }
    // The grey is only a look: the button still takes presses, and ModifyRegionBtnClick answers
    // them with a toast.
    if (!p.canChangeProvince) ShowRegionGrey();
}

std::string UIMatchSetting::RegionText() {
    const PlayeData& p = PlayeData::Instance();
    // An id from 1 to 99 counts as a pending change. With nextDayProvinceId 12 the text is
    // province 12's name plus the suffix; with 0 or 100 it is the name for provinceId.
    if (p.nextDayProvinceId >= 1 && p.nextDayProvinceId <= 99) return Province(p.nextDayProvinceId) + "（次日生效）";
    return Province(p.provinceId);
}

void UIMatchSetting::ShowRegionGrey() {
    engine::Ref<engine::Image> image = ModifyRegionBtn ? ModifyRegionBtn->image() : nullptr;
    if (!image) return;
    // The material arrives through a callback, so the lambda keeps its own reference to the image
    // and checks both the image and the loaded asset before using them.
    KStore::AssetManager::Instance().LoadAssetAsync<engine::Material>(
        "UI/Materials/LoadInTime/UI_Gray",
        [image](KStore::AssetResult<engine::Material> m) {
            if (image && m) image->SetMaterial(m);
        },
        ".mat");
}

// Runs from the popup's success callback, after PlayeData holds the pending region and the cleared
// canChangeProvince; called earlier it would draw the old region and no grey.
void UIMatchSetting::RefreshRegionInformation() {
    if (CurrentRegionText) CurrentRegionText->SetText(RegionText());
    if (!PlayeData::Instance().canChangeProvince) ShowRegionGrey();
    SaveGameController::Instance().SaveGame(true);
}

void UIMatchSetting::OnEventListen() {
    auto listen = [this](engine::Ref<engine::Button>& button, std::function<void()> action) {
        if (button) ListenWidgetEvent(button->onClick, std::move(action));
    };
    // One helper serves the three switches: the member pointer names the PlayeData setter that
    // receives the new value. The listener holds a plain pointer to the toggle, so the toggle must
    // live as long as the listener.
    auto toggle = [this](engine::Ref<engine::Toggle>& t, void (PlayeData::*set)(bool)) {
        if (!t) return;
        engine::Toggle* raw = t.get();
        ListenWidgetEvent<bool>(t->onValueChanged, [raw, set](bool on) {
            (PlayeData::Instance().*set)(on);
            ShowOnOff(raw, on);
        });
    };
    toggle(SoundEffectToggle, &PlayeData::SetSoundIsOn);
    toggle(MusicToggle, &PlayeData::SetMusicIsOn);
    toggle(VibrationToggle, &PlayeData::SetVibrationIsOn);
    listen(ModifyRegionBtn, [this] { ModifyRegionBtnClick(); });
    listen(CloseBtn, [this] {
        Sound(3);
        Close();
    });
    listen(userBtn, [] { DOVODAZIZuvurod::Instance().SDKKeltoSDKOpenUserProtocol(); });
    listen(PrivacyBtn, [] { DOVODAZIZuvurod::Instance().SDKKeltoSDKOpenPrivacyProtocol(); });
    listen(CdkUseBtn, [this] { Show(CdkUsePanel.get(), true); });
    listen(CloseCdkUsePanelBtn, [this] { HideCdkPanel(); });
    listen(RedemptionBtn, [this] { RedemptionBtnClick(); });
}

void UIMatchSetting::ModifyRegionBtnClick() {
    Sound(3);
    if (PlayeData::Instance().canChangeProvince) ScreenOpeners::Open("UIMatchModifyRegion");
    else ScreenUtil::Toast(ScreenUtil::Text(40055));
}

// Falls back in steps: no text widget gives an empty code, and a parent without an input field
// gives the widget's own text. RedemptionBtnClick takes an empty result as nothing entered.
std::string UIMatchSetting::EnteredCode() const {
    if (!CdkUseText) return {};
    // The entry's text lives in the input field that holds the text widget.
    if (engine::Transform* parent = CdkUseText->transform()->parent())
        if (auto* field = parent->sceneObject()->GetComponent<engine::InputField>()) return field->text();
    return CdkUseText->text();
}

void UIMatchSetting::RedemptionBtnClick() {
    const std::string code = EnteredCode();
    engine::Log::Info("点击兑换" + code);
    if (code.empty()) {
        ScreenUtil::Toast("请输入礼包兑换码");
        return;
    }
    // Null is passed in place of a callback, so nothing in this method reacts to the outcome, and
    // the code panel stays open until its close button hides it.
    PlayerSystem::Instance().SendMessage_PlayerCdkUse(code, nullptr);
}

void UIMatchSetting::HideCdkPanel() { Show(CdkUsePanel.get(), false); }

// A call while a tip is already showing replaces the text and starts the three seconds again.
void UIMatchSetting::GetItemTipShow(const std::string& txt) {
    if (GetItemTip) GetItemTip->SetText(txt);
    Show(GetItemTipPanel.get(), true);
    showTime = 3;
    isShowing = true;
}

void UIMatchSetting::DoUpdate(int) {
    if (!isShowing) return;
    showTime -= engine::Time::deltaTime();
    // The tip goes once the time drops below zero, not at zero. With frames of 0.5 s, six frames
    // bring 3 down to 0 and the seventh hides the panel.
    if (showTime < 0) {
        isShowing = false;
        Show(GetItemTipPanel.get(), false);
    }
}

// The switch listeners make no SaveGame call themselves; closing the screen makes one for whatever
// was changed.
void UIMatchSetting::DoClose() { SaveGameController::Instance().SaveGame(true); }

// ---- region change ---------------------------------------------------------------------

UIMatchModifyRegion::UIMatchModifyRegion() {
    type = EUIType::UIMatchModifyRegion;
    asset_name = "UI_MatchModifyRegion";
}

void UIMatchModifyRegion::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    ConfirmBtn = b->Widget<engine::Button>("ConfirmBtn");
    Panel = b->Widget<engine::SceneObject>("Panel");
}

void UIMatchModifyRegion::OnEventListen() {
    if (CloseBtn)
        ListenWidgetEvent(CloseBtn->onClick, [this] {
            Sound(3);
            Close();
        });
    if (ConfirmBtn) ListenWidgetEvent(ConfirmBtn->onClick, [this] { ConfirmBtnClick(); });
}

void UIMatchModifyRegion::ConfirmBtnClick() {
    // One edit at a time: a second press waits for the server's answer to the first.
    if (confirming) return;
    confirming = true;
    Sound(3);
    engine::Log::Info("确定更换地区");
    // Copied at the press, so picking another toggle while the request is out does not alter what
    // the success callback commits.
    const int region = static_cast<int>(currentRegion);
    // The popup can be closed before the answer comes. The callbacks test this handle before
    // touching the popup, while the PlayeData update and the toast need no popup and run either
    // way.
    ScreenUtil::Alive<UIMatchModifyRegion> self(this);
    PlayerSystem::Instance().SendMessage_PlayerEdit(
        4, "", region,
        [self, region] {
            PlayeData& p = PlayeData::Instance();
            p.canChangeProvince = false;
            // Only the pending id is set; provinceId keeps the present region.
            p.nextDayProvinceId = region;
            if (UIMatchSetting* s = UIMatchSetting::Instance(); s && !s->IsClose()) s->RefreshRegionInformation();
            ScreenUtil::Toast(ScreenUtil::Text(40054));
            if (self) {
                self->confirming = false;
                self->Close();
            }
        },
        // Refused, or no reply: nothing committed, the button takes a press again.
        [self](const std::string&) {
            if (self) self->confirming = false;
        });
}

void RegionalItem::VisitFields(engine::FieldVisitor& v) {
    // The enum passes through an int and back, so the same code serves a visitor that reads the
    // field and one that writes it. The value is cast without a range check.
    int region = static_cast<int>(currentRegion);
    v.Field("currentRegion", region);
    currentRegion = static_cast<RegionType>(region);
    v.Field("toggle", toggle);
}

void RegionalItem::Start() {
    // A toggle already set through the visited field wins; otherwise the one on the same object is
    // used.
    if (!toggle) toggle = sceneObject()->GetComponent<engine::Toggle>();
    if (!toggle) return;
    // Copied into the listener, which therefore needs no pointer to this item.
    const RegionType mine = currentRegion;
    toggle->onValueChanged.Add([mine](bool on) {
        // Moving from one toggle to another can also report the old one going off. Ignoring that
        // keeps the chosen region, whichever report comes first.
        if (!on) return;
        UIMatchModifyRegion* popup = UIMatchModifyRegion::Instance();
        if (!popup) return;
        popup->currentRegion = mine;
        // Choosing a region is what brings up the confirm button here, so currentRegion is set
        // before the button is shown.
        if (popup->ConfirmBtn) popup->ConfirmBtn->sceneObject()->SetActive(true);
        engine::Log::Info("选择地区: " + std::to_string(static_cast<int>(mine)));
    });
}
