#pragma once
// The PVP part of the in-match HUD, a component on the HUD's "PVPCtrRoot": both sides'
// progress and pace colours, the opponent's combo, the four prop slots with their two charge
// gauges, and the feedback of interference props both ways. The match controller, the duel
// session and the matchmaking screen drive it; the HUD's widgets under the root are found by
// name where the template has them (the figures run without them).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "pvp/PVPSystem.h"
#include "pvp/PvpScreenKit.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Sprite;
class Text;
}  // namespace engine
class CSVProp;

// The widgets of one floating text line of the PVP HUD (found by name when unset).
class PVPInexactEnunciation : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> bgTrans, textTrans;
    engine::Ref<engine::Image> propImage;
    engine::Ref<engine::Text> infoText;
    engine::Ref<engine::CanvasGroup> curCanvasGroup;
    void Awake() override;
};

// One player card of the PVP HUD: region (read top to bottom), name, portrait, progress bar
// and emote bubble.
struct PVPPlayerInfoObj {
    engine::Ref<engine::Text> regionName, playerName;
    engine::Ref<engine::Image> playerIcon, progressImage, expressionImage;
    engine::Ref<engine::SceneObject> expressionRoot;
    std::string location = "未知";
    std::string playerName_s = "玩家名字";
    // Fills the card from a duel record; the portrait loaded goes to the record of its side.
    void SetPlayerData(int _regionID, const std::string& _playerName, PVPSystem::PVPPlayerData& playerData,
                       bool isPlayer1);
    // The same from a portrait text; the portrait goes to the player's own record.
    void SetPlayerData(int _regionID, const std::string& _playerName, const std::string& _playerIconUrl);
    // Loads the portrait of a web address (https only, built-in portrait 1 when it fails) or
    // of a built-in portrait number, then stores it in the side's duel record.
    void GetPlayerIcon(const std::string& url, bool isPlayer1);
    // Every character of a text on its own line.
    static std::string Vertical(const std::string& text);

private:
    void SetNames(int regionId, const std::string& name);
};

// One pooled effect object of the PVP HUD, owned by the pool that made it. Which value of
// `isDisplay` means free depends on the pool: the charge flights take true as free, the
// other pools true as in use.
struct PvpChargingVfxObj {
    engine::Ref<engine::SceneObject> Obj;
    bool isDisplay = true;
    engine::Vector3 startPos;  // the local position a charge-flight effect returns to
    std::string vfxName;       // the key of the named pool
};

// A named pool of effect objects: an entry is free while its `isDisplay` is false.
class VfxCreate {
public:
    std::vector<PvpChargingVfxObj> curVfxList;
    // The first free entry named `vfxName`, or one made from `look` under `root` at `scale`
    // (named so, in use from the start); placed at `worldPos`, scaled and shown. None when
    // no entry can be made.
    engine::SceneObject* GetVFX(engine::Transform* root, const std::string& vfxName, engine::Transform* look,
                                engine::Vector3 worldPos, float scale);
    void Free(const engine::Ref<engine::SceneObject>& obj);
};

