// The five assist props of the player: their shared use flow, the grant, the report to a
// human duel opponent, the opponent's uses, the pair picking, and the effects of freeze,
// auto fly-in, jump, glow and henshin. Effect routines that outlive nothing but themselves
// run on the controller; the widget animations run on the routine runner and check that
// what they animate still exists.
#include <algorithm>
#include <string>

#include "core/RoutineRunner.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/render/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TransformTweens.h"
#include "match/DragObject.h"
#include "match/HighlightEffect.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "match/PropType.h"
#include "match/SelectObject.h"
#include "tables/CSVTables.h"
#include "ui/LanguageManager.h"

using engine::Log;
using engine::Vector3;
using ObjRef = MatchGameController::ObjRef;

namespace {

MatchServices& Services() { return MatchServices::Instance(); }

// Decides which config values a prop uses and whether an empty count still lets it run.
bool InPvp() { return MatchGameController::gameType == GameType::PVPMode; }

// The use flow's differences between the five assist props.
struct PropUse {
    // One row per prop lets UseGuards and Spend work on any of them through pointers to controller
    // members, so a new assist prop needs a row rather than another copy of the flow.
    PropType type;
    int grant;                                // 1 freeze .. 5 henshin
    // Set while the effect runs; a second press in that time is refused.
    bool MatchGameController::*busy;          // none for the auto fly-in
    int MatchGameController::*count;
    // Compared with the configured limit before the get-prop offer is opened.
    int MatchGameController::*videoCount;
    bool pvpExempt;                           // an empty count is used all the same in a duel
    bool reportedAndBlockable;                // reported to the opponent; caught by a booster block
};

// With both flags false, an empty freeze is refused in a duel as well, and its use is neither
// reported to the opponent nor caught by a block.
constexpr PropUse kFrozen{PropType::FrozenProp, 1, &MatchGameController::freezing,
                          &MatchGameController::frozenItemNum, &MatchGameController::isAdvGetFrozenProp, false,
                          false};
constexpr PropUse kJump{PropType::JumpProp, 2, &MatchGameController::jumping, &MatchGameController::jumpItemNum,
                        &MatchGameController::isAdvGetJumpProp, true, true};
// There is no busy member because a second use during a running one is allowed: AutoFlyInPropClick
// adds its time to what is left.
constexpr PropUse kAutoFly{PropType::AutoFlyInProp, 3, nullptr, &MatchGameController::autoFlyInItemNum,
                           &MatchGameController::isAdvGetAutoFlyProp, true, true};
constexpr PropUse kGlow{PropType::GlowProp, 4, &MatchGameController::glowing,
                        &MatchGameController::glowPropItemNum, &MatchGameController::isAdvGetGlowProp, true, true};
constexpr PropUse kHenshin{PropType::HenshinProp, 5, &MatchGameController::henshining,
                           &MatchGameController::henshinItemNum, &MatchGameController::isAdvGetHenshinProp, true,
                           true};

// Compares by object address, so two different objects of the same kind do not match. It is a
// linear scan, fit for the short lists of one match.
bool Contains(const std::vector<ObjRef>& list, const engine::SceneObject* o) {
    return std::any_of(list.begin(), list.end(), [&](const ObjRef& r) { return r.get() == o; });
}

// Accepts null and objects without a trail, so ItemJump can call it after a wait without checking
// first.
void SetTrail(engine::SceneObject* o, bool on) {
    if (auto* t = o ? o->GetComponent<engine::TrailRenderer>() : nullptr) t->SetEnabled(on);
}

// Plays `first` on the animation of `target`, then `second` after `delay`; stops when the
// target is gone.
engine::Routine PlayClips(ObjRef target, std::string first, float delay, std::string second) {
    // The target is looked up again after the wait, because it may have been destroyed in between
    // and a component pointer kept from before would dangle.
    if (auto* a = target ? target->GetComponent<engine::Animation>() : nullptr) a->Play(first);
    co_await engine::WaitForSeconds{delay};
    if (auto* a = target ? target->GetComponent<engine::Animation>() : nullptr) a->Play(second);
}

// A HUD widget's clip now and another after `delay`, while the HUD is open.
engine::Routine PlayHudClips(std::string widget, std::string first, float delay, std::string second) {
    MatchGameController::Hud().PlayWidgetClip(widget, first);
    co_await engine::WaitForSeconds{delay};
    if (MatchGameController::Hud().IsOpen()) MatchGameController::Hud().PlayWidgetClip(widget, second);
}

// Runs on the routine runner rather than the controller, so the HUD may have closed by the time
// the delay ends; hence the check before it is touched.
engine::Routine HideHudWidgetAfter(std::string widget, float delay) {
    co_await engine::WaitForSeconds{delay};
    if (MatchGameController::Hud().IsOpen()) MatchGameController::Hud().ShowWidget(widget, false);
}

// The parameters are taken by value because a coroutine resumes after its caller has returned; a
// reference could then point at a dead local.
engine::Routine HideAfter(ObjRef target, float delay) {
    co_await engine::WaitForSeconds{delay};
    if (target) target->SetActive(false);
}

// Steps 1 to 7 of every assist use; true when the prop is to be spent and its effect run.
bool UseGuards(MatchGameController& g, const PropUse& p) {
    MatchHud& hud = MatchGameController::Hud();
    // Played before the checks, so a refused press is heard too.
    Services().playSoundEffect(3);
    // An empty table is taken as the end of the game, and nothing is spent.
    if (g.activeObjectsList.empty()) {
        Log::Error("游戏结束，禁止用道具");
        return false;
    }
    hud.ShowWidget("fingerDianJi", false);
    if (p.type == PropType::JumpProp && g.usePropType == 2) hud.ShowWidget("useJumpGlowPropTip", false);
    // The member pointer itself must be tested first: it is null for the auto fly-in, and applying
    // a null member pointer is undefined.
    if (p.busy && g.*p.busy) return false;
    if (p.type == PropType::GlowProp && g.usePropType == 4) hud.ShowWidget("useJumpGlowPropTip", false);
    // With a count of 0, the jump goes on in a duel but ends here in other modes, while freeze
    // ends here in both. Either way below returns false, so a prop gained through the offer needs
    // a new press.
    if (g.*p.count <= 0 && (!InPvp() || !p.pvpExempt)) {
        auto config = CSVGame_config::GetGame_config(1);
        // With a limit of 3, the offer opens at counts 0 to 2 and the limit message is logged from
        // 3 on. A missing config row also ends in the message.
        if (config && g.*p.videoCount < config->adv_getprop_num()) {
            Services().openGetProp(static_cast<int>(p.type));
        } else {
            Log::Info("获取此道具次数已达上限");
        }
        return false;
    }
    // Freeze leaves here, ahead of the report, the use counter and the block.
    if (!p.reportedAndBlockable) return true;
    // Reported before the block is checked, so the opponent's side is told of a use that is then
    // caught.
    if (InPvp() && Services().pvpRobotType == 0) g.UsePropC2S(static_cast<int>(p.type));
    // Counts caught uses too, while successUseNum_zhuxiao grows in Spend, for uses that got
    // through. Three presses with one caught give 3 and 2.
    ++g.useNum_zhuxiao;
    if (g.boosterInvaliding) {
        hud.ZhuXiaoShiXiao();
        if (engine::Routine tip = hud.TipTextShow(LanguageManager::GetTextById(40096), 0, nullptr); tip.valid())
            g.StartRoutine(std::move(tip));
        ++g.successfullyInterceptedNum2;
        // A caught prop is still paid for. Since false is returned, Spend does not run, so the
        // count and the button have to be updated here.
        --(g.*p.count);
        g.Vibrate();
        hud.RefreshPropButton(p.grant);
        return false;
    }
    return true;
}

// The spend of step 8 that every effect runs among its first steps.
void Spend(MatchGameController& g, const PropUse& p) {
    // Call it once, after UseGuards has returned true; the caught path does its own decrement, so
    // a use is charged in one place or the other.
    --(g.*p.count);
    if (p.reportedAndBlockable) ++g.successUseNum_zhuxiao;
    g.getProp = false;
    MatchGameController::Hud().ShowWidget("getPropTipQiPao", false);
    MatchGameController::Hud().RefreshPropButton(p.grant);
}

// Mirror of the block in UseGuards for the opponent's props. Without boosterInvaliding2 just the
// use counter changes; with it the catch is counted and announced under the given notice id.
void Caught(MatchGameController& g, int pvpProp) {
    ++g.player2UseNum_zhuxiao;
    if (!g.boosterInvaliding2) return;
    g.Vibrate();
    ++g.successfullyInterceptedNum;
    Services().pvpCaughtPropNotice(pvpProp);
}

}  // namespace

