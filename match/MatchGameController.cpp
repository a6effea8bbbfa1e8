/*
 * Runs a match from set-up to result: spawns the object pairs, ticks the clock, fuses matched
 * pairs at the door, keeps score and combos, and picks the outcome. SetUpMatch resets the state
 * and calls StartLevel; after that Update does the frame work while Countdown chains itself second
 * by second. A matched pair goes from Update to FusionDisappearance, whose tweens call AddScore
 * and then Delete. A stage is cleared when levelScore reaches pairGenNumber, and outcome_ (0 open,
 * 1 won, 2 lost) keeps a match from being decided twice. Screens, sounds and server calls go
 * through MatchServices.
 */
#include "match/MatchGameController.h"

#include <algorithm>

#include "core/RoutineRunner.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/codec/Utf8.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TransformTweens.h"
#include "match/DragObject.h"
#include "match/MatchLevelManager.h"
#include "match/MatchServices.h"
#include "match/SelectObject.h"
#include "tables/CSVTables.h"

ENGINE_REGISTER_COMPONENT(MatchGameController);

using engine::Log;
using engine::Vector3;

namespace {
MatchServices& Services() { return MatchServices::Instance(); }

bool IsOneOf(GameType t, std::initializer_list<GameType> modes) {
    return std::find(modes.begin(), modes.end(), t) != modes.end();
}

// Matches by object identity. A null `item` would match the references that no longer resolve, so
// callers pass a real object.
template <typename T>
void RemoveFrom(std::vector<engine::Ref<T>>& list, const T* item) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const engine::Ref<T>& r) { return r.get() == item; }),
               list.end());
}

template <typename T>
bool Contains(const std::vector<engine::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [&](const engine::Ref<T>& r) { return r.get() == item; });
}

// Separate statements fix the draw order as x, y, z; as arguments of one function call the order
// would be unspecified.
Vector3 RandomEuler() {
    float x = engine::Random::Range(-180.0f, 180.0f);
    float y = engine::Random::Range(-180.0f, 180.0f);
    float z = engine::Random::Range(-180.0f, 180.0f);
    return {x, y, z};
}
}  // namespace

// Callers get a reference and need no null check: without a HUD in the services they talk to one
// shared NoHud. The services are asked on each call, so a HUD that is set later is picked up.
MatchHud& MatchGameController::Hud() {
    static NoHud fallback;
    auto& hud = Services().hud;
    return hud ? *hud : fallback;
}

// Depends on the scene object being named "Controller"; under another name this returns null.
MatchGameController* MatchGameController::FindInScene() {
    auto* o = engine::SceneObject::Find("Controller");
    return o ? o->GetComponent<MatchGameController>() : nullptr;
}

void MatchGameController::VibrateIfOn(int ms) {
    auto& s = Services();
    if (!s.record.VibrationIsOn) return;
    s.vibrate(ms);
    Log::Info("震动");
}

void MatchGameController::VisitFields(engine::FieldVisitor& v) {
    v.Field("light", light);
    v.Field("lman", lman);
    v.Field("generatorArea", generatorArea);
    v.Field("doorPos", doorPos);
    v.Field("flyInPos", flyInPos);
    v.Field("selectObjpos1", selectObjpos1);
    v.Field("selectObjpos2", selectObjpos2);
    v.Field("objectsParent", objectsParent);
    v.Field("lid", lid);
    v.Field("boorAnimation", boorAnimation);
    v.Field("boorAnimator", boorAnimator);
    v.Field("liBao1", liBao1);
    v.Field("liBao2", liBao2);
    v.Field("Flash", Flash);
    v.Field("bigFlash", bigFlash);
    v.Field("BaoZhu", BaoZhu);
    v.Field("ground", ground);
    v.Field("FX_xiaoshi", FX_xiaoshi);
    v.Field("FX_xuanwo", FX_xuanwo);
    v.Field("bingdong_VFX", bingdong_VFX);
    v.Field("FX_shuibo", FX_shuibo);
    v.Field("FX_shuibo_lan", FX_shuibo_lan);
    v.Field("xingxinglan_VFX", xingxinglan_VFX);
    v.Field("VFX_yanhua", VFX_yanhua);
    v.Field("naoZhong", naoZhong);
    v.Field("FX_longJuan", FX_longJuan);
    v.Field("longJuanShow", longJuanShow);
    v.Field("longJuanTingliu", longJuanTingliu);
    v.Field("longJuanEnd", longJuanEnd);
    v.Field("VF_Flash", VF_Flash);
    v.Field("FX_daoguang", FX_daoguang);
    v.Field("FX_baohuzhao", FX_baohuzhao);
    v.Field("xingxing_VFX", xingxing_VFX);
    v.Field("touMingMat1", touMingMat1);
    v.Field("touMingMat2", touMingMat2);
    v.Field("comboLights", comboLights);
    v.Field("objects", objects);
    v.Field("reductionMultiple", reductionMultiple);
}

// ---- lifecycle ---------------------------------------------------------------------------

void MatchGameController::Awake() { ms_instance = this; }

void MatchGameController::Start() {
    isGameWin = isGameFailure = false;
    PropInit();
    if (gameType == GameType::PVPMode) {
        Services().recorderStart();
        Log::Error("开始录制视频");
        startRecorder = true;
    }
}

// gameType must be set before this runs, because PVP has its own fly time and glow count in the
// config. Without a config row the fields keep the values they had.
void MatchGameController::PropInit() {
    auto config = CSVGame_config::GetGame_config(1);
    if (!config) return;
    freezingDuration = config->prop_frozen_time();
    const bool pvp = gameType == GameType::PVPMode;
    autoFlyInTime = pvp ? config->pvpprop_fly_time() : config->prop_fly_time();
    glowPropNum = pvp ? config->pvpprop_glow_num() : config->prop_glow_num();
}

void MatchGameController::OnDestroy() {
    // The services may already be gone when the scene is torn down, so their existence is tested
    // before the last sync.
    if (MatchServices::HasInstance()) Services().syncRecord();
    StopCountdown();
    // Clearing the lists only drops the references; destroying the objects themselves is the work
    // of DeletePairs.
    objects.clear();
    activeObjectsList.clear();
    liBaoObjectsList.clear();
    baoZhuObjectsList.clear();
    baoZhuObjs.clear();
    sharedMaterials.clear();
    iceMaterials.clear();
    grayMaterial.reset();
    // Reset only if the static still points here. A newer controller may have put itself there in
    // Awake and must stay registered.
    if (ms_instance.get() == this) ms_instance.Reset();
    gameType = GameType::None;
}

// ---- set-up --------------------------------------------------------------------------------

void MatchGameController::StageInitialization() {
    // A match is reset in three places: the flags and counters here, the prop counts and holds in
    // InitializeProperties, and the score, outcome and win flags in StartLevel. SetUpMatch calls
    // them in that order. A new field that lasts a whole match belongs here, since StartLevel runs
    // again for the second stage.
    XiaoChuTip = false;
    XiaoChuTime = 0;
    XiaoChuOne = false;
    giftBagDropped = false;
    countdownTriggered = false;
    AdvSeen = false;
    isUsedGlowProp = isUsedFrozenProp = isUsedJumpProp = isUsedAutoFlyProp = false;
    isAdvGetFrozenProp = isAdvGetJumpProp = isAdvGetAutoFlyProp = isAdvGetGlowProp = isAdvGetHenshinProp = 0;
    useNum_zhuxiao = successUseNum_zhuxiao = successfullyInterceptedNum2 = player2UseNum_zhuxiao =
        successfullyInterceptedNum = 0;
    successfullyResistedNum = Player2SuccessfullyResistedNum = useNum_ganrao = player2UseNum_ganrao =
        successUseNum_ganrao = 0;
    // A new duel, or a rematch in place: reporting runs again and the table is never left
    // locked by the one before.
    robotType = Services().pvpRobotType;
    isOpenJieSuan = stopRefresh = false;
    nextPvpRefreshTime = 1;
    refreshUpTime = 0;
    ReleaseMatch("duel-result");
    touchHolds.Clear();
    isCanTouch = true;
    remainingFreezingDuration = remainingAutoFlyInTime = 0;
    getProp = false;
    getPropTip = false;
    ten_combosGetPropNum = fifteen_combosGetPropNum = twenty_combosGetPropNum = 0;
    // Revive seconds belong to the match they were bought in.
    additionalTime = 0;
}

