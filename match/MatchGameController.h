#pragma once
// The match controller: the whole state of one match on the scene object "Controller" of
// the match scene, its set-up, pair generation, the door's fusion, scoring and combos, the
// frame update and the countdown, and the end of the match per mode.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "engine/render/Material.h"
#include "match/GameType.h"
#include "match/MatchHolds.h"

namespace engine {
class Animation;
class Animator;
class Light;
}  // namespace engine
class MatchLevelManager;
class SelectObject;
class DragObject;
class MatchHud;

class MatchGameController : public engine::Behaviour {
public:
    using ObjRef = engine::Ref<engine::SceneObject>;
    static constexpr int openForceGuideTime = 300;

    // The live controller (set at creation, cleared at destruction) and the mode.
    static MatchGameController* Instance() { return ms_instance.get(); }
    static inline GameType gameType = GameType::None;

    // ---- scene references ------------------------------------------------------------
    engine::Ref<engine::Light> light;
    engine::Ref<MatchLevelManager> lman;
    engine::Ref<engine::Transform> generatorArea, doorPos, flyInPos, selectObjpos1, selectObjpos2, objectsParent;
    ObjRef lid;
    engine::Ref<engine::Animation> boorAnimation;
    engine::Ref<engine::Animator> boorAnimator;
    ObjRef liBao1, liBao2, Flash, bigFlash, BaoZhu;
    ObjRef ground, FX_xiaoshi, bingdong_VFX, FX_shuibo_lan, xingxinglan_VFX, VFX_yanhua;
    std::vector<ObjRef> comboLights;

    // ---- core state ------------------------------------------------------------------
    std::vector<ObjRef> objects;
    std::vector<ObjRef> activeObjectsList, liBaoObjectsList, baoZhuObjectsList, baoZhuObjs;
    engine::Ref<SelectObject> selectedObj, selectedObj2, haveobj2;
    engine::Ref<DragObject> targetDragObject;
    engine::Ref<DragObject> autoFlyInObj1, autoFlyInObj2;
    int levelScore = 0;
    int pairGenNumber = 0;
    int currentTime = 0;
    int levelTime = 0;
    int allTime = 0;
    int additionalTime = 0;
    int gameDurationTime = 0;
    bool noNeedToGen = false;
    bool isTutorial = false;
    bool isTimerOn = true;
    bool isGameWin = false, isGameFailure = false;
    bool isStop = false;
    bool isStopcaroming = false;
    bool isCanTouch = true;
    engine::RoutineHandle countDown;
    float overtime = 0;
    std::string timeText;
    bool inZhuanChang = false;
    bool resurrectionUsed = false;
    bool AdvSeen = false;
    bool haveBaoZhuProp = false;
    bool pingbi = false;
    float pingbiTime = 5;
    bool pingbi2 = false;
    float pingbiTime2 = 5;
    bool inlidTime = false;
    float lidTime = 2;
    std::vector<std::shared_ptr<engine::Material>> sharedMaterials;
    std::map<const engine::Material*, std::vector<std::shared_ptr<engine::Material>>> iceMaterials;
    std::shared_ptr<engine::Material> grayMaterial;
    std::vector<ObjRef> grayObjs;
    std::vector<std::shared_ptr<engine::Material>> grayBackMaterials;

    // Countdown, tips and gifts.
    bool isPath2 = false;
    bool XiaoChuOne = false, XiaoChuTip = false;
    float XiaoChuTime = 0;
    bool countdownTriggered = false, giftBagDropped = false;
    int randomNum = 0;
    bool inLv2 = false;
    float Lv2Time = 0;
    bool isOpenCountTime = false, isOpenCheckForceGuide = false;
    float forceGuideMaxTime = 10, forceGuideTime = 0;
    int curFindCount = 0;
    int usePropType = 0;

    // Door and fusion.
    bool kaishibianxiao = false;
    int animatornum = 0;
    float reductionMultiple = 1.3f;
    engine::Vector3 Objsize, Obj2size;

