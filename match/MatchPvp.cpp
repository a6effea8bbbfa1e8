// The duel in the match: the per-frame PVP step (state report, connection watch, robot and
// night-falls countdown), the duel's result, the robot opponent, and the PVP props on both
// sides (the player's uses and the opponent's landing here, with immunity and booster block).
#include <algorithm>
#include <set>

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Object.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/tween/ComponentTweens.h"
#include "engine/tween/TransformTweens.h"
#include "match/BezierTool.h"
#include "match/DragObject.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "match/PropType.h"
#include "match/SelectObject.h"
#include "tables/CSVTables.h"
#include "ui/LanguageManager.h"

using engine::Log;

namespace {

MatchServices& Services() { return MatchServices::Instance(); }
bool InPvp() { return MatchGameController::gameType == GameType::PVPMode; }

// These defaults stand when config row 1 is absent: counts and times of zero, so a prop adds,
// freezes or changes nothing and a timed effect ends at its first check, but a charge limit of 80,
// because a limit of 0 would let the robot fire on every clear.
struct Tuning {
    int fallNum = 0, standNum = 0, pretendNum = 0, nightTime = 0, immunityTime = 0, boosterTime = 0, chargeLimit = 80;
};

// The row is looked up again on each call and nothing is kept, so callers get the table's current
// values.
Tuning ReadTuning() {
    Tuning t;
    if (auto c = CSVGame_config::GetGame_config(1)) {
        t.fallNum = c->prop_fall_num();
        t.standNum = c->prop_stand_num();
        t.pretendNum = c->prop_pretend_num();
        t.nightTime = c->prop_night_time();
        t.immunityTime = c->prop_attack_immunity_time();
        t.boosterTime = c->prop_booster_time();
        t.chargeLimit = c->pvpPropCharginglimit();
    }
    return t;
}

// A reference that is empty or whose object has gone is skipped, so effects can be switched
// without a check at the call.
void Show(const engine::Ref<engine::SceneObject>& o, bool shown) {
    if (auto* obj = o.get()) obj->SetActive(shown);
}

void Play(const engine::Ref<engine::SceneObject>& o, const char* clip) {
    if (auto* obj = o.get())
        if (auto* animator = obj->GetComponent<engine::Animator>()) animator->Play(clip);
}

// The robot's interval bands by speed: A..F.
int Band(float s) {
    // Each upper bound belongs to the lower band: 7 gives band 1 and 7.5 gives band 2. A negative
    // speed matches no range and ends in band 5, together with speeds above 25.
    if (s >= 0 && s <= 3) return 0;
    if (s > 3 && s <= 7) return 1;
    if (s > 7 && s <= 12) return 2;
    if (s > 12 && s <= 18) return 3;
    if (s > 18 && s <= 25) return 4;
    return 5;
}

// Columns are the bands from Band, rows of kUp are robotState: 0 plain, 1 while the robot's helper
// prop runs, 2 after it was disturbed. Row 1 shortens the longest delay and row 2 lengthens it.
// Row 0 equals kLow, which makes the plain range even on both sides of the speed.
constexpr float kLow[6] = {2, 3, 4, 6, 8, 10};
constexpr float kUp[3][6] = {{2, 3, 4, 6, 8, 10}, {1.5f, 2.5f, 3, 4, 6, 8}, {2.5f, 4, 5, 8, 10, 14}};

}  // namespace

// ---- the PVP step --------------------------------------------------------------------------------