void MatchGameController::InitializeProperties() {
    frozenItemNum = jumpItemNum = autoFlyInItemNum = glowPropItemNum = henshinItemNum = 0;
    ClearHolds();
    Hud().RefreshAllPropNum();
}

// The handle is emptied as well as stopped, so an empty countDown means that no clock is running.
void MatchGameController::StopCountdown() {
    if (countDown) StopRoutine(countDown);
    countDown = {};
}

// The old chain is stopped first; two chains at once would take two seconds off the clock per
// second.
void MatchGameController::StartCountdown() {
    StopCountdown();
    countDown = StartRoutine(Countdown());
}

// Runs once from SetUpMatch and again from ZhuanChang for the next stage. Score, outcome and win
// flags restart both times, so levelScore counts the pairs of one stage, not of the whole match.
void MatchGameController::StartLevel() {
    MatchLevelManager* levels = lman.get();
    if (!levels) {
        Log::Error("MatchGameController: no level manager");
        return;
    }
    levels->SetLevel(levels->levelNumber);
    isGameWin = isGameFailure = false;
    outcome_ = 0;
    levelScore = 0;
    StopCountdown();
    if (!noNeedToGen) {
        Log::Info(engine::Format("-----------------生成树{0}", pairGenNumber));
        GeneratePairs(pairGenNumber);
    }
    StartStageClock();
}

void MatchGameController::StartStageClock() {
    // With the timer off the clock gets almost 28 hours, so the countdown and its timed events
    // keep running without a time-out in practice.
    currentTime = isTimerOn ? levelTime : 99999;
    const int stage = lman ? lman->levelNumber : 0;
    std::vector<engine::SceneObject*> tutorials;
    // Testing for the Transform picks each object once instead of once per component. The tagged
    // objects are collected first and switched afterwards, so the scene is not changed while it is
    // being walked.
    engine::detail::ForEachSceneComponent(true, [&](engine::Component* c) {
        if (dynamic_cast<engine::Transform*>(c) && c->sceneObject()->CompareTag("Tutorial"))
            tutorials.push_back(c->sceneObject());
        return false;
    });
    // The tutorial belongs to stage 1; starting any other stage clears the flag, and it stays
    // cleared when stage 1 comes later.
    if (isTutorial && stage != 1) isTutorial = false;
    for (auto* t : tutorials) t->SetActive(isTutorial && stage == 1);
    StartCountdown();
}

// Starts level `num` in place. Unlike StartLevel it removes the old pairs and holds first, and it
// leaves levelNumber at 0, so GeneratePairs and the stage checks treat the level as stage 0
// whatever `num` is.
void MatchGameController::StartLevel_Num(int num) {
    MatchLevelManager* levels = lman.get();
    if (!levels) {
        Log::Error("MatchGameController: no level manager");
        return;
    }
    currentTime = 0;
    levels->SetLevel(num);
    isGameWin = isGameFailure = false;
    ClearHolds();
    outcome_ = 0;
    levelScore = 0;
    gameDurationTime = 0;
    levels->levelNumber = 0;
    DeletePairs();
    StopCountdown();
    if (!noNeedToGen) {
        Log::Info(engine::Format("--------------------------------生成树{0}", pairGenNumber));
        GeneratePairs(pairGenNumber);
    }
    StartStageClock();
}

// Makes two copies of each drawn template. The pool hands out every template once before any
// repeats: with 5 templates and 7 pairs, the first five pairs all differ and the last two are
// drawn from all five.
void MatchGameController::GeneratePairs(int numberOfPairs) {
    engine::Transform* area = generatorArea.get();
    if (!area) return;
    if (objects.empty()) {
        Log::Error("MatchGameController: the mode's object set holds no templates; no pairs are made");
        return;
    }
    const int stage = lman ? lman->levelNumber : 0;
    // Only the x spread grows with the stage, so a fuller table starts wider; the y and z ranges
    // stay the same.
    const float r = stage == 0 ? 3.0f : (stage == 1 ? 3.5f : 4.0f);
    const int n = static_cast<int>(objects.size());
    std::vector<int> pool(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) pool[static_cast<size_t>(i)] = i;
    const Vector3 origin = area->position();
    for (int pair = 0; pair < numberOfPairs; ++pair) {
        int index;
        if (!pool.empty()) {
            int k = engine::Random::Range(0, static_cast<int>(pool.size()));
            index = pool[static_cast<size_t>(k)];
            pool.erase(pool.begin() + k);
        } else {
            index = engine::Random::Range(0, n);
        }
        engine::SceneObject* model = objects[static_cast<size_t>(index)].get();
        if (!model) {
            // The pair is left out while pairGenNumber still counts it. On stage 1 the emptying
            // table ends the match all the same, through EndOfStageChecks.
            Log::Error(engine::Format("MatchGameController: object template {0} is missing", index));
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            float x = engine::Random::Range(-r, r);
            float y = engine::Random::Range(-3.0f, 0.0f);
            float z = engine::Random::Range(-3.0f, 3.0f);
            Vector3 euler = RandomEuler();
            auto* made = engine::Instantiate(model, origin + Vector3{x, y, z}, engine::Quaternion::Euler(euler),
                                             objectsParent.get());
            if (made) activeObjectsList.emplace_back(made);
        }
    }
    InitSharedMaterials();
    if (stage == 1 && IsOneOf(gameType, {GameType::Main, GameType::TodayTopic, GameType::ShoesMode,
                                         GameType::LipstickMode, GameType::WFoodMode})) {
        auto config = CSVGame_config::GetGame_config(1);
        // Doubled because the config counts pairs: a little-flash number of 2 drops four objects,
        // at x = -2, 2, -2, 2.
        const int little = config ? 2 * config->LittleFlash_CreateNum() : 0;
        const int big = config ? 2 * config->BigFlash_CreateNum() : 0;
        auto drop = [&](const ObjRef& gift, float x) {
            if (!gift) return;
            auto* made = engine::Instantiate(gift.get(), origin + Vector3{x, 2, 0}, engine::Quaternion::Euler(RandomEuler()),
                                             objectsParent.get());
            if (made) liBaoObjectsList.emplace_back(made);
        };
        // Little flashes alternate left and right of the spawn point.
        for (int i = 0; i < little; ++i) drop(Flash, i % 2 == 0 ? -2.0f : 2.0f);
        // The first one lands on the right and the rest on the left, so a single pair is split
        // between both sides.
        for (int i = 0; i < big; ++i) drop(bigFlash, i == 0 ? 2.0f : -2.0f);
    }
}

// Besides emptying the table this sets the stage to 0 and stops the clock. A caller that goes on
// playing has to start the clock again, as StartLevel_Num does.
void MatchGameController::DeletePairs() {
    CancelExtraPairs();
    for (auto* list : {&activeObjectsList, &liBaoObjectsList, &baoZhuObjs, &baoZhuObjectsList}) {
        for (auto& o : *list)
            if (o) engine::Destroy(o.get());
        list->clear();
    }
    if (lman) lman->levelNumber = 0;
    StopCountdown();
}