// One prop slot of the PVP HUD: its widgets, and the prop data the HUD's set-up fills (it
// writes `propID`, `PropInit` the rest from the prop table).
struct PVPPropDataObj {
    int propID = 1001;
    PVPPropType curPVPPropType = PVPPropType::None;
    std::string propName;
    std::string curServerName;
    int classifyType = 1;
    int itemID = 80002;
    float effectiveTime = 10;
    int propUseCount = 1;
    float curChargingNum = 0;
    // The running remaining-time bar's fill animation of a regular slot.
    std::shared_ptr<engine::tween::Tween> progressTween;
    bool isFull = false;       // a charging slot's gauge is full (pulse and full effect on)
    bool greyed = false;       // a regular slot whose time has run out
    bool isPressedUp = false;  // a charging button raised by its selection
    bool pulsing = false;      // a full gauge's pulse runs
    engine::RoutineHandle pulseRoutine;
    engine::Ref<engine::Button> propBtn;
    engine::Ref<engine::RectTransform> propBtnRectTrans;
    // The icon, the charge gauge (charging slots) and the remaining-time bar, whose parent is
    // the bar's holder, hidden while no bar runs.
    engine::Ref<engine::Image> PropIcon, chargingProgress, useProgress;
    engine::Ref<engine::Text> usePropCount_Text;
    // The one-charge effect (children 0-2 the effects of charging levels 0-2) and the
    // full-gauge effect of a charging slot.
    engine::Ref<engine::SceneObject> chargingOneVFx, chargingFullVfx;
    // Every image under the slot with its own colour, for greying and un-greying.
    std::vector<std::pair<engine::Ref<engine::Image>, engine::Color>> images;
    // Fills the slot from the prop table's row of `propID`; a missing row is logged and
    // leaves the slot as it was.
    void PropInit();
    // Takes one of the slot's item from the player: a grant of -1 with no popup.
    void DeductUseCount();
    // The server's name and the item id of a prop type ("asd" and 0 for an unknown type).
    static std::string GetServerName(int _pvpPropType);
    static int GetItemId(int _pvpPropType);
    // Shows the one-charge effect of charging level `num`: children 0..num shown, the rest of
    // the first three hidden; shown children with particles play them.
    void PlayChargingOneVfx(int num);
    void PlayChagingTotalVfx(bool isplay);
};

class PVPUICtr : public engine::Behaviour {
public:
    // The component on the open HUD's PVP root (added there when missing), or none.
    static PVPUICtr* Instance();

    // ---- state ----
    bool isInit = false;
    int pvp_LTargetLevelCount = 130, pvp_RTargetLevelCount = 130;
    int netPlayer_levelScore = 0;
    float curTimeRemaining = 900, totalGameTime = 900;
    float CountCurTime = 0;
    int targetCountTime = 1;
    std::map<int, int> player1Count;
    int playerEliminationNumIn10s = 0;
    bool player1Offline = false, player2Offline = false;
    bool isNeedForceUseProp = false;
    // Every row of the prop table by prop id, read when the component first runs.
    std::map<int64_t, std::shared_ptr<CSVProp>> CSVProp_Dic;
    float pvpPropCharginglimit = 80;
    bool isOpenLeftCharging = false, isOpenRightCharging = false;
    int chargingWays = 0;
    float chargingLevel1 = 26.66f, chargingLevel2 = 53.33f;
    float chargingVFXMoveTime = 1.5f;
    // The charge flights: their pool (an entry is free while `isDisplay`), the door's point
    // in the HUD's canvas (zero until computed), the curve anchors' world positions taken at
    // set-up, the last curve flown on each side, and the handle offsets.
    std::vector<PvpChargingVfxObj> chargingVFXList;
    engine::Vector3 TargetStartPos;
    engine::Vector3 pvpLeftChargingBtn_startPos, pvpRightChargingBtn_startPos;
    std::vector<engine::Vector3> leftBeizerPpintList, RightBeizerPpintList;
    float addOffect = 20;
    engine::Vector3 _newMiddlePos{-100, -495, 0}, _newMiddlePos2{50, -300, 0};
    // A gauge's fill moves to its new charge over this time; the running move of each side.
    float tweenerMoveTime = 1;
    std::shared_ptr<engine::tween::Tween> leftChargingBtnTweener, rightChargingBtnTweener;
    PVPPropDataObj pvpLChargingData, pvpLRegularData, pvpRRegularData, pvpRChargingData;
    PVPPlayerInfoObj player1InfoObj, player2InfoObj;
    bool slotsWired = false;
    // The items the set-up took for the two charging props (a victory gives them back).
    std::vector<int> takenItems;
    // The first duel's guide waits for a tap on the full gauge (left or right).
    bool guideWaiting = false, guideSlotLeft = false;
    // What the header shows: both bars' fill and colour, the opponent's combo text.
    float player1Fill = 0, player2Fill = 0;
    engine::Color player1Color, player2Color;
    bool upLianjiShown = false;
    std::string upLianjiText;
    // Floating notices and incoming props shown so far (newest last).
    std::vector<std::string> piaoziTexts;
    int incomingFlights = 0;
    // The floating text lines (a line is free while hidden), how many stand stacked, and
    // the first line's place; the pictures loaded for them and for the emotes, by id.
    std::vector<engine::Ref<PVPInexactEnunciation>> piaoziObjList;
    float curpiaoziCreatePos = 0;
    engine::Vector3 piaoziStartPos;
    std::map<int, std::shared_ptr<engine::Sprite>> piaoziDic, expressionDic;
    float startY = -83, upY = -30;
    int lastExpression = 0;
    // The icons of incoming interference props (a named pool) and of the player's used props,
    // and the rising combo numbers made from the combo text (`isDisplay` true: in use).
    VfxCreate curVfxCreate;
    std::vector<PvpChargingVfxObj> propFlyVFXList;
    std::vector<PvpChargingVfxObj> SpecialVfxList;