// Maps a grant number to its text id. The 0 for an unknown number matters: GetTargetProp stops on
// it before using the number as an array index.
int MatchGameController::PropNameText(int grant) {
    switch (grant) {
        case 1: return 40009;
        case 2: return 40011;
        case 3: return 40013;
        case 4: return 40015;
        case 5: return 40085;
        default: return 0;
    }
}

// ---- holds ---------------------------------------------------------------------------------

void MatchGameController::HoldMatch(const std::string& reason, bool stopCombo) {
    // Holds are kept by reason so that several owners can stop the match at once. If two popups
    // hold it and one closes, the other's reason remains and isStop stays true. Each owner must
    // release with the same string it held with.
    stopHolds.Hold(reason);
    isStop = true;
    if (stopCombo) {
        caromingHolds.Hold(reason);
        isStopcaroming = true;
    }
}

// Releases the reason from both sets, so the caller need not remember whether it held with
// stopCombo. A flag is recomputed only when its set reports a release; otherwise it keeps its
// value.
void MatchGameController::ReleaseMatch(const std::string& reason) {
    if (stopHolds.Release(reason)) isStop = stopHolds.Any();
    if (caromingHolds.Release(reason)) isStopcaroming = caromingHolds.Any();
}

// Touch has its own set, so input can be blocked while the match runs on. The flag is the inverse
// of the set: any hold means no touch.
void MatchGameController::HoldTouch(const std::string& reason) {
    touchHolds.Hold(reason);
    isCanTouch = false;
}