void MatchGameController::PVPUpdate() {
    MatchServices& s = Services();
    // The HUD's own per-frame part of the duel (its pace window).
    s.pvpUpdate();
    const float dt = engine::Time::deltaTime();
    // Robot type 0 is a duel over the network. stopRefresh ends both the connection watch and the
    // state report once a result is in.
    if (s.pvpRobotType == 0 && !stopRefresh) {
        // The timer is set back to 2 inside its own gate, so a value that is negative on entry
        // keeps the watch switched off.
        if (refreshUpTime >= 0) {
            refreshUpTime -= dt;
            if (refreshUpTime < 0) {
                refreshUpTime = 2;
                const auto [mine, theirs] = s.pvpLastUpTimes();
                const bool open = Hud().IsOpen();
                // The other side counts as offline when its stamp equals the one kept from the
                // previous check, about two seconds earlier. Zero means no stamp was kept yet, so
                // the first check can't raise the alarm. The stamps are stored even while the HUD
                // is closed, which keeps the next comparison fresh.
                if (player2LastUpTimeMs != 0 && player2LastUpTimeMs == theirs) {
                    if (open) s.pvpOpponentOffline(true);
                } else if (open) {
                    s.pvpOpponentOffline(false);
                }
                myLastUpTimeMs = mine;
                player2LastUpTimeMs = theirs;
            }
        }
        if (nextPvpRefreshTime > 0) {
            nextPvpRefreshTime -= dt;
            if (nextPvpRefreshTime <= 0) {
                nextPvpRefreshTime = 1;
                s.pvpPlayerEliminationNumIn10s = std::to_string(s.pvpEliminationNumIn10s());
                s.pvpPlayerlianji = std::to_string(currentCancellationNum);
                // Nothing is sent until pairs have been generated. The first value is the pairs
                // still to clear: 60 generated and 12 scored sends 48 and 12.
                if (pairGenNumber != 0) {
                    // The answer may come after the match has gone, so the callback holds a
                    // reference and asks it again instead of keeping a bare pointer.
                    engine::Ref<MatchGameController> self = this;
                    s.pvpSendUpdateAndAction(pairGenNumber - levelScore, levelScore, [self](int r) {
                        if (MatchGameController* g = self.get()) g->PvpDuelResult(r);
                    });
                    Log::Error("定时刷新状态");
                }
            }
        }
    }
    // robotType is the copy RobotInit took, so the robot stays idle until RobotInit has run, even
    // if the services already name a robot.
    if (s.pvpRobotType != 0 && robotType != 0 && !VSRobotgameOver) {
        if (robotNextSpeed >= 0) {
            robotNextSpeed -= dt;
            if (robotNextSpeed < 0) RobotAddScore();
        }
        // The pace window runs on unscaled time, while the robot's scoring, boost and combo follow
        // the game's time scale.
        const float udt = engine::Time::unscaledDeltaTime();
        // The ten-second pace is a sliding sum of one-second buckets. This timer closes a bucket
        // each second, and the next one takes the oldest bucket off the sum. If the robot clears 2
        // pairs in its first second, those 2 leave the pace at about second 11. The push comes
        // before the pop, so the queue has its newest bucket when both fall in one frame.
        if (robotRe1 >= 0) {
            robotRe1 -= udt;
            if (robotRe1 < 0) {
                robotRe1 = 1;
                eliminationsPerSecondQueue.push_back(eliminationsPerSecond);
                eliminationsPerSecond = 0;
            }
        }
        if (robotRe11 >= 0) {
            robotRe11 -= udt;
            if (robotRe11 < 0) {
                robotRe11 = 1;
                if (!eliminationsPerSecondQueue.empty()) {
                    robotEliminationNumIn10s = std::max(0, robotEliminationNumIn10s - eliminationsPerSecondQueue.front());
                    eliminationsPerSecondQueue.erase(eliminationsPerSecondQueue.begin());
                }
                s.pvpOpponentPace(robotEliminationNumIn10s);
            }
        }
        // The helper prop's boost is over. A robot that was disturbed at some point goes back to
        // the slow state 2, not to 0, since haveBeenDisturbed stays set until RobotInit.
        if (remainningRobotProp2Time > 0) {
            remainningRobotProp2Time -= dt;
            if (remainningRobotProp2Time <= 0) {
                prop2Invaliding = false;
                robotState = haveBeenDisturbed ? 2 : 0;
            }
        }
        if (robotCountDownContinuity > 0) {
            if (robotCurrentCancellationNum != 0) {
                robotCountDownContinuity -= dt;
                robotCaroming = true;
            }
        }
        // The flag lets the break be logged once. The combo number stays as it is; RobotAddScore
        // sees the spent countdown and starts again at 1.
        if (robotCountDownContinuity <= 0 && robotCurrentCancellationNum != 0 && robotCaroming) {
            Log::Error("机器人连击中断");
            robotCaroming = false;
        }
    }
    if (NightFallsning) {
        remainningNightFallsTime -= dt;
        // The bar takes a share from 1 down to 0: 4 seconds left of 10 gives 0.4. The check on
        // full avoids a division by zero when no night time is configured.
        const int full = ReadTuning().nightTime;
        Hud().BaoZhuTimeRemaining(full > 0 ? remainningNightFallsTime / static_cast<float>(full) : 0.0f);
        if (remainningNightFallsTime <= 0) NightFallsEnd();
    }
}

