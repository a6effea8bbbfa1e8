/*
 * Runs the payout in stages: a sweeping value picks a multiple, a claim fixes the amount, the gold
 * is credited, and a coroutine plays the payment before the return buttons come up. Sweep moves
 * jiantouCacheValue back and forth, while Update copies it to the slider and derives the cell,
 * multiple and multiplied amount from it. Both claims end in Pay, the multiplied one only from the
 * video's reward callback. CoinMove then plays the count-up and the coin flight and finally calls
 * ReGame. Bind has to come first, then normalTypeInit, which starts the sweep. Callbacks that
 * outlive a call reach the panel through a weak copy of self_.
 */
#include "screens/GoldPayoutPanel.h"

#include <charconv>

#include "core/AssetManager.h"
#include "core/RoutineRunner.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/render/Animator.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "player/PlayeData.h"
#include "screens/ScreenUtil.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKManager.h"
#include "ui/UIWidgetBinds.h"

namespace {
// The animation sits on the first child of the gold background, not on the background itself. Null
// when there is no background, no child or no such component, so callers test the result.
engine::Animation* GoldBgAni(engine::SceneObject* goldBg) {
    if (!goldBg || goldBg->transform()->childCount() == 0) return nullptr;
    return goldBg->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Animation>();
}
// Coins fly to the first child, the same object GoldBgAni animates. Without a child the
// background's own position serves, and without a background the zero vector.
engine::Vector3 GoldTarget(engine::SceneObject* goldBg) {
    if (!goldBg) return {};
    if (goldBg->transform()->childCount() == 0) return goldBg->transform()->position();
    return goldBg->transform()->GetChild(0)->position();
}
// The text as a whole number, or none ("转换失败" logged).
int ReadInt(const engine::Text* text) {
    const std::string s = text ? text->text() : std::string();
    int v = 0;
    // from_chars takes no leading blank or plus sign, and the pointer test below rejects trailing
    // characters. So "120" gives 120, while "+120", "12a", an empty text and a number too large
    // for int all give 0.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        engine::Log::Info("转换失败");
        return 0;
    }
    return v;
}
}  // namespace

// Clears the pointer inside the shared cell as well, so even a callback that has already locked
// self_ reads null from here on.
GoldPayoutPanel::~GoldPayoutPanel() { *self_ = nullptr; }

// Has to run before a claim: coinRest_, read here, is the place CoinMove lifts the count from and
// returns it to.
void GoldPayoutPanel::Bind(UIWidgetBinds& b) {
    NormalRoot = b.Widget<engine::SceneObject>("NormalRoot");
    num = b.Widget<engine::SceneObject>("num");
    jiantouSlider = b.Widget<engine::Slider>("jiantouSlider");
    moreMultipleBtn = b.Widget<engine::Button>("moreMultipleBtn");
    oneMultipleBtn = b.Widget<engine::Button>("oneMultipleBtn");
    moreMultipleText = b.Widget<engine::Text>("moreMultipleText");
    coinValue = b.Widget<engine::Text>("coinValue");
    GoldCoinsNum = b.Widget<engine::Text>("GoldCoinsNum");
    coinObj = b.Widget<engine::SceneObject>("coinObj");
    getCoinTips = b.Widget<engine::SceneObject>("getCoinTips");
    GoldBg = b.Widget<engine::SceneObject>("GoldBg");
    coinRoot = b.Widget<engine::SceneObject>("coinRoot");
    // The count rises by `upPos` from where the screen lays it out, above the claim buttons.
    if (coinRoot) coinRest_ = coinRoot->transform()->localPosition();
    normalReturnBtn = b.Widget<engine::Button>("normalReturnBtn");
    normalRetryBtn = b.Widget<engine::Button>("normalRetryBtn");
}

// Each upper limit belongs to the lower cell: 0.396 is cell 2 (multiple 4) and 0.5 is cell 3
// (multiple 5). Values below 0 fall into cell 0 and values above 0.904 into cell 6, so the result
// stays within 0 to 6 and indexes kMultiples without a further check. `multiple` may be null when
// just the cell is wanted.
int GoldPayoutPanel::CellOf(float v, int* multiple) {
    int cell;
    if (v < 0.5f) cell = v <= 0.095f ? 0 : v <= 0.225f ? 1 : v <= 0.396f ? 2 : 3;
    else cell = v <= 0.604f ? 3 : v <= 0.776f ? 4 : v <= 0.904f ? 5 : 6;
    static constexpr int kMultiples[7] = {2, 3, 4, 5, 4, 3, 2};
    if (multiple) *multiple = kMultiples[cell];
    return cell;
}