void MatchGameController::ReleaseTouch(const std::string& reason) {
    if (touchHolds.Release(reason)) isCanTouch = !touchHolds.Any();
}

// Sets and flags are reset together; clearing only the flags would let an old reason stop the
// match again at the next recompute.
void MatchGameController::ClearHolds() {
    stopHolds.Clear();
    caromingHolds.Clear();
    touchHolds.Clear();
    isStop = isStopcaroming = false;
    isCanTouch = true;
}

// ---- grant, report, the opponent's uses ------------------------------------------------------

void MatchGameController::GetTargetProp(int target, std::function<void()> callback) {
    // Recorded at once, even for a target without a text, while the count itself rises later in
    // the callback.
    grantedProps.push_back(target);
    getProp = true;
    getPropType = target;
    MatchHud& hud = Hud();
    // Only one use tip runs at a time. The handle is emptied as well, since the HUD may return no
    // new routine and the old handle would then stay behind.
    if (usePropRoutine) StopRoutine(usePropRoutine);
    usePropRoutine = {};
    if (engine::Routine tip = hud.GetPropUseTip(); tip.valid()) usePropRoutine = StartRoutine(std::move(tip));
    const int text = PropNameText(target);
    if (text == 0) return;
    // The callback may run after the controller is gone, so it captures a Ref and tests it instead
    // of capturing this.
    engine::Ref<MatchGameController> self = this;
    hud.GetPropTipShow("获得道具：" + LanguageManager::GetTextById(text), target, [self, target, callback] {
        MatchGameController* g = self.get();
        if (!g) return;
        int* counts[] = {&g->frozenItemNum, &g->jumpItemNum, &g->autoFlyInItemNum, &g->glowPropItemNum,
                         &g->henshinItemNum};
        // Grants start at 1 and the array at 0: target 3 raises index 2, the auto fly-in count.
        // The text check above keeps the index within 0 to 4.
        ++*counts[target - 1];
        // Henshin, target 5, gets its count but does not run the caller's callback.
        if (target <= 4 && callback) callback();
        Hud().RefreshAllPropNum();
    });
}