void MatchGameController::AddTime(int time) {
    currentTime += time;
    // A fresh chain gives a full second before the next tick. It also brings back a clock that
    // ended in a time-out, where Countdown left an empty handle.
    StartCountdown();
}

bool MatchGameController::isShowCoin() const {
    return gameType != GameType::HellMode && gameType != GameType::UnlimitedTime;
}

// Each combo step shortens the window by half a second: combo 1 gives 10.5 s, combo 10 gives 6 s,
// and the cap of 20 gives 1 s. Without the cap the window would reach zero at 22.
void MatchGameController::SetCountDownContinuity() {
    currentCancellationNum = std::min(currentCancellationNum, 20);
    player1lianjiMax = std::max(player1lianjiMax, currentCancellationNum);
    countDownContinuity = allCountDown = 11 - 0.5f * static_cast<float>(currentCancellationNum);
}

// Rebuilds the list as the distinct template materials, then one gray copy, then four ice variants
// of each. The templates' shared materials are changed directly, so turning them white reaches
// every object still drawn with them.
void MatchGameController::InitSharedMaterials() {
    sharedMaterials.clear();
    for (const auto& t : objects) {
        if (!t) continue;
        auto* renderer = t->GetComponent<engine::MeshRenderer>();
        auto material = renderer ? renderer->sharedMaterial() : nullptr;
        if (!material) continue;
        material->SetColor(engine::Color::white());
        if (std::find(sharedMaterials.begin(), sharedMaterials.end(), material) == sharedMaterials.end())
            sharedMaterials.push_back(material);
    }
    iceMaterials.clear();
    if (sharedMaterials.empty()) return;
    // A copy of the first material without its texture, so the flat colour shows. It joins the
    // list before the variants are made and therefore gets four of its own.
    grayMaterial = engine::Material::Instantiate(*sharedMaterials.front());
    grayMaterial->SetMainTexture(nullptr);
    grayMaterial->SetColor(engine::Color::FromBytes(91, 100, 107, 0));
    sharedMaterials.push_back(grayMaterial);
    // The count is taken before the loop because the loop appends to the same vector; `base` is a
    // copied pointer for the same reason, since a reference could dangle when the vector grows.
    // Three template materials and the gray one make n = 4, and the list ends with 20 entries.
    const size_t n = sharedMaterials.size();
    for (size_t i = 0; i < n; ++i) {
        auto base = sharedMaterials[i];
        // Keyed by raw pointer, which stays valid while sharedMaterials holds the base.
        auto& variants = iceMaterials[base.get()];
        for (float intensity : {0.2f, 0.28f, 0.46f, 0.64f}) {
            auto ice = GetIceMaterial(base, intensity);
            variants.push_back(ice);
            sharedMaterials.push_back(ice);
        }
    }
}

std::shared_ptr<engine::Material> MatchGameController::GetIceMaterial(const std::shared_ptr<engine::Material>& material,
                                                                      float ElementalIntensity) const {
    if (!material) return nullptr;
    auto copy = engine::Material::Instantiate(*material);
    copy->SetFloat("_ElementalIntensity", ElementalIntensity);
    return copy;
}

// ---- frame update ----------------------------------------------------------------------------

std::string MatchGameController::ClockText(int seconds) {
    // 125 gives 02:05. Minutes do not roll over into hours, so 99999 gives 1666:39.
    int m = seconds / 60;
    return engine::Format("{0:00}:{1:00}", m, seconds - 60 * m);
}

void MatchGameController::Update() {
    Services().syncRecord();
    const float dt = engine::Time::deltaTime();
    MatchHud& hud = Hud();
    // Read once for the whole frame: if the stage-cleared part below raises the level number, the
    // later checks still work with the stage this frame began in.
    const int stage = lman ? lman->levelNumber : 0;

    if (gameType == GameType::PVPMode) PVPUpdate();

    if (gameType != GameType::UnlimitedTime) {
        timeText = ClockText(currentTime);
        // Drawn every frame: a HUD that opens later shows it from its first frame.
        if (hud.IsOpen()) hud.SetTimeText(timeText);
    }

    // Combo window and break.
    if (countDownContinuity > 0) {
        // The window drains only while a combo is live and not paused. Once it has fallen to zero
        // or below, the next frame takes the other branch and breaks the combo. `caroming` is set
        // while draining and cleared by the break, so the break runs once per combo.
        if (currentCancellationNum != 0 && !isStopcaroming) {
            countDownContinuity -= dt;
            caroming = true;
            if (gameType != GameType::None) hud.SetJinDuTiao(countDownContinuity / allCountDown);
        }
    } else if (currentCancellationNum != 0 && caroming) {
        Log::Info("连击中断");
        LianJiShow(0);
        currentCancellationNum = 0;
        hud.SetComboText("");
        if (gameType == GameType::PVPMode) ResetCurLevelMaxLianji();
        caroming = false;
        Services().pvpUpLianji(0);
    }

    // Stage cleared.
    if (!isGameWin && pairGenNumber != 0 && levelScore == pairGenNumber) {
        if (stage == 1) {
            // While the banner between stages shows, the old score still equals pairGenNumber;
            // inZhuanChang keeps that from being taken for a finished match. An expired clock is
            // left to TimeOut, hence the test for at least 1 s.
            if (!inZhuanChang && currentTime >= 1) AllPairsEnd();
        } else if (stage == 0 && lman) {
            auto& s = Services();
            if (!s.record.CompleteTheNoviceGuide) {
                s.record.CompleteTheNoviceGuide = true;
                // The novice skin, put on once the server has booked it.
                if (!s.hasSkin20001()) s.sendSkinNew(20001, 0, [] { Services().sendPlayerEdit(3, "", 20001); });
            }
            lman->IncreaseLevelNumber();
            StartRoutine(HudZhuanChang());
        }
    }

    // Door fusion.
    SelectObject* a = selectedObj.get();
    // Fusion needs two different objects of the same objectId, both still selected; one object
    // sitting in both slots does not count.
    SelectObject* b = selectedObj2.get();
    if (a && b && a != b && a->objectId == b->objectId && a->isSelected && b->isSelected) FusionDisappearance();

    // Short timers.
    if (pingbi) {
        pingbiTime -= dt;
        if (pingbiTime < 0) pingbi = false;
    }
    if (pingbi2) {
        pingbiTime2 -= dt;
        if (pingbiTime2 < 0) pingbi2 = false;
    }
    if (inlidTime) {
        lidTime -= dt;
        if (lidTime < 0) {
            inlidTime = false;
            if (lid) lid->SetActive(false);
        }
    }

    // The real stage's first prop guide, 120 s into it.
    if (inLv2 && !isStop) {
        Lv2Time += dt;
        if (Lv2Time > 120) {
            Lv2Time = 0;
            inLv2 = false;
            if (!Services().record.usePropNoviceGuide) {
                // The answer may come after this controller is gone, so the callback holds a
                // checked reference. The record is tested again because the guide may have been
                // marked as used while the request was under way.
                engine::Ref<MatchGameController> self(this);
                Services().fetchUsePropNoviceGuide([self](bool) {
                    auto& services = MatchServices::Instance();
                    if (!self || services.record.usePropNoviceGuide) return;
                    services.record.usePropNoviceGuide = true;
                    services.savePlayerData("usePropNoviceGuide", "true");
                    Hud().UsePropNoviceGuide();
                });
            }
        }
    }

    // The strong-guide watch: 10 s without a pair once the clock is below 300 s.
    if (isPath2 && !isStop) {
        // The first frame below the threshold notes the score and starts the wait; the guide is
        // asked for only if the score is unchanged at the end. Clearing isOpenCountTime keeps the
        // watch from starting again.
        if (isOpenCountTime && currentTime < openForceGuideTime) {
            isOpenCountTime = false;
            isOpenCheckForceGuide = true;
            curFindCount = levelScore;
        }
        if (isOpenCheckForceGuide) {
            forceGuideTime += dt;
            if (forceGuideTime >= forceGuideMaxTime) {
                if (curFindCount == levelScore) CheckIsFirstOpenForceGuide();
                isOpenCheckForceGuide = false;
            }
        }
    }

    // Match video.
    if (startRecorder) {
        // Unscaled time, so a changed time scale does not shift the clip marks against the
        // recording.
        recorderTime += engine::Time::unscaledDeltaTime();
        if (recorderTime > 299) {
            // Clip bounds in milliseconds. Without a highlight the clip is the 20 s up to 298 s; a
            // highlight at 100 s gives 90000 to 110000, and one at 4 s gives 0 to 14000 because
            // the start is clamped.
            int begin = 278000, end = 298000;
            if (highlightTime != 0) {
                begin = std::clamp(static_cast<int>((highlightTime - 10) * 1000), 0, 298000);
                end = std::clamp(static_cast<int>((highlightTime + 10) * 1000), 0, 298000);
            }
            Services().recorderStop(begin, end);
            Log::Info("结束录制视频");
            startRecorder = false;
            recorderTime = highlightTime = 0;
            highlightTimeNum = 0;
        }
    }

    // The firecracker mode runs down by the frame time.
    if (baoZhuInForce && !isStop) {
        baoZhuTime -= dt;
        auto config = CSVGame_config::GetGame_config(1);
        // Falls back to 1 so the division below cannot be by zero; the HUD receives the fraction
        // of time left.
        const float full = config && config->baozhu_time() > 0 ? config->baozhu_time() : 1;
        hud.BaoZhuTimeRemaining(baoZhuTime / full);
        if (baoZhuTime < 0) {
            baoZhuInForce = false;
            hud.BaoZhuImageBGXiaoShi();
            Log::Error("爆竹消除时间结束，开始结算");
            Services().modelRestore();
        }
    }

    // Idle time since the last fusion (the tip itself is the HUD's).
    if (XiaoChuOne && !XiaoChuTip && !isStop) {
        // A fusion sets XiaoChuOne and zeroes the time, so the 30 s always run from the latest
        // pair. XiaoChuTip stays set once the tip has been due, which limits it to once per match.
        XiaoChuTime += dt;
        if (XiaoChuTime > 30) {
            XiaoChuOne = false;
            XiaoChuTip = true;
            JumpGlowTip("xiaoChuTip30s", "XiaoChuTip30s");
        }
    }

    // The glow ends once none of its objects is left.
    if (glowing && std::none_of(glowItems.begin(), glowItems.end(), [](const ObjRef& o) { return static_cast<bool>(o); })) {
        // A reference turns false when its object is destroyed, so no one has to report the
        // removal; an empty list also counts as none left.
        Services().recoveryTexture();
        glowing = false;
        glowItems.clear();
    }

    // A nearly empty table left alone ends the stage.
    if (stage == 1 && !targetDragObject && !isGameWin && activeObjectsList.size() <= 2) {
        // After more than 3 s with at most two objects and no drag, the target is lowered to the
        // score, so the stage-cleared test in a later frame finds them equal. Starting a drag or
        // gaining objects restarts the wait.
        overtime += dt;
        if (overtime > 3) {
            pairGenNumber = levelScore;
            overtime = 0;
        }
    } else {
        overtime = 0;
    }
}