// Takes the result once: isOpenJieSuan is set before anything else, so a repeated answer to a
// later state report does nothing. Codes outside 0 to 3 are dropped without setting it, which
// leaves room for a valid code afterwards. Code 1 gives outcome 1 and the other three give outcome
// 2. Extra pairs still waiting to fall are cancelled so none appears behind the result.
void MatchGameController::PvpDuelResult(int r) {
    if (isOpenJieSuan || r < 0 || r > 3) return;
    isOpenJieSuan = true;
    stopRefresh = true;
    HoldMatch("duel-result");
    outcome_ = r == 1 ? 1 : 2;
    CancelExtraPairs();
    MatchServices& s = Services();
    s.pvpOpenResult(r);
    s.sendFightExit(r == 1 ? 1 : 2, levelScore, allTime - currentTime);
}

// ---- the robot ---------------------------------------------------------------------------------

void MatchGameController::RobotInit(const std::string& prop1Name, const std::string& prop2Name) {
    VSRobotgameOver = false;
    robotLevelScore = 0;
    const auto level = CSVPvp_level::GetPvp_level(Services().pvpLevelExcelId);
    robotAllModelCount = level ? level->model_num() : 0;
    robotModelTime = 0;
    robotType = Services().pvpRobotType;
    isBoosterInvalidPropUsed = isImmuneInterferencePropUsed = false;
    useImmuneInterferencePropNum = useBoosterInvalidPropNum = 0;
    SetRobotProp(prop1Name, prop2Name);
    robotPropRequiredEnergy = static_cast<float>(ReadTuning().chargeLimit);
    robotProp1Energy = robotProp2Energy = 0;
    robotEliminationNumIn10s = 0;
    robotCurrentCancellationNum = 0;
    // Ten seconds more than robotRe1, so the first bucket is taken off only after it has been in
    // the pace for ten seconds. Changing one of the two start values changes the length of the
    // window.
    robotRe11 = 11;
    robotRe1 = 1;
    eliminationsPerSecond = 0;
    robotCaroming = false;
    haveBeenDisturbed = false;
    eliminationsPerSecondQueue.clear();
    robotState = 0;
    RobotImmuneInterferenceing = false;
    stopRefresh = false;
    isOpenJieSuan = false;
    // This has to come last, because the draw reads robotType and robotState, both set above.
    SetRobotNextSpeed();
}

// The first slot accepts the props that hinder the player, the second those that help the robot. A
// name that matches nothing leaves its slot unchanged.
void MatchGameController::SetRobotProp(const std::string& a, const std::string& b) {
    if (a == "IceboundProp") robotProp1 = static_cast<int>(PropType::IceboundProp);
    else if (a == "HoodwinkTheTruthProp") robotProp1 = static_cast<int>(PropType::HoodwinkTheTruth);
    else if (a == "MetamorphosisProp") robotProp1 = static_cast<int>(PropType::MetamorphosisProp);
    else if (a == "NightFallsProp") robotProp1 = static_cast<int>(PropType::NightFallsProp);
    else if (a == "FallProp") robotProp1 = static_cast<int>(PropType::FallProp);
    if (b == "HenshinProp") robotProp2 = static_cast<int>(PropType::HenshinProp);
    else if (b == "JumpProp") robotProp2 = static_cast<int>(PropType::JumpProp);
    else if (b == "AutoFlyInProp") robotProp2 = static_cast<int>(PropType::AutoFlyInProp);
    else if (b == "GlowProp") robotProp2 = static_cast<int>(PropType::GlowProp);
}

// Gives the range from which the delay before the robot's next clear is drawn. Speed 6 is band 1;
// in state 1, kind 1 gives 6 - 3 = 3 up to 6 + 2.5 = 8.5, and kind 2 gives 6 up to 8.5. In state 2
// the upper end becomes 10. Other kinds return false and leave low and high untouched.
bool MatchGameController::RobotInterval(int kind, float s, int state, float& low, float& high) {
    const int band = Band(s);
    const float up = kUp[std::clamp(state, 0, 2)][band];
    if (kind == 1) {
        low = s - kLow[band];
        high = s + up;
        return true;
    }
    if (kind == 2) {
        low = s;
        high = s + up;
        return true;
    }
    return false;
}

void MatchGameController::SetRobotNextSpeed() {
    float low = 0, high = 0;
    if (!RobotInterval(robotType, robotAbilitySpeed, robotState, low, high)) return;
    robotNextSpeed = engine::Random::Range(low, high);
    // Speed 1 gives a lower end of 1 - 2 = -1. PVPUpdate treats a negative delay as switched off,
    // so without this step such a draw would stop the robot from scoring.
    if (robotType == 1 && robotNextSpeed < 0) robotNextSpeed = 0;
}