// Does nothing unless pvpRobotType is 0. The names are appended with a semicolon after each, so
// two uses leave two entries in the string.
void MatchGameController::UsePropC2S(int propType) {
    if (Services().pvpRobotType != 0) return;
    MatchServices& s = Services();
    s.pvpUsePropData += std::string(PropTypeName(static_cast<PropType>(propType))) + ";";
    s.pvpPlayerEliminationNumIn10s = std::to_string(s.pvpEliminationNumIn10s());
    s.pvpPlayerlianji = std::to_string(currentCancellationNum);
    // A result on a prop-use reply reaches the same handler as one on the timed report.
    engine::Ref<MatchGameController> self = this;
    // The report fields above are filled even when nothing is sent here. With 30 pairs generated
    // and a score of 12, the arguments are 18 and 12.
    if (pairGenNumber != 0 && !stopRefresh)
        s.pvpSendUpdateAndAction(pairGenNumber - levelScore, levelScore, [self](int r) {
            if (MatchGameController* g = self.get()) g->PvpDuelResult(r);
        });
}

void MatchGameController::Player2UseJumpProp() { Caught(*this, 1007); }
void MatchGameController::Player2UseAutoFlyInProp() { Caught(*this, 1008); }
void MatchGameController::Player2UseGlowProp() { Caught(*this, 1009); }
void MatchGameController::Player2UseHenshinProp() { Caught(*this, 1006); }

// ---- pair picking ------------------------------------------------------------------------

void MatchGameController::PickPairs(std::vector<ObjRef>& items, int& remaining, int margin) {
    // The candidate lives outside the pass, so one that found no match by the end of the table is
    // still waiting when the next pass starts.
    ObjRef candidate;
    int candidateId = 0;
    bool hasCandidate = false;
    auto pass = [&](bool first) {
        const std::vector<ObjRef> table = activeObjectsList;
        for (const ObjRef& ref : table) {
            auto* so = ref ? ref->GetComponent<SelectObject>() : nullptr;
            // The remaining count is in pairs, not objects, and is the caller's own member,
            // counted down as pairs are added. At 0 the rest of the table is skipped.
            if (!so || remaining <= 0) continue;
            if (!first && Contains(items, ref.get())) continue;
            if (!hasCandidate) {
                // The upper bound is exclusive, so an object becomes the candidate with a chance
                // of one in four. This spreads the picks over the table instead of always taking
                // its front.
                if (engine::Random::Range(0, 4) == 0) {
                    candidate = ref;
                    candidateId = so->objectId;
                    hasCandidate = true;
                }
            } else if (so->objectId == candidateId) {
                auto* cs = candidate ? candidate->GetComponent<SelectObject>() : nullptr;
                // A pair with a member in a door slot is not taken.
                if (cs && !cs->isSelected && !so->isSelected) {
                    items.push_back(candidate);
                    items.push_back(ref);
                    --remaining;
                }
                // The candidate is dropped even if the pair was refused, so a selected object
                // cannot block the search for the rest of the pass.
                candidate.Reset();
                hasCandidate = false;
            }
        }
    };
    // A pass can still add a pair only while a free object outside the list is left.
    auto anyFree = [&] {
        return std::any_of(activeObjectsList.begin(), activeObjectsList.end(), [&](const ObjRef& r) {
            auto* so = r ? r->GetComponent<SelectObject>() : nullptr;
            return so && !so->isSelected && !Contains(items, r.get());
        });
    };
    pass(true);
    // Passes are random and may add nothing, and the free objects left may not match each other.
    // The cap makes the loop end in those cases.
    constexpr int kMaxPasses = 200;
    // The margin keeps some objects out of the picking: with 10 on the table, 8 picked and a
    // margin of 2, 10 - 8 is not above 2 and the loop stops. The first pass is not bound by it.
    for (int n = 0; n < kMaxPasses && remaining > 0 &&
                    static_cast<int>(activeObjectsList.size()) - static_cast<int>(items.size()) > margin;
         ++n) {
        if (!anyFree()) break;
        pass(false);
    }
}