void MatchGameController::CheckIsFirstOpenForceGuide() { Services().checkForceGuide(); }

// Suggests a prop the player has not used yet: glow (4) if jump is used, jump (2) if glow is used,
// and a coin toss if neither is. When both are used no tip is shown and the result is false.
bool MatchGameController::JumpGlowTip(const std::string& marker, const std::string& routine) {
    bool glow;
    if (isUsedGlowProp && isUsedJumpProp) return false;
    if (isUsedGlowProp) glow = false;
    else if (isUsedJumpProp) glow = true;
    else glow = engine::Random::Range(0, 2) == 0;
    usePropType = glow ? 4 : 2;
    Hud().ShowPropTip(marker, usePropType, routine);
    return true;
}

// One run covers one second: it waits, ticks, then starts the next run and stores its handle, so
// StopCountdown always has the current link. A time-out or a win empties the handle and ends the
// chain. While the match is frozen or stopped the chain goes on without ticking.
engine::Routine MatchGameController::Countdown() {
    co_await engine::WaitForSeconds{1};
    // Tested before the tick, so the display rests on 00:00 for a second before TimeOut is called.
    if (currentTime < 1) {
        countDown = {};
        TimeOut();
        co_return;
    }
    if (isGameWin) {
        countDown = {};
        co_return;
    }
    if (!freezing && !isStop) {
        --currentTime;
        ++gameDurationTime;
        // Because of the short circuit, seconds are counted only in a robot duel, and the draw
        // happens on the 60th alone. With 80 pairs in all and 30 done, both numbers fall in 0 to
        // 49.
        if (Services().pvpRobotType != 0 && ++robotModelTime == 60) {
            // The robot's two prop moments; an empty range gives 0, as the engine's ranges do.
            const int left = robotAllModelCount - robotLevelScore;
            useBoosterInvalidPropNum = engine::Random::Range(0, left);
            useImmuneInterferencePropNum = engine::Random::Range(0, left);
            Log::Error(engine::Format("开始随机：{0}==={1}", robotAllModelCount, robotLevelScore));
            Log::Error(engine::Format("随机到道具useBoosterInvalidProp到对数为多少时使用：{0}", useBoosterInvalidPropNum));
            Log::Error(engine::Format("随机到道具useImmuneInterferenceProp到对数为多少时使用：{0}",
                                      useImmuneInterferencePropNum));
        }
        // Holds the endless clock at 1, so the test at the top of the next run does not end the
        // chain.
        if (gameType == GameType::UnlimitedTime && currentTime < 1) currentTime = 1;
        auto config = CSVGame_config::GetGame_config(1);
        if (config) {
            // Counts single objects, not pairs: with a model_num of 60, the halfway tip needs more
            // than 40 objects on the table.
            const float onTable = static_cast<float>(activeObjectsList.size());
            if (currentTime == config->game_time() / 2 && onTable > 2.0f * static_cast<float>(config->model_num()) / 3)
                JumpGlowTip("useJumpGlowPropTip", "UseGlowJumpPropTip");
            if (currentTime == 60 && !isUsedFrozenProp) Hud().ShowPropTip("useFrozenPropTip", 1, "UseFrozenPropTip");
            if (currentTime == 120 && !isUsedAutoFlyProp && onTable >= 21 && onTable <= 79)
                Hud().ShowPropTip("useAutoFlyPropTip", 3, "UseAutoFlyPropTip");
            if (IsOneOf(gameType, {GameType::Main, GameType::TodayTopic, GameType::FruitsMode, GameType::ShoesMode,
                                   GameType::LipstickMode, GameType::WFoodMode})) {
                // gameDurationTime rises by one per tick and leaves out frozen seconds, so each
                // equality holds for a single tick. If both config times are equal, only the first
                // gift drops.
                if (gameDurationTime == config->Tornado_ShowTime()) {
                    Log::Info(engine::Format("掉落龙卷礼包模型 {0}", gameDurationTime));
                    DropGiftPair(liBao1);
                } else if (gameDurationTime == config->AlarmClock_ShowTime()) {
                    Log::Info(engine::Format("掉落闹钟礼包模型 {0}", gameDurationTime));
                    DropGiftPair(liBao2);
                }
            } else if (gameType == GameType::UnlimitedTime) {
                // At 360 s left a delay of 0 to 179 s is drawn; a delay of 100 drops the gift when
                // the clock reads 260, and a delay of 0 drops it within this same tick.
                if (currentTime == 360 && !countdownTriggered) {
                    randomNum = engine::Random::Range(0, 180);
                    Log::Info(engine::Format("几秒后出现：{0}", randomNum));
                    countdownTriggered = true;
                }
                if (countdownTriggered && !giftBagDropped && currentTime == 360 - randomNum) {
                    giftBagDropped = true;
                    Log::Info("掉落礼包模型");
                    DropGiftPair(liBao1);
                }
            } else if (gameType == GameType::HellMode && config->gift_start() >= config->gift_end()) {
                // Equal ends drop the gift at gift_start (the delay's range is empty, so it
                // draws 0); an inverted window (gift_start below gift_end) drops nothing.
                if (currentTime == config->gift_start() && !countdownTriggered) {
                    randomNum = config->GiftDelay();
                    Log::Info(engine::Format("几秒后出现：{0}", randomNum));
                    countdownTriggered = true;
                }
                // Combos add seconds in this mode, so the clock can pass the same reading twice;
                // giftBagDropped keeps the gift from falling again.
                if (countdownTriggered && !giftBagDropped && currentTime == config->gift_start() - randomNum) {
                    giftBagDropped = true;
                    Log::Info("掉落礼包模型");
                    DropGiftPair(engine::Random::Range(0, 2) == 1 ? liBao2 : liBao1);
                }
            }
        }
    }
    // The next run of the chain; this one ends here.
    countDown = StartRoutine(Countdown());
}

