#pragma once
// The testers' GM panel (screen 100052, template "UI_MatchGM"): buttons that change the
// running match, the player's record, a few server-side values and the server's clock.
// Nothing in the game opens it; the developer entry does (F10, --gm, tests).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class InputField;
class SceneObject;
class Text;
}  // namespace engine
class MatchGameController;

// What the panel asks of the PVP HUD, the frost overlay and the segment reward screen,
// connected by the client's composition. Each unconnected link logs its name once and
// answers as failure.
struct GMLinks {
    std::function<bool()> pvpHudReady;                    // PVPUICtr.isInit
    std::function<void(float)> pvpClockStep;              // PVPUICtr.curTimeRemaining += seconds (floor 0)
    std::function<void()> pvpAddCharging;                 // PVPUICtr.GMAddCharging
    std::function<void()> wipeProp;                       // CreatePlayer2GanRaoVfx(1011) then HoodwinkTheTruthPropEffectuate
    std::function<int()> brushSize;                       // Wipe.brushSize of the HUD's "frostFlakes"
    std::function<void(int)> setBrushSize;
    std::function<bool(int)> segmentRewardMove;           // UIMatchPVPSegmentReward.segmentIconMove
    std::function<void()> segmentRewardCheck;             // UIMatchPVPSegmentReward.CheckCurSegmentInteral

    static GMLinks& Get();
    void Reset();
    void UnconnectedLinks(std::vector<std::string>& out) const;
};

class UIMatchGM : public SingletonUI<UIMatchGM> {
public:
    UIMatchGM();

    const int curAddGold = 1000;
    std::string info;
    std::map<int, int> newItemDic;
    engine::Ref<MatchGameController> game;
    float myAbilitySpeed = 0;
    engine::DateTime dateTime;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int) override;

    // The widgets by name (none when the template lacks one).
    engine::Button* ButtonOf(const std::string& name) const;
    engine::SceneObject* AreaOf(const std::string& name) const;
    engine::InputField* FieldOf(const std::string& name) const;
    // A button's caption: the text of its first child.
    std::string LabelOf(const std::string& button) const;

    // Handlers (one per button; tests call them as the buttons do).
    void CloseBtnClick();
    void GetTargetProp(int target);
    void OnAddCoinBtnClick();
    void ClockStep(int seconds);
    void GetSkinBtnClick();
    void NOAdvBtnClick();
    void OpenHellModeBtnClick();
    void TongGuanBtnClick();
    void OnLevelAddCoinClick();
    void OnpassTenMinuteBtnClick();
    void resetAppriseBtnClcik();
    void TiltStep(const std::string& which, float delta);
    void ShakeBtnClick();
    void No_yBtnClick();
    void OnDisplayGsensorBtnClick();
    void OnEnterUnlimitedTimeBtnClick();
    // The unlimited-time set-up the entry runs once the HUD is open.
    static void SetUpGMUnlimitedTime();
    void OnAddUnlimitedTimeScoreBtnClick();
    void OnResetUnlimitedCountBtnClick();
    void VibrateBtnClick();
    void OpenServerTimeCtrBtnClick();
    void ServerTimeStep(int hours);
    void ModifyServerTimeClick();
    void RobotPlayClick(int robotType);
    void SetAibityBtnClick();
    void OnAddChargingBtnClick();
    void OnAddAllPVPPropClick();
    void OnForceEnterBtnClick();
    void OnSetSegmentEnterBtnClick();
    void OnSetSegmentEnter2BtnClick();
    void OnSetSegmentEnter3BtnClick();
    void PermanentUnlockingBtnClick();
    void TestCreateLongJuan();
    void createShanDianBtnClick();
    void BrushBtnClick();
    void ChangeBrushClick();
    void WipePropBtnClick();

private:
    void ShowArea(const std::string& name, bool shown);
    void SetLabel(const std::string& button, const std::string& text);
    void LabelTilt();
    void RefreshDateTime();
    std::string FieldText(const std::string& name) const;
    MatchGameController* Controller() const;
    bool HudOpen() const;
};