void MatchGameController::RobotAddScore() {
    MatchServices& s = Services();
    // The next delay is drawn before the charge below can change robotState, so a new boost is
    // felt from the delay after this one.
    SetRobotNextSpeed();
    ++robotLevelScore;
    s.pvpSetOpponentScore(robotLevelScore);
    ++robotEliminationNumIn10s;
    s.pvpOpponentPace(robotEliminationNumIn10s);
    ++eliminationsPerSecond;
    int& combo = robotCurrentCancellationNum;
    // A clear inside the running countdown lengthens the combo, up to 20; a late one restarts it
    // at 1.
    combo = robotCountDownContinuity > 0 ? std::min(combo + 1, 20) : 1;
    player2lianjiMax = std::max(player2lianjiMax, combo);
    // A longer combo leaves less time: 10.5 seconds at combo 1, 6 at 10 and 1 at 20. The cap of 20
    // keeps the time above zero.
    robotCountDownContinuity = 11 - 0.5f * static_cast<float>(combo);
    RobotPropCharging(combo);
    s.pvpUpLianji(combo);
    // The prop fires when the pairs the robot has left equal the chosen number. Pairs added by the
    // player's falling prop can bring the same number round again, and the flag keeps it to one
    // use.
    if (robotAllModelCount - robotLevelScore == useBoosterInvalidPropNum && !isBoosterInvalidPropUsed) {
        isBoosterInvalidPropUsed = true;
        BoosterInvalidEffectuate();
    }
    if (robotAllModelCount - robotLevelScore == useImmuneInterferencePropNum && !isImmuneInterferencePropUsed) {
        isImmuneInterferencePropUsed = true;
        RobotImmuneInterferencePropEffectuate();
    }
    // With outcome_ already set the duel is decided, and the robot's last clear must not open a
    // second result.
    if (robotLevelScore == robotAllModelCount && outcome_ == 0) {
        Log::Error("机器人胜利，弹出失败界面");
        stopRefresh = true;
        HoldMatch("duel-result");
        PvpResult(0);
    }
}

void MatchGameController::RobotPropCharging(int c) {
    // Both props gain the same energy, which grows with the combo: 0.5 at combo 1, 1.5 at 5, and 3
    // from 11 on, where the clamp holds. At a limit of 80, a robot clearing at the top rate needs
    // 27 clears.
    const float e = std::clamp(0.5f * static_cast<float>(c) + 0.5f, 0.0f, 6.0f) * 0.5f;
    robotProp1Energy += e;
    robotProp2Energy += e;
    if (robotProp1Energy >= robotPropRequiredEnergy) {
        Log::Error("使用干扰道具");
        // The limit is subtracted instead of setting zero, so any surplus counts towards the next
        // use.
        robotProp1Energy -= robotPropRequiredEnergy;
        RobotUseProp1();
    }
    if (robotProp2Energy >= robotPropRequiredEnergy) {
        Log::Error("使用助消道具");
        RobotUseProp2();
        prop2Invaliding = true;
        // Another full charge during the boost sets the time back to 40 seconds; it does not add
        // to it. PVPUpdate counts it down and picks the state that follows.
        remainningRobotProp2Time = 40;
        robotProp2Energy -= robotPropRequiredEnergy;
        robotState = 1;
    }
}

// Pairs the robot's prop with the id the incoming notice needs and the method to run afterwards.
// The effect is not run here but from the notice's callback, which checks that the controller
// still exists.
void MatchGameController::RobotUseProp1() {
    int pvpProp = 0;
    void (MatchGameController::*effect)() = nullptr;
    switch (static_cast<PropType>(robotProp1)) {
        case PropType::IceboundProp: pvpProp = 1001; effect = &MatchGameController::IceboundPropEffectuate; break;
        case PropType::MetamorphosisProp: pvpProp = 1002; effect = &MatchGameController::MetamorphosisPropEffectuate; break;
        case PropType::NightFallsProp: pvpProp = 1003; effect = &MatchGameController::NightFallsEffectuate; break;
        case PropType::FallProp: pvpProp = 1004; effect = &MatchGameController::AnUnexpectedGladnessEffectuate; break;
        case PropType::HoodwinkTheTruth: pvpProp = 1011; effect = &MatchGameController::HoodwinkTheTruthPropEffectuate; break;
        default: return;
    }
    // With the HUD closed the use is lost, as RobotPropCharging has already taken the energy.
    if (!Hud().IsOpen()) return;
    Services().playSoundEffect(26);
    engine::Ref<MatchGameController> self = this;
    Services().pvpIncomingProp(pvpProp, [self, effect] {
        if (MatchGameController* g = self.get()) (g->*effect)();
    });
}