    // Scoring and combos.
    int currentCancellationNum = 0;
    float countDownContinuity = 9999;
    float allCountDown = 9999;
    bool caroming = false;
    int player1lianjiMax = 0;
    int ten_combosGetPropNum = 0, fifteen_combosGetPropNum = 0, twenty_combosGetPropNum = 0;
    float unlimitedTimeTotalScore = 0;
    float curUnlimitedTimeAddScore = 1;
    float curMaxCharging = 10.5f;
    float UnlimitTimeTargetScore = 500;
    int UnlimitTimeTarget_ExcelScore = 600;

    // The robot opponent's counts (its simulation sets them) and the end of a robot duel.
    int robotAllModelCount = 0, robotLevelScore = 0;
    int robotModelTime = 0;
    int useBoosterInvalidPropNum = 0, useImmuneInterferencePropNum = 0;
    bool VSRobotgameOver = false;

    // ---- the duel (MatchPvp.cpp) --------------------------------------------------------
    // The robot opponent: kind (0 none), ability speed, next interval, state (0 normal, 1
    // helped, 2 disturbed), its two props (PropType) and their charge, its assist's window,
    // its combo and its pace window.
    int robotType = 0;
    float robotNextSpeed = 0;
    int robotState = 0;
    bool isBoosterInvalidPropUsed = false, isImmuneInterferencePropUsed = false;
    int robotProp1 = -1, robotProp2 = -1;
    float robotPropRequiredEnergy = 80, robotProp1Energy = 0, robotProp2Energy = 0;
    bool prop2Invaliding = false;
    float remainningRobotProp2Time = 0;
    bool haveBeenDisturbed = false;
    int robotCurrentCancellationNum = 0;
    float robotCountDownContinuity = 9999;
    bool robotCaroming = false;
    int robotEliminationNumIn10s = 0, eliminationsPerSecond = 0;
    std::vector<int> eliminationsPerSecondQueue;
    float robotRe1 = 1, robotRe11 = 11;
    // Immunity and booster block, both ways; their one timer each.
    bool ImmuneInterferenceing = false, RobotImmuneInterferenceing = false;
    float remainningImmuneInterferenceTime = 0, robotRemainningImmuneInterferenceTime = 0;
    float remainningBoosterInvalidTime = 0, remainningBoosterInvalidTime2 = 0;
    engine::RoutineHandle immuneTimer, robotImmuneTimer, boosterTimer, boosterTimer2;
    engine::RoutineHandle BaoHuZhaoShow;
    ObjRef FX_daoguang, FX_baohuzhao, xingxing_VFX;
    // The state report and the connection watch of a human duel.
    float nextPvpRefreshTime = 1, refreshUpTime = 0;
    int64_t myLastUpTimeMs = 0, player2LastUpTimeMs = 0;
    bool isOpenJieSuan = false;