// Shows the player's current gold, collects the multiple labels and starts the first sweep to the
// right. The lists are cleared first, so a second call does not double the labels.
void GoldPayoutPanel::normalTypeInit() {
    if (GoldCoinsNum) GoldCoinsNum->SetText(std::to_string(PlayeData::Instance().gold));
    numList.clear();
    numAniList.clear();
    if (num) {
        engine::Transform* t = num->transform();
        for (int i = 0; i < t->childCount(); ++i) {
            engine::SceneObject* cell = t->GetChild(i)->sceneObject();
            if (auto* text = cell->GetComponent<engine::Text>()) {
                // Both lists grow together, so one index names a label and its animation. A label
                // without an animation leaves a null entry, and a child without a text is left out
                // of both, so the order of the children must match the cells of CellOf.
                numList.emplace_back(text);
                numAniList.emplace_back(cell->GetComponent<engine::Animation>());
            }
        }
    }
    curWayIsR = true;
    Sweep();
}

// Tweens jiantouCacheValue to one end in movetime seconds, then turns round by calling itself from
// OnComplete. Each pass stores its own tween in jiantouTweener, so Close finds the one now
// running. The loop ends by itself once the panel or the slider has gone.
void GoldPayoutPanel::Sweep() {
    std::weak_ptr<GoldPayoutPanel*> alive = self_;
    const float end = curWayIsR ? 1.0f : 0.0f;
    jiantouTweener = engine::tween::Tweens::To<float>(
                         [alive]() -> float {
                             auto p = alive.lock();
                             return p && *p ? (*p)->jiantouCacheValue : 0.0f;
                         },
                         [alive](float v) {
                             if (auto p = alive.lock(); p && *p) (*p)->jiantouCacheValue = v;
                         },
                         end, movetime)
                         ->SetEase(engine::tween::Ease::InOutCubic)
                         ->OnComplete([alive] {
                             auto p = alive.lock();
                             if (!p || !*p || !(*p)->jiantouSlider) return;
                             (*p)->curWayIsR = !(*p)->curWayIsR;
                             (*p)->Sweep();
                         });
}

// Clearing isRunJiantou does not stop the tween, it stops the copying: the slider and the amount
// stay at the last frame shown. The slider is set before the check because CheckJianTouValue reads
// the value back from it.
void GoldPayoutPanel::Update() {
    if (!isNormal || !isRunJiantou) return;
    if (jiantouSlider) jiantouSlider->SetValue(jiantouCacheValue);
    CheckJianTouValue();
}

// Turns the slider's position into the highlighted label and the amounts. With a base of 120 and
// the slider at 0.5, cell 3 gives multiple 5, so moreCacheCoin becomes 600 while coinValue still
// shows "+120".
void GoldPayoutPanel::CheckJianTouValue() {
    const float v = jiantouSlider ? jiantouSlider->value() : jiantouCacheValue;
    curNum = CellOf(v, &curMultiple);
    auto text = [this](int i) -> engine::Text* {
        return i >= 0 && i < static_cast<int>(numList.size()) ? numList[static_cast<size_t>(i)].get() : nullptr;
    };
    if (engine::Text* t = text(curNum)) t->SetColor(selectColor);
    // Only a change of cell whitens the old label and plays the new one's animation; otherwise the
    // clip would be started again on every frame. On the first check lastNum is -1, for which the
    // lookup gives null.
    if (lastNum != curNum) {
        if (engine::Text* t = text(lastNum)) t->SetColor(engine::Color{1, 1, 1, 1});
        if (curNum < static_cast<int>(numAniList.size()))
            if (engine::Animation* ani = numAniList[static_cast<size_t>(curNum)].get())
                ani->Play(form_ == Form::Victory ? "textAni2" : "textAni");
    }
    lastNum = curNum;
    moreCacheCoin = base * curMultiple;
    if (coinValue) coinValue->SetText("+" + std::to_string(base));
    if (moreMultipleText) moreMultipleText->SetText(std::to_string(curMultiple) + "倍领取");
}