void MatchGameController::RobotUseProp2() {
    switch (static_cast<PropType>(robotProp2)) {
        case PropType::JumpProp: Player2UseJumpProp(); break;
        case PropType::AutoFlyInProp: Player2UseAutoFlyInProp(); break;
        case PropType::GlowProp: Player2UseGlowProp(); break;
        case PropType::HenshinProp: Player2UseHenshinProp(); break;
        default: break;
    }
}

// ---- the player's PVP props ----------------------------------------------------------------------

void MatchGameController::InterferenceUse(int propType, const char* logLine, std::function<void(bool)> callBack,
                                          bool extraPairs) {
    // Common path of the player's hindering props. A hit returns early with callBack(true); if the
    // opponent is immune, control falls through to the end, which counts the resisted use and
    // calls back with false. Outside PVP only the sound and the use counter happen, and the
    // callback is not called.
    Log::Error(logLine);
    Services().playSoundEffect(29);
    ++useNum_ganrao;
    if (!InPvp()) return;
    const int n = ReadTuning().fallNum;
    if (Services().pvpRobotType == 0) {
        // The use is sent before the immunity check, so the other side hears of a resisted prop
        // too.
        UsePropC2S(propType);
        if (!RobotImmuneInterferenceing) {
            ++successUseNum_ganrao;
            if (callBack) callBack(true);
            if (extraPairs) {
                Log::Error("玩家2增加数量：" + std::to_string(n));
                Services().pvpRefreshProgress(n, 0);
            }
            return;
        }
    } else if (!RobotImmuneInterferenceing) {
        // Remembered beside robotState, because a helper prop may overwrite the state with 1 and
        // PVPUpdate needs to know what to return to.
        haveBeenDisturbed = true;
        ++successUseNum_ganrao;
        robotState = 2;
        // The robot's target grows by the extra pairs: with 10 left and a fallNum of 3 it has 13
        // to clear.
        if (extraPairs) robotAllModelCount += n;
        if (callBack) callBack(true);
        if (extraPairs) Services().pvpRefreshProgress(n, 0);
        return;
    }
    ++Player2SuccessfullyResistedNum;
    Vibrate();
    if (callBack) callBack(false);
}

void MatchGameController::IceboundPropClick(std::function<void(bool)> cb) {
    InterferenceUse(static_cast<int>(PropType::IceboundProp), "点击冰封道具", std::move(cb), false);
}
void MatchGameController::HoodwinkTheTruthPropClick(std::function<void(bool)> cb) {
    InterferenceUse(static_cast<int>(PropType::IceboundProp), "点击蒙蔽真相道具", std::move(cb), false);
}
void MatchGameController::MetamorphosisPropClick(std::function<void(bool)> cb) {
    InterferenceUse(static_cast<int>(PropType::MetamorphosisProp), "点击幻形道具", std::move(cb), false);
}
void MatchGameController::NightFallsPropClick(std::function<void(bool)> cb) {
    InterferenceUse(static_cast<int>(PropType::NightFallsProp), "点击夜幕降临道具", std::move(cb), false);
}
// The one hindering prop that adds pairs for the opponent, hence the true at the end.
void MatchGameController::AnUnexpectedGladnessPropClick(std::function<void(bool)> cb) {
    InterferenceUse(static_cast<int>(PropType::FallProp), "点击喜从天降道具", std::move(cb), true);
}

void MatchGameController::ImmuneInterferenceClick() {
    Log::Error("干扰免疫道具点击");
    // Only a live opponent has to be told; against a robot the local flag is enough, since
    // InterferenceLands reads it.
    if (Services().pvpRobotType == 0) UsePropC2S(static_cast<int>(PropType::ImmuneInterferenceProp));
    ImmuneInterferencePropEffectuate();
}

void MatchGameController::ImmuneInterferencePropEffectuate() {
    engine::Ref<MatchGameController> self = this;
    StartEffectTimer(immuneTimer, remainningImmuneInterferenceTime, static_cast<float>(ReadTuning().immunityTime),
                     ImmuneInterferenceing, [self] {
                         if (self.get()) Hud().ShowWidget("player1IconProp", false);
                     });
}