void MatchGameController::GetJumpObj() { PickPairs(jumpItems, remainningJumpNum, 2); }
void MatchGameController::GetGlowObj() { PickPairs(glowItems, remainningGlowNum, 2); }
void MatchGameController::GetLongJuanObj() { PickPairs(longJuanItems, remainningLongJuanNum, 1); }
// Picking and changing are one step here: Modelhenshin reads the list just filled and leaves it
// empty.
void MatchGameController::GetHenshinObj() {
    PickPairs(henshinItems, remainningHenshinNum, 2);
    Modelhenshin();
}

// ---- freeze ------------------------------------------------------------------------------

void MatchGameController::FrozenPropClick() {
    if (!UseGuards(*this, kFrozen)) return;
    Services().playSoundEffect(20);
    Hud().ShowWidget("FX_bing", true);
    KStore::RoutineRunner::Run(PlayHudClips("FX_bing", "bing_start", 0.3f, "bing_loop"));
    freezing = true;
    isUsedFrozenProp = true;
    Spend(*this, kFrozen);
    // Set before the tick starts, since FrozenPropUpdata ends the freeze as soon as it finds no
    // time left.
    remainingFreezingDuration += freezingDuration;
    StartRoutine(FrozenPropUpdata());
}

// Each run waits one second and starts the next. With 2 left, the first two runs count down to 1
// and 0, and the third ends the freeze.
engine::Routine MatchGameController::FrozenPropUpdata() {
    co_await engine::WaitForSeconds{1};
    if (remainingFreezingDuration > 0) {
        // While the match is held the ticks go on but no time is used up, so a pause does not eat
        // into the freeze.
        if (!isStop) remainingFreezingDuration -= 1;
        StartRoutine(FrozenPropUpdata());
        co_return;
    }
    freezing = false;
    Hud().PlayWidgetClip("FX_bing", "bing_end");
    // The widget stays visible for 0.35 seconds so that the end clip can be seen before it is
    // hidden.
    KStore::RoutineRunner::Run(HideHudWidgetAfter("FX_bing", 0.35f));
}

// ---- auto fly-in -------------------------------------------------------------------------

void MatchGameController::AutoFlyInPropClick() {
    if (!UseGuards(*this, kAutoFly)) return;
    autoFlyIning = true;
    if (FX_xuanwo) FX_xuanwo->SetActive(true);
    engine::Ref<MatchGameController> self = this;
    // The stored number arrives through a callback, so the rest of the use does not wait for it
    // and the controller is tested again inside.
    Services().fetchAutoFlyInTipNum([self](int stored) {
        MatchGameController* g = self.get();
        if (!g) return;
        MatchPlayerRecord& record = Services().record;
        record.autoFlyInTipNum = stored;
        // Stored values 0, 1 and 2 show the tip and are saved as 1, 2 and 3; at 3 it is no longer
        // shown. The player thus sees it on three uses.
        if (record.autoFlyInTipNum > 2) return;
        MatchHud& hud = Hud();
        // The door is a world position and the tip a HUD widget, so the point is converted first;
        // the offset of 240 is then in UI units.
        Vector3 door = g->doorPos ? hud.WorldPointToUILocalPoint(g->doorPos->position()) : Vector3::zero();
        hud.PlaceWidget("autoFlyInTip", door + Vector3(240, 0, 0));
        hud.ShowWidget("autoFlyInTip", true);
        ++record.autoFlyInTipNum;
        Services().savePlayerData("autoFlyInTipNum", std::to_string(record.autoFlyInTipNum));
    });
    isUsedAutoFlyProp = true;
    Spend(*this, kAutoFly);
    if (FX_xuanwo) KStore::RoutineRunner::Run(PlayClips(FX_xuanwo, "xuanwo_start", 0.6f, "xuanwo_loop"));
    // A use during a running one extends it: 4 seconds left plus 10 new ones give 14. The old tick
    // is stopped below, or two ticks would count the same time down at double speed.
    remainingAutoFlyInTime += autoFlyInTime;
    if (autoFlyInRoutine) StopRoutine(autoFlyInRoutine);
    autoFlyInRoutine = StartRoutine(AutoFlyInPropUpdata());
}