void GoldPayoutPanel::SetClaimButtons(bool interactable) {
    if (moreMultipleBtn) moreMultipleBtn->SetInteractable(interactable);
    if (oneMultipleBtn) oneMultipleBtn->SetInteractable(interactable);
}

// Stops the slider and asks for the video; nothing is paid here. With the slider stopped,
// moreCacheCoin keeps the value the player saw until the reward callback pays it.
void GoldPayoutPanel::ONmoreMultipleBtnClick() {
    if (paid_ || videoRunning_) return;
    isRunJiantou = false;
    curCoin = moreCacheCoin;
    ScreenUtil::Sound(3);
    OVSDKManager::Instance().SendV3_Tap_reward_video(11, "结算金币翻倍");
    // Set before the video is requested, so that a callback running inside ShowADVideo can clear
    // it again.
    videoRunning_ = true;
    SetClaimButtons(false);
    std::weak_ptr<GoldPayoutPanel*> alive = self_;
    SDKManager& sdk = SDKManager::Instance();
    const std::int64_t clickedBefore = sdk.adVideoClickTime;
    sdk.ShowADVideo(QmrAnalytics::eAdvType::FailGetMultipleCoin, [alive] {
        auto p = alive.lock();
        if (!p || !*p) return;
        GoldPayoutPanel& panel = **p;
        panel.videoRunning_ = false;
        if (panel.paid_) return;  // paid already: a reward delivered twice pays nothing more
        panel.Pay(panel.moreCacheCoin, true);
    }, false);
    // A request the SDK ignored (pressed again within its debounce) shows no video and will
    // never answer: the buttons come back at once.
    if (sdk.adVideoClickTime == clickedBefore) resetBtn(true);
}

// Pays the unmultiplied gold at once. Refused while a video is running, since its reward would
// otherwise come on top of this claim.
void GoldPayoutPanel::OnOneMultipleBtnCLick() {
    if (paid_ || videoRunning_) return;
    isRunJiantou = false;
    ScreenUtil::Sound(3);
    curCoin = base;
    Pay(base, false);
}

// The single place where gold is credited. The latch is set first, and the gold is added before
// the animation starts, so closing the panel in mid-flight costs the player nothing. CoinMove also
// relies on the new total being in PlayeData and on the caller having set curCoin.
void GoldPayoutPanel::Pay(int amount, bool multiplied) {
    paid_ = true;
    SetClaimButtons(false);
    PlayeData::Instance().AddGold(amount);
    const engine::Vector3 from = coinObj ? coinObj->transform()->position() : engine::Vector3{};
    std::weak_ptr<GoldPayoutPanel*> alive = self_;
    KStore::RoutineRunner::Run(CoinMove(from, GoldTarget(GoldBg.get()), 0.5f, multiplied, [alive] {
        if (auto p = alive.lock(); p && *p) (*p)->ReGame();
    }));
}

// A video that ended without reward gives the buttons back, unless the payout is done.
void GoldPayoutPanel::resetBtn(bool enable) {
    videoRunning_ = false;
    if (paid_) return;
    SetClaimButtons(enable);
}