void MatchGameController::DropGiftPair(const ObjRef& gift) {
    if (!gift || !generatorArea) return;
    const Vector3 origin = generatorArea->position();
    for (float x : {-2.0f, 2.0f}) {
        auto* made = engine::Instantiate(gift.get(), origin + Vector3{x, 2, 0}, engine::Quaternion::identity(),
                                         objectsParent.get());
        if (!made) continue;
        liBaoObjectsList.emplace_back(made);
        // Gifts that fall during the firecracker mode are made and listed but kept hidden; Hell
        // mode shows them at once.
        if (baoZhuInForce && gameType != GameType::HellMode) made->SetActive(false);
    }
}

// For the 1.8 s of the banner inZhuanChang holds back the win checks in Update and
// EndOfStageChecks. The combo is cleared first, so none is carried over from the opening stage.
engine::Routine MatchGameController::HudZhuanChang() {
    RestLianjiCount();
    Hud().ShowStageBanner(true);
    inZhuanChang = true;
    co_await engine::WaitForSeconds{1.8f};
    Hud().ShowStageBanner(false);
    inZhuanChang = false;
    ZhuanChang();
}

// Opens the second stage. For 5 s pingbi mutes the fusion sound and vibration, and for 2 s the lid
// stays on while the new objects settle; Update counts both times down.
void MatchGameController::ZhuanChang() {
    pingbi = true;
    pingbiTime = 5;
    inlidTime = true;
    if (lid) lid->SetActive(true);
    lidTime = 2;
    isPath2 = true;
    Hud().RefreshLevel(2);
    StartLevel();
    Services().recorderStart();
    if (haveBaoZhuProp) {
        // Using the firecracker prop counts as help, so NoHelpCount will not book this match as
        // passed unaided.
        AdvSeen = true;
        if (BaoZhu && generatorArea) {
            const Vector3 origin = generatorArea->position();
            for (float x : {-2.0f, 2.0f}) {
                auto* made = engine::Instantiate(BaoZhu.get(), origin + Vector3{x, 2, 0}, engine::Quaternion::identity(),
                                                 objectsParent.get());
                if (!made) continue;
                if (auto* first = made->transform()->GetChild(0)) first->sceneObject()->SetActive(true);
                baoZhuObjectsList.emplace_back(made);
            }
        }
        haveBaoZhuProp = false;
        Services().savePlayerData("HaveBaoZhuProp", "0");
    }
    Log::Info("开始录制视频");
    startRecorder = true;
    inLv2 = true;
}

// ---- fusion and removal ------------------------------------------------------------------------

void MatchGameController::FusionDisappearance() {
    // The pair is copied into locals and both slots are emptied before the tweens begin; otherwise
    // Update would start the same fusion again in the next frame.
    engine::Ref<SelectObject> a = selectedObj, b = selectedObj2;
    if (!a || !b) return;
    kaishibianxiao = true;
    selectedObj2.Reset();
    selectedObj.Reset();

    if (!pingbi) {
        VibrateIfOn(50);
        Services().playSoundEffect(baoZhuInForce ? 22 : 2);
    }

    if (auto row = CSVModel::GetModel(a->objectId); row && !row->effectText().empty()) {
        // Counts characters, not bytes: nine Chinese characters take 27 bytes in UTF-8 and must
        // still get the low bubble.
        const size_t length = engine::Utf8::Decode(row->effectText()).size();
        Hud().ShowTextBubble(row->effectText(), length > 9 ? engine::Vector2{230, 100} : engine::Vector2{230, 72});
    }

    ++animatornum;
    if (auto* door = boorAnimator.get()) {
        // Odd and even fusions play different clips, so two quick fusions in a row do not ask for
        // the clip that is already running.
        door->SetEnabled(true);
        door->Play(animatornum % 2 == 1 ? "door 0" : "door 1");
    }

    Objsize = a->transform()->localScale();
    Obj2size = b->transform()->localScale();
    // Read now because the score is booked 0.2 s later, when the object may already be gone.
    const int kind = a->liBaoType;
    engine::Ref<MatchGameController> self(this);

    engine::tween::Scale(a->transform(), Objsize * reductionMultiple, 0.2f)->OnComplete([self, a] {
        if (self && a) engine::tween::Scale(a->transform(), self->Objsize * 0.5f, 0.1f);
    });
    if (doorPos) {
        engine::tween::Move(a->transform(), doorPos->position(), 0.2f);
        engine::tween::Move(b->transform(), doorPos->position(), 0.2f);
    }
    for (SelectObject* o : {a.get(), b.get()}) {
        // The body goes at once and the collider is switched off, so physics neither pulls against
        // the tweens nor lets the flying pair push other objects.
        if (auto* body = o->GetComponent<engine::RigidBody>()) engine::DestroyImmediate(body);
        if (auto* c = o->GetComponent<engine::Collider>()) c->SetEnabled(false);
        o->transform()->SetLocalEulerAngles(o->RestPose());
    }
    // The second object's tween carries the game logic, while the first one's only changes its
    // size. The score is booked after 0.2 s and the pair is removed after a further 0.1 s.
    engine::tween::Scale(b->transform(), Obj2size * reductionMultiple, 0.2f)->OnComplete([self, a, b, kind] {
        MatchGameController* g = self.get();
        if (!g) return;
        g->StartRoutine(g->XiaoShi());
        g->AddScore(kind);
        g->XiaoChuOne = true;
        g->XiaoChuTime = 0;
        // Without this object the inner tween cannot run, so the flag it would have cleared is
        // cleared here.
        if (!b) {
            g->kaishibianxiao = false;
            return;
        }
        engine::tween::Scale(b->transform(), g->Obj2size * 0.5f, 0.1f)->OnComplete([self, a, b] {
            MatchGameController* c = self.get();
            if (!c) return;
            // A pair with id 13201 lowers levelScore by one, which cancels the point AddScore
            // gives to kind 0. It is taken out of liBaoObjectsList here because Delete looks for
            // kind 0 in activeObjectsList only. Both happen before Delete, which runs the
            // end-of-stage checks.
            const bool flash = (a && a->objectId == 13201) || (b && b->objectId == 13201);
            if (flash) {
                if (a) RemoveFrom(c->liBaoObjectsList, a->sceneObject());
                if (b) RemoveFrom(c->liBaoObjectsList, b->sceneObject());
                --c->levelScore;
                auto config = CSVGame_config::GetGame_config(1);
                Services().flashShow(config ? config->LittleFlash_DestroyNum() : 0);
            }
            if (a.get() != b.get()) {
                if (a) c->Delete(a->sceneObject());
                if (b) c->Delete(b->sceneObject());
            }
            c->kaishibianxiao = false;
        });
    });
}