    static const engine::Color kPace[7];
    static const engine::Color _color_Uplianji;
    static const engine::Color huise;

    // ---- entry points ----
    void pvpInit(int prop1Id, int prop2Id, int prop3Id, int prop4Id);
    void RefreshData();
    // Both player cards from the duel's records, shown.
    void PVPPlayerInfoInit();
    // The per-frame part: the pace window on unscaled time, one bucket closed a frame.
    void DoUpdate();
    void CurTimeAddCount(int combo);
    // A diagnostic hook after each own pair; it changes nothing.
    void CheckAll() {}
    float GetCurTime() const { return CountCurTime; }
    // The remaining duel time in minutes and seconds.
    void DisplayGameTime();
    void PVPUpLianji(int lianjiNum);
    // A rising combo number "x{n}" shown at a world position: it rises by 20 and fades out in
    // 1.5 s, then its entry is free again. The entry's object, none without the combo text.
    engine::SceneObject* GetUpVFX(const std::string& _vfxName, int lianJiNum, engine::Vector3 _startPos);
    engine::Color modifySliderColor(int isNetPlayer, int totalCount);
    void refreshPrrogress(int addNum, int isPlayer1);
    void SetOffline(bool offline);
    // The incoming prop's icon flies from the opponent's portrait (1 s), grows and fades
    // (0.5 s); then `action` runs.
    void CreatePlayer2GanRaoVfx(int propID, std::function<void()> action);
    // The floating notice of an interference prop's result, or of a caught assist prop.
    void displayPiaoziInfo(int pvpPropType, int res, std::function<void()> isSuccessCallback, bool isUseByGanrao);
    // The emote on the opponent's card (1003 for a success, 1001 or 1002 otherwise).
    void displayExpression(bool isSuccess, std::function<void()> isSuccessCallback);
    // A floating text line stacked under the others, with the prop's icon unless -1.
    void GetPiaozi(int propID, const std::string& info, bool isUseByGanrao);
    // The prop's table name in the notice colour.
    static std::string GetPropName(int propId);
    // A used prop's icon from its slot: a free one placed at the slot, shown. It flies to the
    // opponent's portrait (shrinking in and bumping the card, or plainly from the left
    // regular slot) or to the player's own (from the right regular slot).
    engine::SceneObject* GetPropFlyObj(engine::Vector3 vfxStartPos);
    void PropFlyVFXMove(engine::SceneObject* vfx, PVPPropDataObj& target);
    void PropFlyVFXMoveLeft(engine::SceneObject* vfx, PVPPropDataObj& target);
    void PropFlyVFXMoveRight(engine::SceneObject* vfx, PVPPropDataObj& target);
    void OnGetPropBtnClick(int pvpPropType, std::function<void()> isSuccessCallBack);
    void OnPvpLeftChargingBtnClick();
    void OnPvpRightChargingBtnClick();
    void OnPvpProp1Click();
    void OnPvpProp2Click();
    void SetPlayerChargingValue(int charingWays, float value);
    // A side's charge flights: the charge through the lifted handle and the decoration
    // through the shifted one; with no side chosen half to each side.
    void LeftChargingDoing(float value);
    void RightChargingDoing(float value);
    void HalfChargingDoing(float value);
    // One charge flying to the left or right gauge (with its decoration's flight when
    // `decorated`); the gauge takes `value` when it lands.
    void ChargeFlight(bool left, float value, bool decorated);
    // The handle of a side's curve: its anchor put back where set-up found it, then lifted by
    // up to `addOffect` (isAdd) or shifted by the side's offset; the anchor's world position.
    engine::Vector3 rangeCharingMiddlePos(bool isLeft, bool isAdd);
    // One flight of a charge effect from the door to `to` through `_middle` in `_time`
    // (InOutQuint); `_callBack` runs on arrival, the entry is free again `_time` + 1 s after.
    void VFXMove(engine::Vector3 to, engine::Vector3 _middle, float _time, bool isLeft, std::function<void()> _callBack);
    // The door's point in the HUD's canvas, computed once.
    engine::Vector3 GetStartPos();
    void AddPVPLeftCharging(float value) { AddCharging(pvpLChargingData, value); }
    void AddPVPRightCharging(float value) { AddCharging(pvpRChargingData, value); }
    void CheckChargingWays();
    int CheckChargingLevel(float curCharging, float targetCharging) const;
    // The first duel's guide over a full gauge's button: a light hole closes in on it and
    // acts as the button, with the guide hand on it.
    void CheckForceUseProp(engine::Button* btn);
    bool IsFull(const PVPPropDataObj& slot) const { return slot.curChargingNum >= pvpPropCharginglimit; }
#ifdef PAIRTABLE_DEVTOOLS
    // The GM panel's: both gauges full at once.
    void GMAddCharging();
#endif