// Plays the payment and then runs callBack. A multiplied claim first lifts the count for 0.2 s,
// counts for 1 s and lowers it for 0.2 s, so its coins start after 1.4 s. The panel can go during
// any wait, which is why panel() is asked again after each one instead of keeping a pointer.
engine::Routine GoldPayoutPanel::CoinMove(engine::Vector3 from, engine::Vector3 to, float duration, bool multiplied,
                                          std::function<void()> callBack) {
    std::weak_ptr<GoldPayoutPanel*> alive = self_;
    auto panel = [alive]() -> GoldPayoutPanel* {
        auto p = alive.lock();
        return p ? *p : nullptr;
    };
    if (GoldPayoutPanel* p = panel()) {
        p->coinList.clear();
        if (!GoldBgAni(p->GoldBg.get())) engine::Log::Info("GoldBgAni 为空");
    }
    if (multiplied) {
        if (GoldPayoutPanel* p = panel(); p && p->coinRoot) {
            engine::tween::Scale(p->coinRoot->transform(), 1.2f, 0.2f);
            engine::tween::LocalMove(p->coinRoot->transform(), p->coinRest_ + p->upPos, 0.2f);
        }
        co_await engine::WaitForSeconds{0.2f};
        GoldPayoutPanel* p = panel();
        // Equal values, such as a claim of 0 gold with _cacheCoin still 0, need no count-up, and
        // its one-second wait is skipped too.
        if (p && p->_cacheCoin != p->curCoin) {
            p->coinValueTweener = engine::tween::Tweens::To<int>(
                [alive]() -> int {
                    auto q = alive.lock();
                    return q && *q ? (*q)->_cacheCoin : 0;
                },
                [alive](int v) {
                    auto q = alive.lock();
                    if (!q || !*q) return;
                    (*q)->_cacheCoin = v;
                    if ((*q)->coinValue) (*q)->coinValue->SetText("+" + std::to_string(v));
                },
                p->curCoin, 1.0f);
            if (p->form_ == Form::Victory)
                p->coinValueTweener->OnComplete([alive] {
                    auto q = alive.lock();
                    if (q && *q && (*q)->coinValue) (*q)->coinValue->SetText("+" + std::to_string((*q)->curCoin));
                });
            co_await engine::WaitForSeconds{1.0f};
        }
        if (GoldPayoutPanel* q = panel(); q && q->coinRoot) {
            engine::tween::Scale(q->coinRoot->transform(), 1.0f, 0.2f);
            engine::tween::LocalMove(q->coinRoot->transform(), q->coinRest_, 0.2f);
        }
        co_await engine::WaitForSeconds{0.2f};
    }
    // The total already includes the payment, so the text counts from the old number it still
    // shows: 500 shown and 600 paid counts to 1100. The count is not awaited and runs alongside
    // the coins.
    if (GoldPayoutPanel* p = panel(); p && p->GoldCoinsNum) CountGold(p->GoldCoinsNum, PlayeData::Instance().gold, 1.0f);
    std::vector<engine::Ref<engine::SceneObject>> coins;
    if (GoldPayoutPanel* p = panel(); p && p->coinObj && p->getCoinTips) {
        for (int i = 0; i < 10; ++i) {
            engine::SceneObject* coin =
                KStore::AssetManager::Instance().Instantiate(p->coinObj.get(), p->getCoinTips->transform(), true);
            if (!coin) continue;
            // Hidden until LaunchCoins shows each coin at its turn, so the ten do not appear
            // stacked at the start point.
            coin->SetActive(false);
            coin->transform()->SetPosition(from);
            coin->transform()->SetLocalScale({1, 1, 1});
            // The local list keeps the flight going without the panel; coinList is the panel's own
            // record of the same coins.
            coins.emplace_back(coin);
            p->coinList.emplace_back(coin);
        }
    }
    engine::Routine launch = LaunchCoins(coins, from, to, duration, 0.4f, [alive](engine::SceneObject*, bool last) {
        if (last) return;
        if (auto p = alive.lock(); p && *p)
            if (engine::Animation* ani = GoldBgAni((*p)->GoldBg.get())) {
                // Coins land 0.1 s apart, so the clip is rewound to start afresh even if the
                // previous landing's is still playing.
                ani->Rewind("uiHuxiQualiity");
                ani->Play("uiHuxiQualiity");
            }
    });
    co_await std::move(launch);
    // Ten coins at a gap of 0.1 s take LaunchCoins 1 s; with no coins it returns at once, and this
    // wait stands in for that time.
    if (coins.empty()) co_await engine::WaitForSeconds{1.0f};
    GoldPayoutPanel* p = panel();
    // The last of ten coins leaves at 0.9 s and lands at 1.4 s with a duration of 0.5 s. On
    // victory the extra wait moves the callback to 1.5 s, after that landing; on failure it comes
    // at 1.0 s, with coins still in the air.
    if (p && p->form_ == Form::Victory) co_await engine::WaitForSeconds{duration};
    if (panel() && callBack) callBack();
}

std::shared_ptr<engine::tween::Tween> GoldPayoutPanel::CountGold(const engine::Ref<engine::Text>& text, int to,
                                                                 float seconds) {
    if (!text) return nullptr;
    const int shown = ReadInt(text.get());
    if (shown == to) return nullptr;
    return CountText(text, shown, to, seconds);
}