engine::Routine MatchGameController::AutoFlyInPropUpdata() {
    co_await engine::WaitForSeconds{1};
    if (remainingAutoFlyInTime > 0) {
        if (!isStop) remainingAutoFlyInTime -= 1;
        // This run ends here; the handle moves on to the next one.
        autoFlyInRoutine = StartRoutine(AutoFlyInPropUpdata());
        co_return;
    }
    // The handle is emptied because this run is the last; a later use would otherwise try to stop
    // a finished routine.
    autoFlyInRoutine = {};
    autoFlyIning = false;
    if (Hud().IsOpen()) Hud().ShowWidget("autoFlyInTip", false);
    CloseLight();
    if (auto* a = FX_xuanwo ? FX_xuanwo->GetComponent<engine::Animation>() : nullptr) a->Play("xuanwo_end");
    if (FX_xuanwo) KStore::RoutineRunner::Run(HideAfter(FX_xuanwo, 0.36f));
}

void MatchGameController::CloseLight() {
    // Acts only on a half-finished pair, where the first object is set and the second is not: its
    // flashing stops and it is let go. With both set, the pair is left alone.
    if (!autoFlyInObj1 || autoFlyInObj2) return;
    if (auto* h = autoFlyInObj1->GetComponent<HighlightableObject>()) h->FlashingOff();
    autoFlyInObj1.Reset();
}

// ---- jump --------------------------------------------------------------------------------

void MatchGameController::JumpPropClick() {
    if (!UseGuards(*this, kJump)) return;
    auto config = CSVGame_config::GetGame_config(1);
    const bool pvp = InPvp();
    // Counted in pairs and chosen by mode. Without a config row it is 0, so nothing is picked and
    // ItemJump finishes without moving anything.
    jumpPropNum = config ? config->JumpNum(pvp) : 0;
    Log::Info(std::to_string(jumpPropNum) + "dui");
    remainningJumpNum = jumpPropNum;
    // Raised before ItemJump is started, because that routine lowers it when the last pair is
    // done.
    jumping = true;
    isUsedJumpProp = true;
    Spend(*this, kJump);
    GetJumpObj();
    StartRoutine(ItemJump());
}

engine::Routine MatchGameController::ItemJump() {
    // Counts the entries that still exist, not list positions, so the sides keep alternating left
    // and right when an entry is gone.
    int k = 0;
    ObjRef a, b;
    for (size_t i = 0; i < jumpItems.size(); ++i) {
        ObjRef entry = jumpItems[i];
        if (!entry) continue;
        SetTrail(entry.get(), true);
        if (auto* so = entry->GetComponent<SelectObject>()) so->TryClearIce();
        const Vector3 base = generatorArea ? generatorArea->position() : Vector3::zero();
        if (k % 2 == 0) {
            a = entry;
            engine::tween::Move(entry->transform(), base + left, 1);
        } else {
            b = entry;
            engine::tween::Move(entry->transform(), base + right, 1);
        }
        ++k;
        if (k % 2 == 0) {
            // Matches the one-second move, so the flash is started and the trails go off when both
            // have arrived. The pairs go one after another: three pairs take about three seconds.
            co_await engine::WaitForSeconds{1};
            StartRoutine(ItemGlow(a, 0.5f));
            StartRoutine(ItemGlow(b, 0.5f));
            SetTrail(a.get(), false);
            SetTrail(b.get(), false);
            Log::Info("等待1秒再跳起");
        }
    }
    jumpItems.clear();
    jumping = false;
}