void MatchGameController::BoosterInvalidClick(std::function<void(bool)> callBack) {
    Log::Error("助消无效道具点击");
    engine::Ref<MatchGameController> self = this;
    // Timer, time and flag ending in 2 are a separate set from the one BoosterInvalidEffectuate
    // uses, so a block on each side can run at the same time.
    StartEffectTimer(boosterTimer2, remainningBoosterInvalidTime2, static_cast<float>(ReadTuning().boosterTime),
                     boosterInvaliding2, [self] {
                         if (self.get()) Hud().ShowWidget("player2IconProp", false);
                     });
    if (Services().pvpRobotType == 0) UsePropC2S(static_cast<int>(PropType::BoosterInvalidProp));
    if (callBack) callBack(true);
}

// ---- the opponent's props landing here -----------------------------------------------------------

void MatchGameController::RobotImmuneInterferencePropEffectuate() {
    // While this flag is up, InterferenceUse counts the player's hindering props as resisted. No
    // widget needs hiding, so there is no end step.
    StartEffectTimer(robotImmuneTimer, robotRemainningImmuneInterferenceTime,
                     static_cast<float>(ReadTuning().immunityTime), RobotImmuneInterferenceing, nullptr);
}

void MatchGameController::BoosterInvalidEffectuate() {
    StartEffectTimer(boosterTimer, remainningBoosterInvalidTime, static_cast<float>(ReadTuning().boosterTime),
                     boosterInvaliding, nullptr);
}

void MatchGameController::StartEffectTimer(engine::RoutineHandle& handle, float& left, float full, bool& flag,
                                           std::function<void()> atEnd) {
    // The flag is raised at once, before the timer's first tick, so the effect holds from this
    // call on. On a re-use the new atEnd is dropped and the one given at the start still runs.
    flag = true;
    left = full;
    // A re-use while the effect runs only sets its time back to full: one timer per effect.
    if (handle && engine::Routines::IsRunning(handle)) return;
    // The routine keeps pointers to the time, flag and handle across its waits, so callers must
    // pass members of the controller, not locals.
    handle = StartRoutine(EffectTimer(&left, &flag, std::move(atEnd), &handle));
}

engine::Routine MatchGameController::EffectTimer(float* left, bool* flag, std::function<void()> atEnd,
                                                 engine::RoutineHandle* handle) {
    while (true) {
        // Time goes down in whole seconds and stands still while isStop is set. The end is noticed
        // on the tick after zero: a time of 5 reaches 0 on the fifth tick and the flag drops on
        // the sixth. A re-use in between simply raises the value again.
        co_await engine::WaitForSeconds{1};
        if (*left > 0) {
            if (!isStop) *left -= 1;
            continue;
        }
        *flag = false;
        *handle = {};
        // Flag and handle are cleared before this call, so an atEnd that starts the same effect
        // again gets a new timer.
        if (atEnd) atEnd();
        co_return;
    }
}

// Gate that the opponent's hindering effects pass first. The use is counted whether or not it
// lands. Under immunity it returns false and the caller must do nothing more; a shield animation
// still playing is stopped and begun anew.
bool MatchGameController::InterferenceLands() {
    ++player2UseNum_ganrao;
    if (!ImmuneInterferenceing) return true;
    if (BaoHuZhaoShow) StopRoutine(BaoHuZhaoShow);
    BaoHuZhaoShow = StartRoutine(BaoHuZhaoShowIE());
    return false;
}

engine::Routine MatchGameController::BaoHuZhaoShowIE() {
    ++successfullyResistedNum;
    // Switching off and on again restarts the effect if an interrupted run left it active.
    Show(FX_daoguang, false);
    Show(FX_daoguang, true);
    Show(FX_baohuzhao, true);
    if (engine::Routine tip = Hud().TipTextShow(LanguageManager::GetTextById(40095), 0.1f, nullptr); tip.valid())
        StartRoutine(std::move(tip));
    Vibrate();
    Play(FX_baohuzhao, "FX_baohuzhao_start");
    co_await engine::WaitForSeconds{0.3f};
    Play(FX_baohuzhao, "FX_baohuzhao_loop");
    co_await engine::WaitForSeconds{1};
    Play(FX_baohuzhao, "FX_baohuzhao_end");
    co_await engine::WaitForSeconds{0.3f};
    Show(FX_daoguang, false);
    Show(FX_baohuzhao, false);
    // Clears the handle so that InterferenceLands does not try to stop a run that is over.
    BaoHuZhaoShow = {};
}