    void PVPUpdate();
    // The duel's outcome from the duel service: 1 win, 0 loss, 2 draw, 3 lost by time-out.
    void PvpDuelResult(int r);
    void RobotInit(const std::string& prop1Name, const std::string& prop2Name);
    void SetRobotProp(const std::string& prop1Name, const std::string& prop2Name);
    void SetRobotNextSpeed();
    void RobotAddScore();
    void RobotPropCharging(int robotCurAddDoubleHitScore);
    void RobotUseProp1();
    void RobotUseProp2();
    // The interval bounds of a robot kind at a speed and state: [low, high]; false for a
    // kind without intervals.
    static bool RobotInterval(int kind, float speed, int state, float& low, float& high);
    // The sender side: the player's PVP props.
    void IceboundPropClick(std::function<void(bool)> callBack);
    void HoodwinkTheTruthPropClick(std::function<void(bool)> callBack);
    void MetamorphosisPropClick(std::function<void(bool)> callBack);
    void NightFallsPropClick(std::function<void(bool)> callBack);
    void AnUnexpectedGladnessPropClick(std::function<void(bool)> callBack);
    void ImmuneInterferenceClick();
    void BoosterInvalidClick(std::function<void(bool)> callBack);
    void ImmuneInterferencePropEffectuate();
    // The receiver side: the opponent's props landing here.
    void IceboundPropEffectuate();
    void HoodwinkTheTruthPropEffectuate();
    void MetamorphosisPropEffectuate();
    void NightFallsEffectuate();
    void AnUnexpectedGladnessEffectuate();
    void RobotImmuneInterferencePropEffectuate();
    void BoosterInvalidEffectuate();
    engine::Routine BaoHuZhaoShowIE();
    // Night falls and the extra pairs still to fall (cancelled with the table).
    bool NightFallsning = false;
    float remainningNightFallsTime = 0;
    void NightFallsEnd();
    // Every material of `sharedMaterials` back to white.
    void NightFallsPropInvalid();
    std::vector<engine::RoutineHandle> pendingExtraPairs;
    engine::Routine DelayGeneration(float time, int index, engine::Vector3 offset);
    void CancelExtraPairs();
    // The disguise: the pairs chosen (two entries a pair, the first pair's look worn by the
    // others) and the pairs still to choose; a star flies to each disguised pair.
    std::vector<ObjRef> metamorphosisItems;
    int remainningMetamorphosisNum = 0;
    void GetMetamorphosisObj();
    void ChangeModels();
    engine::Routine SetPathPoint(ObjRef obj, std::function<void()> action);

    // Match video.
    bool startRecorder = false;
    float recorderTime = 0, highlightTime = 0;
    int highlightTimeNum = 0;

    // Flags of the props and gifts read here (their effects live with the props).
    bool freezing = false, autoFlyIning = false, glowing = false;
    bool baoZhuInForce = false, baoZhuTriggered = false;
    float baoZhuTime = 0;
    std::vector<ObjRef> glowItems;
    int removeBaoZhuNum = 0;
    bool isUsedGlowProp = false, isUsedJumpProp = false, isUsedFrozenProp = false, isUsedAutoFlyProp = false;
    int frozenItemNum = 0, jumpItemNum = 0, autoFlyInItemNum = 0, glowPropItemNum = 0, henshinItemNum = 0;
    // Durations and counts of the props, from the tuning row (PVP has its own).
    float freezingDuration = 0, autoFlyInTime = 0;
    int glowPropNum = 0;
    void PropInit();
    // Props granted by the combo rewards (1 freeze, 2 jump, 3 auto fly-in, 4 glow, 5 henshin).
    std::vector<int> grantedProps;

    // ---- props and gifts (MatchProps.cpp, MatchGifts.cpp) -------------------------------
    // The holds behind isStop (clock and effect timers), isStopcaroming (combo window) and
    // isCanTouch; each holder releases only its own reason.
    MatchHolds stopHolds, caromingHolds, touchHolds;
    void HoldMatch(const std::string& reason, bool stopCombo = true);
    void ReleaseMatch(const std::string& reason);
    void HoldTouch(const std::string& reason);
    void ReleaseTouch(const std::string& reason);
    void ClearHolds();