// The object is tested after each wait, since it can be matched away in the meantime. The flash
// lasts one second after the initial delay.
engine::Routine MatchGameController::ItemGlow(ObjRef obj, float time) {
    co_await engine::WaitForSeconds{time};
    if (!obj) co_return;
    auto* h = obj->GetOrAddComponent<HighlightableObject>();
    h->ReinitMaterials();
    h->FlashingOn(engine::Color::red(), engine::Color::yellow(), 1);
    co_await engine::WaitForSeconds{1};
    if (auto* still = obj ? obj->GetComponent<HighlightableObject>() : nullptr) still->FlashingOff();
}

// ---- glow --------------------------------------------------------------------------------

void MatchGameController::GlowPropClick() {
    if (!UseGuards(*this, kGlow)) return;
    remainningGlowNum = glowPropNum;
    isUsedGlowProp = true;
    Spend(*this, kGlow);
    // Must come before ItemGray, which greys whatever is not in glowItems; with the list still
    // empty, the picked objects would be greyed too.
    GetGlowObj();
    glowing = true;
    ItemGray();
    auto config = CSVGame_config::GetGame_config(1);
    remainningGlowTime =
        config ? static_cast<int>(InPvp() ? config->pvpprop_glow_time() : config->prop_glow_time()) : 0;
    // A grey-out ended early by the frame update leaves its tick behind; one tick runs.
    if (glowRoutine) StopRoutine(glowRoutine);
    glowRoutine = StartRoutine(GlowPropUpdata());
}

void MatchGameController::ItemGray() {
    // Without the grey material the table keeps its look, but the glow still runs its time.
    if (!grayMaterial) return;
    auto grey = [&](engine::SceneObject* o, engine::MeshRenderer* r) {
        // The two lists are parallel: entry i of one belongs to entry i of the other, so they must
        // be filled and cleared together.
        grayBackMaterials.push_back(r->sharedMaterial());
        grayObjs.emplace_back(o);
        r->SetSharedMaterial(grayMaterial);
    };
    for (const ObjRef& ref : activeObjectsList) {
        engine::SceneObject* o = ref.get();
        if (!o) continue;
        if (Contains(glowItems, o)) {
            if (auto* so = o->GetComponent<SelectObject>()) so->TryClearIce();
            continue;
        }
        auto* r = o->GetComponent<engine::MeshRenderer>();
        // Something already grey is skipped; saving grey as its original material would make
        // RecoveryTexture restore grey.
        if (!r || r->sharedMaterial() == grayMaterial) continue;
        grey(o, r);
        engine::Transform* t = o->transform();
        for (int c = 0; c < t->childCount(); ++c) {
            engine::SceneObject* child = t->GetChild(c)->sceneObject();
            auto* cr = child->GetComponent<engine::MeshRenderer>();
            if (cr && cr->sharedMaterial() != grayMaterial) grey(child, cr);
        }
    }
}

// Puts the saved materials back by index. Destroyed objects are passed over without shifting the
// others. The lists end up empty, so a second call does nothing.
void MatchGameController::RecoveryTexture() {
    for (size_t i = 0; i < grayObjs.size() && i < grayBackMaterials.size(); ++i) {
        engine::SceneObject* o = grayObjs[i].get();
        if (!o) continue;
        if (auto* r = o->GetComponent<engine::MeshRenderer>()) r->SetSharedMaterial(grayBackMaterials[i]);
        auto* h = o->GetComponent<HighlightableObject>();
        // A flashing object has just had its material replaced, so its highlighter is set up again
        // on the restored one.
        if (h && h->flashing) h->ReinitMaterials();
    }
    grayObjs.clear();
    grayBackMaterials.clear();
}

engine::Routine MatchGameController::GlowPropUpdata() {
    co_await engine::WaitForSeconds{1};
    if (remainningGlowTime > 0) {
        if (!isStop) --remainningGlowTime;
        // Matched objects leave empty Refs behind; dropping them shows whether any glowing object
        // is left. If none is, the effect ends in this tick whatever time remains.
        std::erase_if(glowItems, [](const ObjRef& r) { return !r; });
        if (!glowItems.empty()) {
            glowRoutine = StartRoutine(GlowPropUpdata());
            co_return;
        }
    }
    glowRoutine = {};
    RecoveryTexture();
    glowing = false;
    glowItems.clear();
}