engine::Routine MatchGameController::XiaoShi() { return RestartFor(FX_xiaoshi, 0.3f); }

// Switching off and on restarts an effect that is still playing from the call before. The
// reference is passed by value, so the coroutine keeps its own copy across the wait, and it is
// tested again because the effect may be destroyed meanwhile.
engine::Routine MatchGameController::RestartFor(ObjRef effect, float seconds) {
    if (!effect) co_return;
    effect->SetActive(false);
    effect->SetActive(true);
    co_await engine::WaitForSeconds{seconds};
    if (effect) effect->SetActive(false);
}

engine::Routine MatchGameController::YanChiDestroy(ObjRef object) {
    if (object) object->SetActive(false);
    co_await engine::WaitForSeconds{0.5f};
    if (object) engine::Destroy(object.get());
}

void MatchGameController::Delete(engine::SceneObject* object) {
    if (!object) return;
    ObjRef ref(object);
    // The hide and the delayed destroy run on the shared runner rather than on this controller, so
    // they do not depend on it staying alive. If the runner does not take the routine, the object
    // is only hidden.
    if (!KStore::RoutineRunner::Run(YanChiDestroy(ref))) object->SetActive(false);
    auto* record = object->GetComponent<SelectObject>();
    const int kind = record ? record->liBaoType : 0;
    switch (kind) {
        case 1: case 2: case 4:
            RemoveFrom(liBaoObjectsList, object);
            break;
        case 3:
            RemoveFrom(baoZhuObjectsList, object);
            // A firecracker listed in baoZhuObjs takes the first table object with it. A fused
            // pair thus removes two table objects and the count on the table keeps step with the
            // score.
            if (Contains(baoZhuObjs, object)) {
                RemoveFrom(baoZhuObjs, object);
                if (!activeObjectsList.empty()) {
                    if (auto* hidden = activeObjectsList.front().get()) engine::Destroy(hidden);
                    activeObjectsList.erase(activeObjectsList.begin());
                }
            }
            break;
        default:
            RemoveFrom(activeObjectsList, object);
            break;
    }
    // Runs after the lists are updated, since the checks go by the number of objects left.
    EndOfStageChecks();
}

void MatchGameController::EndOfStageChecks() {
    // Applies to the main stage only, and not during the banner or after the clock has run out,
    // which belongs to TimeOut.
    const bool c = !isGameWin && pairGenNumber != 0 && lman && lman->levelNumber == 1 && !inZhuanChang &&
                   currentTime > 0;
    if (!c) return;
    if (activeObjectsList.size() <= 3) {
        for (auto& o : activeObjectsList) {
            // Of the last three objects, those beyond z = 6 are pushed up and back towards lower
            // z; one at exactly 6 is left alone.
            if (!o || o->transform()->position().z <= 6) continue;
            if (auto* body = o->GetComponent<engine::RigidBody>()) body->AddForce({0, 250, -250});
        }
    }
    // Delete is called per object, so with two left the first call already leaves one and wins.
    // The second call then stops at isGameWin.
    if (activeObjectsList.size() <= 1) GameWin();
}

engine::Routine SelfDestructionRoutine(engine::Ref<engine::SceneObject> object) {
    co_await engine::WaitForSeconds{1};
    if (object) engine::Destroy(object.get());
}

void MatchGameController::SelfDestruction(engine::SceneObject* object) {
    if (object) StartRoutine(SelfDestructionRoutine(object));
}

void MatchGameController::Vibrate() {
    if (!pingbi) VibrateIfOn(50);
}

// ---- scoring and combos ----------------------------------------------------------------------

void MatchGameController::AddScore(int liBaoType) {
    // Kind 0 scores a pair; gifts (1, 2, 4) open without a point. A firecracker pair (3) scores
    // once baoZhuTriggered is set and until then calls triggerBaoZhu instead. Every kind moves the
    // combo on afterwards.
    switch (liBaoType) {
        case 0:
            ++levelScore;
            break;
        case 1: case 2: case 4:
            Hud().OpenGift(liBaoType);
            break;
        case 3:
            if (baoZhuTriggered) {
                ++levelScore;
                ++removeBaoZhuNum;
                if (auto* fx = VFX_yanhua.get()) {
                    auto* made = engine::Instantiate(fx, fx->transform()->position(), fx->transform()->rotation(),
                                                     objectsParent.get());
                    made->SetActive(true);
                    SelfDestruction(made);
                }
                Services().playSoundEffect(22);
                Hud().SetRemoveBaoZhuNum(removeBaoZhuNum);
            } else {
                Services().triggerBaoZhu();
            }
            break;
        default:
            break;
    }
    ComboStep(true);
    // Comes after ComboStep so that the charge is based on the combo including this pair.
    if (gameType == GameType::PVPMode) Services().pvpCharge(currentCancellationNum);
}

void MatchGameController::LianXiao() { ComboStep(false); }

void MatchGameController::ComboPop(int combo) {
    Hud().SetComboText(engine::Format("x{0}", combo));
}

// With the window still open the combo grows by one; otherwise a new combo starts at 1.
// `fromScore` separates a fused pair from a LianXiao call, and the two differ in tips and in PVP
// rewards.
void MatchGameController::ComboStep(bool fromScore) {
    MatchHud& hud = Hud();
    if (countDownContinuity > 0) {
        // The cap also keeps the combo inside the 21 entries of the sound table in
        // ComboSoundAndRewards.
        currentCancellationNum = std::min(currentCancellationNum + 1, 20);
        const int combo = currentCancellationNum;
        player1lianjiMax = std::max(player1lianjiMax, combo);
        countDownContinuity = allCountDown = 11 - 0.5f * static_cast<float>(combo);
        Log::Info(engine::Format("{0}连击", combo));
        if (isShowCoin()) {
            int gold = combo >= 16 ? 4 : combo >= 11 ? 3 : combo >= 6 ? 2 : combo >= 2 ? 1 : 0;
            if (gold > 0) hud.GetGoldShow(gold);
        }
        ComboPop(combo);
        const bool tips = fromScore || combo >= 2;
        if (gameType == GameType::HellMode && combo >= 2) {
            DisplayLianjiTips();
            // Added directly rather than through AddTime, which would restart the countdown and
            // delay the next tick with each combo.
            currentTime += 1;
        } else if (gameType == GameType::UnlimitedTime && tips) {
            DisplayLianjiTips();
            timeText = engine::Format("{0}", unlimitedTimeTotalScore);
            hud.SetUnlimitedScore(timeText);
        } else if (gameType == GameType::PVPMode && tips) {
            DisplayLianjiTips();
        }
        LianJiShow(combo);
        hud.DianZan(combo);
        // Hell mode gives no reward props. In PVP a fused pair gives none either, while a LianXiao
        // step can.
        const bool rewards = gameType != GameType::HellMode && (!fromScore || gameType != GameType::PVPMode);
        ComboSoundAndRewards(combo, rewards);
    } else {
        Services().playSoundEffect(2);
        hud.DianZan(1);
        ComboPop(1);
        LianJiShow(1);
        currentCancellationNum = 1;
        if (player1lianjiMax <= 0) player1lianjiMax = 1;
        // The same rule as for longer combos: 11 minus half a second for a combo of 1.
        countDownContinuity = allCountDown = 10.5f;
        if (fromScore) {
            if (gameType == GameType::UnlimitedTime) {
                DisplayLianjiTips();
                timeText = engine::Format("{0}", unlimitedTimeTotalScore);
                hud.SetUnlimitedScore(timeText);
            } else if (gameType == GameType::PVPMode) {
                DisplayLianjiTips();
            }
        }
    }
}