    // Video grants per prop in this match, the pending grant and the PVP tallies.
    int isAdvGetFrozenProp = 0, isAdvGetJumpProp = 0, isAdvGetAutoFlyProp = 0, isAdvGetGlowProp = 0,
        isAdvGetHenshinProp = 0;
    bool getProp = false;
    int getPropType = 0;
    // The get-prop bubble has shown in this stage; the HUD's running use-tip routine.
    bool getPropTip = false;
    engine::RoutineHandle usePropRoutine;
    int useNum_zhuxiao = 0, successUseNum_zhuxiao = 0, successfullyInterceptedNum2 = 0, player2UseNum_zhuxiao = 0,
        successfullyInterceptedNum = 0;
    // The rest of the duel's tallies the trophy changes read, and the robot opponent's speed.
    int player2lianjiMax = 0, useNum_ganrao = 0, successUseNum_ganrao = 0, player2UseNum_ganrao = 0,
        successfullyResistedNum = 0, Player2SuccessfullyResistedNum = 0;
    float robotAbilitySpeed = 0;
    bool boosterInvaliding = false, boosterInvaliding2 = false, stopRefresh = false;
    bool jumping = false, henshining = false;
    float remainingFreezingDuration = 0, remainingAutoFlyInTime = 0;
    engine::RoutineHandle autoFlyInRoutine, glowRoutine;
    int jumpPropNum = 0, remainningJumpNum = 0, remainningGlowNum = 0, remainningGlowTime = 0;
    int henshinPropNum = 0, remainningHenshinNum = 0, longJuanPropNum = 0, remainningLongJuanNum = 0;
    std::vector<ObjRef> jumpItems, henshinItems, longJuanItems;
    engine::Vector3 left{-1, 2, 0}, right{1, 2, 0};
    engine::Vector3 longJuanDown{0, -1, -3}, longJuanUp{0, 2, -0.85f};
    ObjRef FX_xuanwo, FX_shuibo, naoZhong, FX_longJuan, longJuanShow, longJuanTingliu, longJuanEnd, VF_Flash;
    std::shared_ptr<engine::Material> touMingMat1, touMingMat2;

    void FrozenPropClick();
    void JumpPropClick();
    void AutoFlyInPropClick();
    void GlowPropClick();
    void HenshinPropClick();
    void UsePropC2S(int propType);
    void Player2UseJumpProp();
    void Player2UseAutoFlyInProp();
    void Player2UseGlowProp();
    void Player2UseHenshinProp();
    void GetJumpObj();
    void GetGlowObj();
    void GetHenshinObj();
    void GetLongJuanObj();
    // Fills `items` with up to `remaining` pairs of free table objects, two entries a pair.
    void PickPairs(std::vector<ObjRef>& items, int& remaining, int margin);
    engine::Routine FrozenPropUpdata();
    engine::Routine AutoFlyInPropUpdata();
    void CloseLight();
    engine::Routine ItemJump();
    engine::Routine ItemGlow(ObjRef obj, float time);
    void ItemGray();
    void RecoveryTexture();
    engine::Routine GlowPropUpdata();
    void Modelhenshin();
    engine::Routine yanchiBian(float time, int modelId, ObjRef object);
    engine::Routine bianShenWan();
    int GetModelAccordingToId(int modelID) const;

    void NaoZhongPropClick();
    void LongJuanPropClick();
    void GMLongJuanPropClick();
    void LongJuanShow();
    engine::Routine ItemLongJuan();
    void LongJuanXiaoShi();
    void LongJuanEnd();
    void TriggerBaoZhu();
    void InstantiateBaoZhu();
    void ModelRestore();
    void YanHuaShow();
    engine::Routine YanHua();
    engine::Routine FlashShow(int num);
    engine::Routine TouMing(std::shared_ptr<engine::Material> mat, float time);
    void CreateShanDianItem();

    // ---- set-up ----------------------------------------------------------------------
    static MatchHud& Hud();
    // The controller on the scene object "Controller", as the table pieces find it at start.
    static MatchGameController* FindInScene();
    // A vibration of `ms` when the player's vibration setting is on (logged "震动").
    static void VibrateIfOn(int ms);
    void StageInitialization();
    void InitializeProperties();
    void StartLevel();
    void StartLevel_Num(int num);
    void GeneratePairs(int numberOfPairs);
    void DeletePairs();
    void SetTime(int time) { currentTime = time; }
    void AddTime(int time);
    bool isShowCoin() const;
    void SetCountDownContinuity();
    void InitSharedMaterials();
    std::shared_ptr<engine::Material> GetIceMaterial(const std::shared_ptr<engine::Material>& material,
                                                     float ElementalIntensity) const;
    // Grants prop p of the five assist props (the props' own code counts and shows it).
    // The text-table id of a prop's name by its grant number (1 freeze .. 5 henshin); 0 for none.
    // Every place that names one of these props takes the name from there.
    static int PropNameText(int grant);
    void GetTargetProp(int target, std::function<void()> callback);