// ---- henshin -----------------------------------------------------------------------------

void MatchGameController::HenshinPropClick() {
    if (!UseGuards(*this, kHenshin)) return;
    auto config = CSVGame_config::GetGame_config(1);
    henshinPropNum = config ? (InPvp() ? config->pvpprop_henshin_num() : config->prop_henshin_num()) : 0;
    henshining = true;
    Spend(*this, kHenshin);
    // Must be set before GetHenshinObj, which uses it as the number of pairs to pick and counts it
    // down.
    remainningHenshinNum = henshinPropNum;
    GetHenshinObj();
}

void MatchGameController::Modelhenshin() {
    if (!henshinItems.empty()) {
        const int count = static_cast<int>(henshinItems.size());
        // One random entry sets the model for all the picked objects, so afterwards they match
        // each other across the former pairs.
        const ObjRef& pick = henshinItems[static_cast<size_t>(engine::Random::Range(0, count))];
        auto* so = pick ? pick->GetComponent<SelectObject>() : nullptr;
        const int m = so ? so->objectId : 0;
        // PickPairs adds two entries at a time, so neighbours belong together. With 6 entries the
        // steps take 5 and 4, 3 and 2, 1 and 0, and both of a pair share one delay and change
        // together.
        for (int i = count - 1; i >= 1; i -= 2) {
            const float d = engine::Random::Range(0.0f, 1.5f);
            StartRoutine(yanchiBian(d, m, henshinItems[static_cast<size_t>(i)]));
            StartRoutine(yanchiBian(d, m, henshinItems[static_cast<size_t>(i - 1)]));
        }
    }
    // Started even when nothing was picked, because it is what clears henshining; without it the
    // prop would stay refused.
    StartRoutine(bianShenWan());
    henshinItems.clear();
}

engine::Routine MatchGameController::bianShenWan() {
    // Equal to the longest delay drawn in Modelhenshin, so the busy flag covers the span in which
    // the changes are due.
    co_await engine::WaitForSeconds{1.5f};
    henshining = false;
}

engine::Routine MatchGameController::yanchiBian(float time, int modelId, ObjRef object) {
    co_await engine::WaitForSeconds{time};
    // Gone, or already changed by an earlier entry of the same object.
    if (!object || !Contains(activeObjectsList, object.get())) co_return;
    if (engine::SceneObject* ripple = FX_shuibo.get()) {
        auto* made = engine::Instantiate(ripple, object->transform()->position(), ripple->transform()->rotation(),
                                         generatorArea.get());
        made->SetActive(true);
        SelfDestruction(made);
    }
    // Taken off the table before it is destroyed, and its place and rotation are copied first,
    // because the replacement is built from them.
    std::erase_if(activeObjectsList, [&](const ObjRef& r) { return r.get() == object.get(); });
    const Vector3 position = object->transform()->position();
    const engine::Quaternion rotation = object->transform()->rotation();
    engine::Destroy(object.get());
    // The id names a kind of object and the index a position in the prefab list; the two need not
    // be equal.
    const size_t index = static_cast<size_t>(GetModelAccordingToId(modelId));
    if (index < objects.size() && objects[index]) {
        auto* made = engine::Instantiate(objects[index].get(), position, rotation, objectsParent.get());
        activeObjectsList.emplace_back(made);
    }
    Services().playSoundEffect(23);
}

int MatchGameController::GetModelAccordingToId(int modelID) const {
    for (size_t i = 0; i < objects.size(); ++i) {
        auto* so = objects[i] ? objects[i]->GetComponent<SelectObject>() : nullptr;
        if (so && so->objectId == modelID) return static_cast<int>(i);
    }
    // An id without a prefab gives index 0, so yanchiBian then builds the first prefab of the
    // list.
    return 0;
}