void MatchGameController::IceboundPropEffectuate() {
    if (!InterferenceLands()) return;
    // The frost seal: the first table object of each model, up to prop_stand_num.
    int left = ReadTuning().standNum;
    std::set<int> models;
    for (const ObjRef& o : activeObjectsList) {
        if (left <= 0) break;
        auto* obj = o.get();
        auto* select = obj ? obj->GetComponent<SelectObject>() : nullptr;
        // Objects without a SelectObject, and further objects of a model already seen, are passed
        // over without using up the count. With models 4, 4, 7 and a count of 2, the first 4 and
        // the 7 are frozen.
        if (!select || !models.insert(select->objectId).second) continue;
        select->Icebound();
        --left;
    }
}

void MatchGameController::HoodwinkTheTruthPropEffectuate() {
    if (!InterferenceLands()) return;
    Hud().ShowWidget("frostFlakes", true);
    Hud().WipeInit();
}

void MatchGameController::MetamorphosisPropEffectuate() {
    if (!InterferenceLands()) return;
    // Must be set before the pick, which takes its number of pairs from this field.
    remainningMetamorphosisNum = ReadTuning().pretendNum;
    GetMetamorphosisObj();
    ChangeModels();
}

void MatchGameController::GetMetamorphosisObj() {
    metamorphosisItems.clear();
    PickPairs(metamorphosisItems, remainningMetamorphosisNum, 2);
}

void MatchGameController::ChangeModels() {
    // Fewer than two pairs leaves nothing to change. The check also protects the unsigned loop
    // start below, which would wrap round on an empty list. Six items give k = 2 (items 4 and 5),
    // then k = 1 (items 2 and 3), both taking the look of item 0.
    if (metamorphosisItems.size() < 4) return;
    const ObjRef first = metamorphosisItems[0];
    // From the last pair back to the second; the first keeps its looks.
    for (size_t k = metamorphosisItems.size() / 2 - 1; k >= 1; --k) {
        const ObjRef a = metamorphosisItems[2 * k], b = metamorphosisItems[2 * k + 1];
        StartRoutine(SetPathPoint(b, [first, a, b] {
            // A pair whose look or members went while the star flew keeps its own looks.
            auto* model = first ? first->GetComponent<SelectObject>() : nullptr;
            auto* sa = a ? a->GetComponent<SelectObject>() : nullptr;
            auto* sb = b ? b->GetComponent<SelectObject>() : nullptr;
            if (!model || !sa || !sb) return;
            sb->ChangeModel(model);
            sa->ChangeModel(model);
        }));
    }
}

// Waits up to two seconds so the stars don't all start together, flies one to the object in two
// seconds, then runs the action. Without a star template the action still comes after the same
// wait. The object may vanish during the flight, so the action has to check its own objects.
engine::Routine MatchGameController::SetPathPoint(ObjRef obj, std::function<void()> action) {
    co_await engine::WaitForSeconds{engine::Random::Range(0.0f, 2.0f)};
    if (!obj) co_return;
    const engine::Vector3 start{0, 3, 10};
    ObjRef star;
    if (auto* look = xingxing_VFX.get()) {
        star = engine::Instantiate(look, start, look->transform()->rotation(), objectsParent.get());
        if (star) star->SetActive(true);
    }
    // Read after the random wait, so the star aims at where the object lies now; it does not
    // follow later movement.
    const engine::Vector3 p = obj->transform()->position();
    // The middle point bends the flight outwards and up. For a target at (2, 0, -2) it is (4, 5,
    // 2.67).
    const std::vector<engine::Vector3> points{start, {2 * p.x, 5, (p.z + 10) / 3}, p};
    if (star) engine::tween::Path(star->transform(), BezierTool::Instance().GetBeizerList(points, 10), 2);
    co_await engine::WaitForSeconds{2};
    if (star) engine::Destroy(star.get());
    if (action) action();
}

void MatchGameController::NightFallsEffectuate() {
    if (!InterferenceLands()) return;
    // PVPUpdate counts the time down and calls NightFallsEnd. Another night during this one sets
    // the time back to full.
    NightFallsning = true;
    remainningNightFallsTime = static_cast<float>(ReadTuning().nightTime);
    Hud().NightFalls(true);
    LightTo(engine::Color{82 / 255.0f, 82 / 255.0f, 82 / 255.0f, 1});
    // The materials are shared, so this one change darkens whatever is drawn with them, and it
    // stays until NightFallsPropInvalid sets them back.
    for (auto& m : sharedMaterials)
        if (m) m->SetColor("_Color", engine::Color{49 / 255.0f, 49 / 255.0f, 49 / 255.0f, 49 / 255.0f});
}