std::shared_ptr<engine::tween::Tween> GoldPayoutPanel::CountText(const engine::Ref<engine::Text>& text, int from,
                                                                 int to, float seconds, const std::string& format) {
    // On the heap because the tween's getter and setter share it and run long after this function
    // has returned. They hold the text's reference, not the panel, so the count does not depend on
    // the panel's life.
    auto counted = std::make_shared<int>(from);
    engine::Ref<engine::Text> target = text;
    auto write = [target, format](int v) {
        if (target) target->SetText(engine::Format(format, v));
    };
    auto tween = engine::tween::Tweens::To<int>([counted] { return *counted; },
                                                [counted, write](int v) {
                                                    *counted = v;
                                                    write(v);
                                                },
                                                to, seconds);
    tween->OnComplete([write, to] { write(to); });
    return tween;
}

// The parameters are taken by value because the coroutine uses them after its waits, when the
// caller's own may be gone.
engine::Routine GoldPayoutPanel::LaunchCoins(std::vector<engine::Ref<engine::SceneObject>> coins, engine::Vector3 from,
                                             engine::Vector3 to, float duration, float endScale,
                                             std::function<void(engine::SceneObject*, bool last)> landed,
                                             std::function<void()> lastScaled, float gap) {
    for (size_t i = 0; i < coins.size(); ++i) {
        engine::SceneObject* coin = coins[i].get();
        if (!coin) continue;
        // Judged by position in the list: if the final entry is null, no landing is reported as
        // last and lastScaled does not run.
        const bool last = i + 1 == coins.size();
        engine::Ref<engine::SceneObject> ref = coins[i];
        engine::Transform* t = coin->transform();
        t->SetPosition(from);
        coin->SetActive(true);
        // The reference is captured rather than the raw pointer, as a coin may be destroyed in
        // flight; in that case `landed` is not called for it.
        engine::tween::Move(t, to, duration)->OnComplete([ref, landed, last] {
            if (!ref) return;
            ref->SetActive(false);
            if (landed) landed(ref.get(), last);
        });
        const engine::Vector3 s = t->localScale();
        // A coin already at endScale gets no scale tween, and then lastScaled has nothing to run
        // from.
        if (s.x != endScale || s.y != endScale || s.z != endScale) {
            auto scale = engine::tween::Scale(t, endScale, duration);
            if (last && lastScaled) scale->OnComplete(lastScaled);
        }
        co_await engine::WaitForSeconds{gap};
    }
}

// Shows the return and retry buttons at once but locked, so they cannot be pressed while their
// animation plays. After 0.5 s on victory or 1 s on failure they unlock and the claim buttons are
// hidden.
void GoldPayoutPanel::ReGame() {
    for (engine::Button* b : {normalReturnBtn.get(), normalRetryBtn.get()}) {
        if (!b) continue;
        b->sceneObject()->SetActive(true);
        b->SetInteractable(false);
    }
    if (NormalRoot)
        if (auto* ani = NormalRoot->GetComponent<engine::Animation>()) ani->Play("normalRetryAni");
    std::weak_ptr<GoldPayoutPanel*> alive = self_;
    const float delay = form_ == Form::Victory ? 0.5f : 1.0f;
    ScreenUtil::After(delay, [alive] {
            auto p = alive.lock();
            if (!p || !*p) return;
            GoldPayoutPanel& panel = **p;
            if (panel.normalReturnBtn) panel.normalReturnBtn->SetInteractable(true);
            if (panel.normalRetryBtn) panel.normalRetryBtn->SetInteractable(true);
            ScreenUtil::Show(panel.moreMultipleBtn.get(), false);
            ScreenUtil::Show(panel.oneMultipleBtn.get(), false);
    });
}

void GoldPayoutPanel::Close() {
    // The sweep keeps renewing itself, so it must be killed here or it would run on for as long as
    // the panel and slider exist.
    if (jiantouTweener) jiantouTweener->Kill(false);
    jiantouTweener = nullptr;
    if (form_ == Form::Failure && coinValueTweener) coinValueTweener->Kill(false);
    // The victory screen leaves its count-up running; it writes only into widgets that exist.
}