void MatchGameController::ComboSoundAndRewards(int combo, bool allowReward) {
    static const int kSounds[21] = {0, 2, 13, 6, 7, 8, 9, 10, 11, 12, 17, 12, 12, 12, 12, 18, 12, 12, 12, 12, 19};
    auto& s = Services();
    s.playSoundEffect(kSounds[combo]);
    if (combo == 5) s.playSoundEffect(16);
    if (combo == 5 || combo == 10 || combo == 15 || combo == 20) {
        // Only a higher milestone moves the mark, so the clip is cut around the best combo: after
        // a 10, a later 5 or 10 changes nothing.
        if (startRecorder && combo > highlightTimeNum) {
            highlightTimeNum = combo;
            highlightTime = recorderTime;
        }
    }
    // Combos of 10, 15 and 20 each have a counter that lets the prop be given once;
    // StageInitialization sets the counters back to 0 for the next match.
    int* counter = combo == 10 ? &ten_combosGetPropNum
                 : combo == 15 ? &fifteen_combosGetPropNum
                 : combo == 20 ? &twenty_combosGetPropNum
                               : nullptr;
    if (!counter || *counter != 0 || !allowReward) return;
    auto config = CSVGame_config::GetGame_config(1);
    if (!config) return;
    int p = combo == 10 ? config->ten_combos() : combo == 15 ? config->fifteen_combos() : config->twenty_combos();
    if (p == 1 && gameType == GameType::UnlimitedTime) p = 5;
    GetTargetProp(p, nullptr);
    ++*counter;
}

void MatchGameController::DisplayLianjiTips() {
    // The tip pool: a tip is busy for its 1 s rise, then free to be shown again.
    const float now = engine::Time::time();
    // Each entry is the time at which a tip becomes free. One whose time has passed is used again,
    // and the list grows only when all of them are busy.
    auto free = std::find_if(lianjiTipsBusyUntil_.begin(), lianjiTipsBusyUntil_.end(), [&](float t) { return t <= now; });
    const bool reused = free != lianjiTipsBusyUntil_.end();
    if (gameType == GameType::UnlimitedTime || gameType == GameType::PVPMode) {
        // Half a point per combo step plus half a point: combo 1 adds 1, combo 5 adds 3 and combo
        // 20 adds 10.5.
        float v = 0.5f * static_cast<float>(currentCancellationNum) + 0.5f;
        if (!reused) v = std::min(v, 10.5f);
        else if (gameType == GameType::PVPMode) v = std::clamp(v, 0.0f, curMaxCharging);
        curUnlimitedTimeAddScore = v;
        unlimitedTimeTotalScore += v;
        Hud().ShowComboTip(engine::Format("{0}", v));
    } else {
        Hud().ShowComboTip({});
    }
    if (reused) *free = now + 1;
    else lianjiTipsBusyUntil_.push_back(now + 1);
}

void MatchGameController::LianJiShow(int n) {
    // Lights below n go on and the others off, so 0 clears the row and an n beyond the last light
    // simply lights them all.
    for (size_t i = 0; i < comboLights.size(); ++i)
        if (auto* light = comboLights[i].get()) light->SetActive(static_cast<int>(i) < n);
}

// Ends a combo without the break in Update: with the count at 0 and `caroming` off, that branch
// does not run and no break is sent to the duel service.
void MatchGameController::RestLianjiCount() {
    currentCancellationNum = 0;
    LianJiShow(0);
    Hud().SetComboText("");
    countDownContinuity = 0;
    Hud().SetJinDuTiao(0 / allCountDown);
    caroming = false;
}

// The cap falls as more pairs are cleared: at 30 it is still 10.5, at 31 it is 6.5, and above 80
// it is 3.5. Update calls this when a PVP combo breaks, so that break does not lower the cap in
// mid-combo.
float MatchGameController::ResetCurLevelMaxLianji() {
    curMaxCharging = levelScore <= 30 ? 10.5f : levelScore <= 60 ? 6.5f : levelScore <= 80 ? 5.0f : 3.5f;
    return curMaxCharging;
}

// ---- end of the match ----------------------------------------------------------------------------

void MatchGameController::NoHelpCount() {
    if (AdvSeen) return;
    auto& s = Services();
    ++s.record.No_ad_pass_num;
    s.savePlayerData("No_ad_pass_num", engine::Format("{0}", s.record.No_ad_pass_num));
    s.sendAnalytics("No_ad_pass", s.record.No_ad_pass_num);
}

// `counter` refers to the field in the player's record, so the value in memory and the saved one
// change together.
void MatchGameController::SaveModeCounter(int& counter, const char* key) {
    ++counter;
    Services().savePlayerData(key, engine::Format("{0}", counter));
}

// Time played is what was granted minus what is left: 600 s allotted, 60 s added and 100 s left
// give 560000 ms.
int MatchGameController::UseTimeMs() const { return (additionalTime + allTime - currentTime) * 1000; }

// One of two ways into AllPairsEnd, the other being the stage-cleared test in Update. Whichever
// comes first sets isGameWin, and that shuts the other.
void MatchGameController::GameWin() {
    if (isGameWin || outcome_ != 0) return;
    Log::Error("游戏胜利");
    AllPairsEnd();
}

void MatchGameController::AllPairsEnd() {
    isGameWin = true;
    // The table is cleared even if the match already has an outcome; only the counting and the
    // result are then skipped.
    DeletePairs();
    if (lman) lman->levelNumber = 0;
    // One outcome per match: a failure already shown, or a duel already decided, stays.
    if (outcome_ != 0 || isGameFailure) return;
    NoHelpCount();
    WinOutcome();
}

void MatchGameController::WinOutcome() {
    auto& s = Services();
    MatchHud& hud = Hud();
    const int ms = UseTimeMs();
    // Stored on the first common pass only; later passes find the value set and save nothing.
    auto passCommon = [&] {
        if (s.record.PassCountCommon == 0) {
            s.savePlayerData("PassCountCommon", "1");
            s.record.PassCountCommon = 1;
        }
    };
    // The themed modes: the pass, its analytics event, the victory and the mode's pass count.
    auto themed = [&](const char* event, int& counter, const char* key) {
        s.sendGamePass(true, ms, 0);
        s.sendAnalytics(event, 1);
        s.OpenResult("UIMatchVictory");
        SaveModeCounter(counter, key);
    };
    // Set to won before the mode is looked at; an endless score below its target changes it to 2,
    // and a human duel puts it back to 0.
    outcome_ = 1;
    switch (gameType) {
        case GameType::Main:
            s.sendGamePass(true, ms, 0);
            passCommon();
            s.OpenResult("UIMatchVictory");
            break;
        case GameType::TodayTopic:
            s.sendGamePass(true, ms, 0);
            passCommon();
            // The victory screen waits for the team request to answer and opens whichever way it
            // went.
            s.requestTeamPass([](bool) { MatchServices::Instance().OpenResult("UIMatchVictory"); });
            break;
        case GameType::HellMode:
            s.sendGamePass(true, ms, 0);
            s.sendAnalytics("Hell_condition", 1);
            s.refreshPlayerInfo();
            s.OpenResult("UIMatchVictory");
            break;
        case GameType::UnlimitedTime: {
            // Sent in tenths, so a total of 12.5 goes out as 125 and the half points survive the
            // integer.
            const int score = static_cast<int>(unlimitedTimeTotalScore * 10);
            const bool report = hud.IsOpen() && !hud.isPlayByGM();
            if (unlimitedTimeTotalScore >= UnlimitTimeTargetScore) {
                if (report) s.sendGamePass(true, 0, score);
                s.sendAnalytics("TimeFree_condition", 1);
                s.OpenResult("UIMatchVictory");
            } else {
                outcome_ = 2;
                if (report) s.sendGamePass(false, 0, score);
                s.OpenResult("UIMatchFailure");
            }
            break;
        }
        case GameType::FruitsMode:
            themed("Fruit_condition", s.record.fruitsModePassCount, "FruitsModePassCount");
            break;
        case GameType::PVPMode:
            Log::Error("玩家胜利，弹出成功界面");
            if (s.pvpRobotType != 0) PvpResult(1);
            else outcome_ = 0;  // a human duel's result comes from the duel service
            break;
        case GameType::ShoesMode:
            themed("Shoes_condition", s.record.shoesModePassCount, "ShoesModePassCount");
            break;
        case GameType::LipstickMode:
            themed("Rough_condition", s.record.lipstickModePassCount, "LipstickModePassCount");
            break;
        case GameType::WFoodMode:
            themed("WFood_condition", s.record.WFoodModePassCount, "WFoodModePassCount");
            break;
        default:
            break;
    }
}