// The flag goes down first, which stops the countdown in PVPUpdate. The light then fades back over
// two seconds, while the materials change at once.
void MatchGameController::NightFallsEnd() {
    NightFallsning = false;
    Hud().NightFalls(false);
    LightTo(engine::Color{1, 244 / 255.0f, 214 / 255.0f, 1});
    NightFallsPropInvalid();
}

void MatchGameController::NightFallsPropInvalid() {
    // Sets plain white instead of a remembered colour, so a tint these materials had before the
    // night is not kept.
    for (auto& m : sharedMaterials)
        if (m) m->SetColor("_Color", engine::Color{1, 1, 1, 1});
}

void MatchGameController::LightTo(engine::Color colour) {
    engine::Light* l = light.get();
    if (!l) return;
    engine::tween::Tweens::Kill(l);  // a second night restarts the light's move
    engine::tween::LightColor(l, colour, 2);
}

void MatchGameController::AnUnexpectedGladnessEffectuate() {
    if (!InterferenceLands()) return;
    const int n = ReadTuning().fallNum;
    // The progress is updated even if no pair can be made below. Second argument 1 is this side;
    // InterferenceUse passes 0 for the opponent's.
    Services().pvpRefreshProgress(n, 1);
    if (!generatorArea || objects.empty()) return;
    // New models first: the templates whose model no table object has.
    std::set<int> onTable;
    for (const ObjRef& o : activeObjectsList)
        if (auto* obj = o.get())
            if (auto* select = obj->GetComponent<SelectObject>()) onTable.insert(select->objectId);
    std::vector<int> fresh;
    for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
        auto* tpl = objects[static_cast<size_t>(i)].get();
        auto* select = tpl ? tpl->GetComponent<SelectObject>() : nullptr;
        if (select && !onTable.count(select->objectId)) fresh.push_back(i);
    }
    for (int pair = 0; pair < n; ++pair) {
        int index;
        // New models are taken without repeats until they run out, then the draw is from all
        // templates. With 2 new models and n = 3, the third pair may repeat any model.
        if (fresh.empty()) {
            index = engine::Random::Range(0, static_cast<int>(objects.size()));
        } else {
            const int k = engine::Random::Range(0, static_cast<int>(fresh.size()));
            index = fresh[static_cast<size_t>(k)];
            fresh.erase(fresh.begin() + k);
        }
        // Both halves share one index so they match, but each has its own delay and landing spot.
        for (int i = 0; i < 2; ++i) {
            const engine::Vector3 offset{engine::Random::Range(-4.0f, 4.0f), 6, engine::Random::Range(-3.0f, 3.0f)};
            // The handle is kept so that CancelExtraPairs can stop a drop that is still waiting.
            pendingExtraPairs.push_back(StartRoutine(DelayGeneration(engine::Random::Range(0.0f, 2.0f), index, offset)));
        }
        // Counted now, not on landing, so the remaining number sent by PVPUpdate already includes
        // pairs on their way.
        ++pairGenNumber;
    }
}

engine::Routine MatchGameController::DelayGeneration(float time, int index, engine::Vector3 offset) {
    co_await engine::WaitForSeconds{time};
    engine::Transform* area = generatorArea.get();
    engine::SceneObject* tpl = index < static_cast<int>(objects.size()) ? objects[static_cast<size_t>(index)].get() : nullptr;
    // Area and template are looked up after the wait, as either may have gone meanwhile; then this
    // half is not made.
    if (!area || !tpl) co_return;
    const engine::Vector3 euler{engine::Random::Range(-180.0f, 180.0f), engine::Random::Range(-180.0f, 180.0f),
                                engine::Random::Range(-180.0f, 180.0f)};
    auto* made = engine::Instantiate(tpl, area->position() + offset, engine::Quaternion::Euler(euler),
                                     objectsParent.get());
    if (!made) co_return;
    if (auto* select = made->GetComponent<SelectObject>()) select->isAdd = true;
    // It falls through the other extra objects still falling and turns solid where it lands.
    if (auto* drag = made->GetComponent<DragObject>(); drag && drag->Collider()) drag->Collider()->SetIsTrigger(true);
    else if (auto* c = made->GetComponent<engine::Collider>()) c->SetIsTrigger(true);
    // The object joins the table list only once it exists, so other props don't meet a half that
    // is still waiting.
    activeObjectsList.emplace_back(made);
}

// Stops only the drops still waiting. Objects already made stay on the table, and pairGenNumber is
// not lowered.
void MatchGameController::CancelExtraPairs() {
    for (auto& h : pendingExtraPairs)
        if (h) StopRoutine(h);
    pendingExtraPairs.clear();
}