    // The quadratic curve of a charge flight: begin, handle, end.
    static std::vector<engine::Vector3> CalculateBezierPoints(engine::Vector3 begin, engine::Vector3 handle,
                                                              engine::Vector3 end);
    static engine::Color CheckColor(int count);

    void Awake() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void BindWidgets();
    void ReadPropRows();
    // The prop's row of `CSVProp_Dic` (read first when still empty), or none.
    std::shared_ptr<CSVProp> PropRow(int propId);
    void AddCharging(PVPPropDataObj& slot, float value);
    void ChargingClick(PVPPropDataObj& slot, bool left);
    void RegularClick(PVPPropDataObj& slot);
    void Toggle(bool left);
    // Each charging button at its height: 25 raised while its gauge is selected, else 0.
    void modifyPvpChargingBtnPos();
    void DrawSlot(PVPPropDataObj& slot);
    float ChargeFill(const PVPPropDataObj& slot) const;
    std::shared_ptr<engine::tween::Tween>& FillTween(const PVPPropDataObj& slot);
    // The gauge's fill at its charge at once (a running move stopped), or moved there.
    void SetFillNow(PVPPropDataObj& slot);
    void MoveFill(PVPPropDataObj& slot);
    void DrawBars();
    void FlyPropIcon(engine::SceneObject* vfx, PVPPropDataObj& target, const char* portraitPath, bool bump);
    engine::Vector3 ChargingButtonPosition(bool left) const;
    engine::Routine After(float seconds, std::function<void()> action);
    // A regular slot's remaining-time bar from full to empty over its time, then the slot grey.
    void RunRemainingTime(PVPPropDataObj& slot);
    engine::Routine Pulse(PVPPropDataObj* slot);
    void StopPulse(PVPPropDataObj& slot);
    engine::Ref<engine::Image> player1Bar_, player2Bar_;
    engine::Ref<engine::Text> upLianji_, remainingTime_;
    // The gauges' fill moves end with the HUD.
    PvpScreenKit::Life life_;
};