// Finishes the path that TimeOut leaves open when it offers a revive. Endless and PVP matches only
// get the flag, as their results come from elsewhere.
void MatchGameController::ReviveRefused() {
    isGameFailure = true;
    if (gameType != GameType::UnlimitedTime && gameType != GameType::PVPMode) FailureOutcome();
}

void MatchGameController::FailureOutcome() {
    if (outcome_ != 0) return;
    auto& s = Services();
    // Computed before any request goes out, because the clock may have changed by the time the
    // answer arrives. The callback captures this number and not the controller, which may be gone
    // by then.
    const int ms = UseTimeMs();
    switch (gameType) {
        case GameType::Main:
            outcome_ = 2;
            s.requestRankList([ms](bool) {
                auto& services = MatchServices::Instance();
                ++services.record.TodayPlayCountCommon;
                services.syncRecord();  // the failure screen reads the count from the player's record
                services.OpenResult("UIMatchFailure");
                services.sendGamePass(false, ms, 0);
            });
            break;
        case GameType::TodayTopic:
            // The topic mode counts its play and then shares the other modes' steps; the count
            // comes first so that the sync below includes it.
            ++s.record.TodayPlayCountTopic;
            [[fallthrough]];
        case GameType::HellMode: case GameType::FruitsMode: case GameType::ShoesMode:
        case GameType::LipstickMode: case GameType::WFoodMode:
            outcome_ = 2;
            s.syncRecord();
            s.OpenResult("UIMatchFailure");
            s.sendGamePass(false, ms, 0);
            break;
        case GameType::UnlimitedTime: {
            outcome_ = 2;
            s.OpenResult("UIMatchFailure");
            MatchHud& hud = Hud();
            if (hud.IsOpen() && !hud.isPlayByGM())
                s.sendGamePass(false, 0, static_cast<int>(unlimitedTimeTotalScore * 10));
            break;
        }
        default:
            break;
    }
}

void MatchGameController::TimeOut() {
    if (gameType == GameType::UnlimitedTime) return;
    if (gameType == GameType::PVPMode) {
        Log::Error("时间到，判断胜负");
        if (Services().pvpRobotType == 0 || outcome_ != 0) return;
        // Compares pairs still to clear, not scores, since the two tables can differ in size. A
        // robot at 70 of 80 has 10 left and beats a player at 60 of 75, who has 15 left.
        const int robotLeft = robotAllModelCount - robotLevelScore;
        const int playerLeft = pairGenNumber - levelScore;
        if (robotLeft < playerLeft) {
            Log::Error("机器人胜利，弹出失败界面");
            isStop = true;
            PvpResult(0);
        } else if (playerLeft < robotLeft) {
            Log::Error("玩家胜利，弹出成功界面");
            PvpResult(1);
        } else {
            Log::Error("平局");
            isStop = true;
            PvpResult(2);  // the failure screen in its draw layout; reported to the duel as a loss
        }
        return;
    }
    // The first time-out holds the match and offers a revive; the next one in the same match is
    // final.
    if (!resurrectionUsed) {
        resurrectionUsed = true;
        HoldMatch("revive");
        Services().openUI("UIMatchResurrection");
        return;
    }
    isGameFailure = true;
    FailureOutcome();
}

// `outcome` is 1 for a win, 0 for a loss and 2 for a draw. Setting outcome_ here makes a later
// TimeOut or GameWin return without a second result.
void MatchGameController::PvpResult(int outcome) {
    auto& s = Services();
    const bool won = outcome == 1;
    VSRobotgameOver = true;
    outcome_ = won ? 1 : 2;
    CancelExtraPairs();
    stopRefresh = true;
    s.pvpOpenResult(outcome);
    if (!s.pvpIsGmRobot) s.sendFightExit(won ? 1 : 2, levelScore, allTime - currentTime);
}

void MatchGameController::JieShuLuPing() {
    int begin, end;
    if (highlightTime != 0) {
        // The clip ends at least 1 s before the end of the recording. At 60 s with a highlight at
        // 55 s it runs from 45000 to 59000 ms; without a highlight, from 39000 to 59000.
        const int e = std::max(0, static_cast<int>((recorderTime - 1) * 1000));
        begin = std::clamp(static_cast<int>((highlightTime - 10) * 1000), 0, e);
        end = std::clamp(static_cast<int>((highlightTime + 10) * 1000), 0, e);
    } else {
        // A recording shorter than the clip starts it at the recording's start.
        begin = std::max(0, static_cast<int>((recorderTime - 21) * 1000));
        end = std::max(0, static_cast<int>((recorderTime - 1) * 1000));
    }
    Services().recorderStop(begin, end);
    Log::Info("结束录制视频");
    startRecorder = false;
    recorderTime = highlightTime = 0;
    highlightTimeNum = 0;
}

// ---- the starting screens' set-up ---------------------------------------------------------------

void MatchGameController::SetUpMatch() {
    // The record is synced first, so the firecracker prop below is read from current data.
    // StartLevel comes after the resets because it spawns the pairs and starts the clock.
    Services().syncRecord();
    StageInitialization();
    if (gameType != GameType::UnlimitedTime) Hud().RefreshLevel(1);
    InitializeProperties();
    auto& s = Services();
    if (IsOneOf(gameType, {GameType::Main, GameType::FruitsMode, GameType::ShoesMode, GameType::LipstickMode,
                           GameType::WFoodMode, GameType::UnlimitedTime})) {
        // The prop is marked as spent in the record right away, and the member carries it to
        // ZhuanChang, which spawns the pair.
        haveBaoZhuProp = s.record.HaveBaoZhuProp == 1;
        if (haveBaoZhuProp) {
            s.record.HaveBaoZhuProp = 0;
            s.savePlayerData("HaveBaoZhuProp", "0");
        }
    }
    currentTime = 0;
    if (gameType == GameType::UnlimitedTime) {
        if (auto config = CSVGame_config::GetGame_config(1)) currentTime = config->game_time();
        Hud().RefreshUpUIByUnlimitedTime();
    }
    // PVP skips the opening stage: with the level number at 1, StartLevel sets up the main stage
    // directly.
    if (gameType == GameType::PVPMode && lman) lman->levelNumber = 1;
    StartLevel();
    kaishibianxiao = false;
    // Cleared here and not in StartLevel, so moving on to the second stage does not grant another
    // revive.
    resurrectionUsed = false;
    currentCancellationNum = 0;
    LianJiShow(0);
    caroming = false;
}
