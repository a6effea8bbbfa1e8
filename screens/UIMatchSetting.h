#pragma once
// The settings screen (sound, music and vibration switches, the player's id, the version and
// region, the gift-code panel, the SDK's agreement and privacy pages) and the region change
// popup, whose change takes effect on the next day.
#include <string>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "tables/TableEnums.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Text;
class Toggle;
}  // namespace engine

class UIMatchSetting : public SingletonUI<UIMatchSetting> {
public:
    UIMatchSetting();

    engine::Ref<engine::Text> userID, CurrentRegionText, CdkUseText, GetItemTip, version;
    engine::Ref<engine::Button> CloseBtn, ModifyRegionBtn, CdkUseBtn, CloseCdkUsePanelBtn, RedemptionBtn, userBtn,
        PrivacyBtn;
    engine::Ref<engine::Toggle> SoundEffectToggle, MusicToggle, VibrationToggle;
    engine::Ref<engine::SceneObject> UserNew, PriveNew, CdkUsePanel, GetItemTipPanel;
    bool isShowing = false;
    float showTime = 3;

    // The region text: tomorrow's region with "（次日生效）" while a change is pending.
    static std::string RegionText();
    void RefreshRegionInformation();
    void GetItemTipShow(const std::string& txt);
    void HideCdkPanel();
    void ModifyRegionBtnClick();
    void RedemptionBtnClick();
    // The code the player entered.
    std::string EnteredCode() const;

    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int) override;
    void DoClose() override;

private:
    void ShowRegionGrey();
};

class UIMatchModifyRegion : public SingletonUI<UIMatchModifyRegion> {
public:
    UIMatchModifyRegion();

    engine::Ref<engine::Button> CloseBtn, ConfirmBtn;
    engine::Ref<engine::SceneObject> Panel;
    RegionType currentRegion = RegionType::Unknown;
    // A region edit is on its way: further presses are ignored until its answer.
    bool confirming = false;

    // The change is committed once the server has taken the region edit; a refused edit, or
    // one that gets no reply, leaves the region changeable, the popup open and the button free.
    void ConfirmBtnClick();

    void DoStart() override;
    void OnEventListen() override;
};

// A region toggle of the region list.
class RegionalItem : public engine::Behaviour {
public:
    RegionType currentRegion = RegionType::Unknown;
    engine::Ref<engine::Toggle> toggle;

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