    // ---- frame and countdown ---------------------------------------------------------
    engine::Routine Countdown();
    void ZhuanChang();
    // The HUD's stage change: combo reset, banner 1.8 s, then ZhuanChang().
    engine::Routine HudZhuanChang();
    static std::string ClockText(int seconds);
    void CheckIsFirstOpenForceGuide();

    // ---- door, fusion and removal ----------------------------------------------------
    void FusionDisappearance();
    engine::Routine XiaoShi();
    // An effect object switched off and on (its effect restarts), on for `seconds`, then off.
    static engine::Routine RestartFor(ObjRef effect, float seconds);
    void Delete(engine::SceneObject* object);
    static engine::Routine YanChiDestroy(ObjRef object);
    void SelfDestruction(engine::SceneObject* object);
    void Vibrate();

    // ---- scoring and combos ----------------------------------------------------------
    void AddScore(int liBaoType);
    void LianXiao();
    void LianJiShow(int n);
    void RestLianjiCount();
    float ResetCurLevelMaxLianji();

    // ---- end of the match ------------------------------------------------------------
    void GameWin();
    void JieShuLuPing();
    // The result of the match once it is decided: 0 open, 1 won, 2 failed.
    int outcome() const { return outcome_; }
    // The revive popup's refusal: the match fails and its failure is reported in the main,
    // topic, hell and themed modes (the unlimited-time and PVP matches take no revive).
    void ReviveRefused();
    // The duration reported with the result: (additionalTime + allTime - currentTime) x 1000.
    int UseTimeMs() const;

    // A first start as the starting screens run it: StageInitialization, the HUD's first
    // stage mark, InitializeProperties, the firecracker switch, the clock, StartLevel and
    // the combo reset.
    void SetUpMatch();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void StartCountdown();
    // Steps 4 to 6 of a stage start: the clock, the tutorial objects, the countdown.
    void StartStageClock();
    void StopCountdown();
    void DropGiftPair(const ObjRef& gift);
    void ComboStep(bool fromScore);
    void ComboSoundAndRewards(int combo, bool allowReward);
    void ComboPop(int combo);
    void DisplayLianjiTips();
    void AllPairsEnd();
    void WinOutcome();
    void FailureOutcome();
    void TimeOut();
    // A robot duel's result screen for `outcome` (1 win, 0 loss, 2 draw: "UIMatchPVPVictory" or
    // "UIMatchPVPFailure", the draw in its draw layout) and the fight exit (1 a win, 2 otherwise).
    void PvpResult(int outcome);
    // The scene light's colour moves to `colour` in 2 s.
    void LightTo(engine::Color colour);
    void NoHelpCount();
    void SaveModeCounter(int& counter, const char* key);
    void EndOfStageChecks();
    // The jump or glow tip by which of the two props were used; false when both were.
    bool JumpGlowTip(const std::string& marker, const std::string& routine);
    engine::Routine StartGiftAfterStageOneFrame();
    // The duel's pieces: one timer per effect, a re-use sets it back to full.
    void StartEffectTimer(engine::RoutineHandle& handle, float& left, float full, bool& flag,
                          std::function<void()> atEnd);
    engine::Routine EffectTimer(float* left, bool* flag, std::function<void()> atEnd, engine::RoutineHandle* handle);
    void InterferenceUse(int propType, const char* logLine, std::function<void(bool)> callBack, bool extraPairs);
    bool InterferenceLands();

    static inline engine::Ref<MatchGameController> ms_instance;
    int outcome_ = 0;
    std::vector<float> lianjiTipsBusyUntil_;
};
