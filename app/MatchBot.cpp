#include "app/MatchBot.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/Application.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "match/DragObject.h"
#include "match/MatchGameController.h"
#include "match/MatchLevelManager.h"
#include "match/MatchPopups.h"
#include "match/MatchServices.h"
#include "match/SelectObject.h"
#include "match/UIMatchGame.h"
#include "match/Wipe.h"

namespace app {

namespace {

constexpr unsigned kTableLayerMask = 1u << 19;
constexpr int kDragSteps = 10;
// Objects over one another the bot looks through to find what to move off a hidden partner.
constexpr int kPileDepth = 4;

struct Named {
    const char* name;
    GameType mode;
};
constexpr Named kModes[] = {{"Main", GameType::Main},           {"TodayTopic", GameType::TodayTopic},
                            {"HellMode", GameType::HellMode},   {"UnlimitedTime", GameType::UnlimitedTime},
                            {"FruitsMode", GameType::FruitsMode}, {"ShoesMode", GameType::ShoesMode},
                            {"LipstickMode", GameType::LipstickMode}, {"WFoodMode", GameType::WFoodMode}};

engine::Vector2 ScreenOf(engine::Vector3 world) {
    engine::Vector3 p = engine::Camera::main()->WorldToScreenPoint(world);
    return {p.x, p.y};
}

// True when a touch on the object's screen point reaches the object itself.
bool Touchable(SelectObject* o) {
    engine::RaycastHit hit;
    auto ray = engine::Camera::main()->ScreenPointToRay(engine::Vector3(ScreenOf(o->transform()->position())));
    return engine::Physics::Raycast(ray, hit, 1000, kTableLayerMask) && hit.collider &&
           hit.collider->sceneObject() == o->sceneObject();
}

bool Free(const MatchGameController& game, SelectObject* so) {
    return so && !so->isSelected && so != game.selectedObj.get() && so != game.haveobj2.get();
}

// The table object a touch on the object's screen point reaches in its place (what lies
// over it), or null.
SelectObject* Cover(SelectObject* o) {
    engine::RaycastHit hit;
    auto ray = engine::Camera::main()->ScreenPointToRay(engine::Vector3(ScreenOf(o->transform()->position())));
    if (!engine::Physics::Raycast(ray, hit, 1000, kTableLayerMask) || !hit.collider) return nullptr;
    auto* cover = hit.collider->sceneObject()->GetComponent<SelectObject>();
    return cover != o ? cover : nullptr;
}

// Table objects a finger can take now: the ordinary ones and, with props on, the gifts
// (the firecrackers standing in for hidden objects during the firecracker mode included).
std::vector<SelectObject*> Reachable(MatchGameController& game, bool gifts) {
    std::vector<SelectObject*> reachable;
    auto take = [&](const std::vector<MatchGameController::ObjRef>& list) {
        for (auto& o : list) {
            if (!o || !o->activeInHierarchy()) continue;
            auto* so = o->GetComponent<SelectObject>();
            if (Free(game, so) && Touchable(so)) reachable.push_back(so);
        }
    };
    take(game.activeObjectsList);
    if (gifts) {
        take(game.liBaoObjectsList);
        take(game.baoZhuObjectsList);
        take(game.baoZhuObjs);
    }
    return reachable;
}

bool IsGift(const MatchGameController& game, const SelectObject* so) {
    if (!so) return false;
    for (const auto* list : {&game.liBaoObjectsList, &game.baoZhuObjectsList})
        for (auto& o : *list)
            if (o.get() == so->sceneObject()) return true;
    return false;
}

// True when another object of the same model is on the table (in any list, reachable or not).
bool HasPartner(const MatchGameController& game, const SelectObject* so) {
    for (const auto* list :
         {&game.activeObjectsList, &game.liBaoObjectsList, &game.baoZhuObjectsList, &game.baoZhuObjs})
        for (auto& o : *list) {
            if (!o || o.get() == so->sceneObject() || !o->activeInHierarchy()) continue;
            auto* other = o->GetComponent<SelectObject>();
            if (other && other->objectId == so->objectId) return true;
        }
    return false;
}

// A prop's count, its busy flag and whether its effect runs, by grant number (1..5).
int PropCount(const MatchGameController& g, int grant) {
    switch (grant) {
        case 1: return g.frozenItemNum;
        case 2: return g.jumpItemNum;
        case 3: return g.autoFlyInItemNum;
        case 4: return g.glowPropItemNum;
        case 5: return g.henshinItemNum;
        default: return 0;
    }
}
bool PropBusy(const MatchGameController& g, int grant) {
    return (grant == 1 && g.freezing) || (grant == 2 && g.jumping) || (grant == 4 && g.glowing) ||
           (grant == 5 && g.henshining);
}
bool PropRunning(const MatchGameController& g, int grant) {
    return PropBusy(g, grant) || (grant == 3 && g.autoFlyIning);
}

// Ordinary pairs in the real stage before the bot uses each prop (freeze ... henshin).
constexpr int kPropAfterPairs[MatchBot::kProps] = {1, 3, 5, 7, 9};
// Ordinary objects the bot leaves on the table while a gift is still to come ...
constexpr size_t kKeepOnTable = 10;
// ... at most for so many seconds of play, and while so many seconds are left on the clock.
constexpr int kHoldBackAtMost = 150;
constexpr int kHoldBackUntilLeft = 20;
// Frames a popup is left to open before its button is pressed, frames between two presses
// when no video came, and the presses of one prop button before the bot gives it up.
constexpr int kPopupSettle = 25;
constexpr int kPopupRetry = 250;
// Frames without a pair before the bot gives up a match without a clock (60 s).
constexpr int kGiveUpAfterFrames = 60 * 50;
constexpr int kPropPressLimit = 8;
// Sweeps over one frost overlay before the bot leaves it be (a picture it cannot erase).
constexpr int kRubSweeps = 3;


void Touch(engine::TouchPhase phase, engine::Vector2 at) {
    engine::Input::QueueMousePosition(at);
    engine::Input::QueueTouch(0, phase, at);
}

// The frost overlay while it is up and still erasable.
Wipe* ShownFrost() {
    UIMatchGame* hud = UIMatchGame::Instance();
    engine::SceneObject* overlay = hud && !hud->IsClose() ? hud->frostFlakes.get() : nullptr;
    if (!overlay || !overlay->activeInHierarchy()) return nullptr;
    Wipe* wipe = overlay->GetComponent<Wipe>();
    return wipe && wipe->MyTex && !wipe->isEndEraser ? wipe : nullptr;
}

// A widget's rectangle on the screen, through its canvas's camera.
std::optional<engine::Rect> ScreenRectOf(engine::Component* widget) {
    auto* rect = dynamic_cast<engine::RectTransform*>(widget->transform());
    if (!rect) return std::nullopt;
    auto* canvas = widget->sceneObject()->GetComponentInParent<engine::Canvas>();
    engine::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    engine::Camera* camera =
        root && root->renderMode() != engine::RenderMode::ScreenSpaceOverlay ? root->worldCamera() : nullptr;
    const auto corners = rect->GetWorldCorners();
    const engine::Vector2 a = engine::RectTransformUtility::WorldToScreenPoint(camera, corners[0]);
    const engine::Vector2 b = engine::RectTransformUtility::WorldToScreenPoint(camera, corners[2]);
    return engine::Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

}  // namespace

std::optional<engine::Vector2> ScreenPointOfWidget(engine::Component* widget) {
    if (!widget || !widget->sceneObject()->activeInHierarchy()) return std::nullopt;
    auto* rect = dynamic_cast<engine::RectTransform*>(widget->transform());
    if (!rect) return std::nullopt;
    const auto corners = rect->GetWorldCorners();
    const engine::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
    auto* canvas = widget->sceneObject()->GetComponentInParent<engine::Canvas>();
    engine::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    engine::Camera* camera =
        root && root->renderMode() != engine::RenderMode::ScreenSpaceOverlay ? root->worldCamera() : nullptr;
    return engine::RectTransformUtility::WorldToScreenPoint(camera, centre);
}

std::optional<engine::Vector2> UncoveredPointOf(engine::Component* button) {
    auto at = button ? ScreenPointOfWidget(button) : std::nullopt;
    if (!at) return std::nullopt;
    const auto hits = engine::EventSystem::RaycastAll(*at);
    if (hits.empty() || !hits.front().gameObject) return std::nullopt;
    for (engine::Transform* t = hits.front().gameObject->transform(); t; t = t->parent())
        if (t == button->transform()) return at;
    return std::nullopt;
}

std::optional<GameType> MatchBot::ParseMode(const std::string& name) {
    for (const Named& m : kModes)
        if (name == m.name) return m.mode;
    return std::nullopt;
}

std::string MatchBot::ModeNames() {
    std::string names;
    for (const Named& m : kModes) names += (names.empty() ? "" : ", ") + std::string(m.name);
    return names;
}

const char* MatchBot::ModeName(GameType mode) {
    for (const Named& m : kModes)
        if (mode == m.mode) return m.name;
    return "None";
}

const char* MatchBot::PropName(int grant) {
    static const char* kNames[kProps] = {"freeze", "jump", "autoFlyIn", "glow", "henshin"};
    return grant >= 1 && grant <= kProps ? kNames[grant - 1] : "none";
}

const char* MatchBot::GiftName(int gift) {
    static const char* kNames[kGifts] = {"littleFlash", "bigFlash", "firecracker", "tornado", "alarmClock"};
    return gift >= 0 && gift < kGifts ? kNames[gift] : "none";
}

// With slot 1 empty: an object whose partner a finger can also reach (with props on, a gift
// pair first while the table is full enough for what it strikes; else any reachable one)
// goes to the door. With slot 1 filled: its partner goes to the door when reachable;
// otherwise a reachable object is moved aside (`toDoor` false) to dig. While a gift is still
// to come, the last ordinary pairs stay on the table.
std::optional<MatchBot::PairSpot> MatchBot::FindPair() {
    MatchGameController* game = MatchGameController::Instance();
    if (!game || !game->doorPos || game->haveobj2 || !engine::Camera::main()) return std::nullopt;
    const std::vector<SelectObject*> reachable = Reachable(*game, false);
    const engine::Vector2 door = ScreenOf(game->doorPos->position());
    // With one model in the door: its partner, twice.
    if (SelectObject* first = game->selectedObj.get()) {
        for (SelectObject* so : reachable)
            if (so != first && so->objectId == first->objectId) {
                const engine::Vector2 at = ScreenOf(so->transform()->position());
                return PairSpot{at, at, door};
            }
        return std::nullopt;
    }
    for (SelectObject* a : reachable)
        for (SelectObject* b : reachable)
            if (a != b && a->objectId == b->objectId)
                return PairSpot{ScreenOf(a->transform()->position()), ScreenOf(b->transform()->position()), door};
    return std::nullopt;
}

SelectObject* MatchBot::NextObject(MatchGameController& game, bool& toDoor) {
    const std::vector<SelectObject*> reachable = Reachable(game, useProps_);
    toDoor = true;
    if (SelectObject* first = game.selectedObj.get()) {
        for (SelectObject* so : reachable)
            if (so->objectId == first->objectId) return so;
        toDoor = false;
        // An object left without a partner (a flash struck two neighbours of different
        // models) is taken out of the door again, so the door serves the others.
        if (useProps_ && !HasPartner(game, first) && Touchable(first)) return first;
        if (reachable.empty()) return nullptr;
        // The partner lies under other objects: the top one of the pile is moved aside first.
        for (auto& o : game.activeObjectsList) {
            auto* partner = o && o->activeInHierarchy() ? o->GetComponent<SelectObject>() : nullptr;
            if (!partner || partner == first || partner->objectId != first->objectId) continue;
            SelectObject* cover = Cover(partner);
            for (int depth = 0; cover && depth < kPileDepth; ++depth, cover = Cover(cover))
                if (std::find(reachable.begin(), reachable.end(), cover) != reachable.end()) return cover;
        }
        return useProps_ ? reachable[static_cast<size_t>(digs_) % reachable.size()] : reachable[reachable.size() / 2];
    }
    // Not longer than the mode's drops can take (not every mode drops every gift).
    const bool holdBack = useProps_ && !AllGiftsDone() && game.lman && game.lman->levelNumber == 1 &&
                          game.activeObjectsList.size() <= kKeepOnTable && !game.baoZhuInForce &&
                          game.currentTime > kHoldBackUntilLeft && game.gameDurationTime < kHoldBackAtMost;
    SelectObject* ordinary = nullptr;
    for (SelectObject* a : reachable)
        for (SelectObject* b : reachable) {
            if (a == b || a->objectId != b->objectId) continue;
            if (IsGift(game, a)) {
                // The flashes and the tornado strike pairs of their own: not on a table too
                // small for them (that would end the stage before the other gifts come).
                const bool strikes = a->liBaoType == 4 || a->liBaoType == 1 || a->objectId == 13201;
                if (!strikes || game.activeObjectsList.size() > kKeepOnTable) return a;
            } else if (!ordinary) {
                ordinary = a;
            }
        }
    if (holdBack) return nullptr;
    if (ordinary) return ordinary;
    for (SelectObject* so : reachable)
        if (!IsGift(game, so) && (!useProps_ || HasPartner(game, so))) return so;
    return nullptr;
}

bool MatchBot::AllGiftsDone() const {
    for (bool done : giftsUsed_)
        if (!done) return false;
    return true;
}

// What the props and gifts did since the last frame: a prop whose effect runs was used; a
// gift whose effect holds the match (or the firecracker mode that started) was triggered.
void MatchBot::Observe(MatchGameController& game) {
    for (int grant = 1; grant <= kProps; ++grant)
        if (PropRunning(game, grant)) propsUsed_[static_cast<size_t>(grant - 1)] = true;
    if (game.stopHolds.Count("alarm") > 0) giftsUsed_[AlarmClock] = true;
    if (game.stopHolds.Count("tornado") > 0) giftsUsed_[Tornado] = true;
    if (game.baoZhuTriggered) giftsUsed_[Firecracker] = true;
    // A flash that starts while the big flash's video was just watched is the big flash.
    const bool flash = game.stopHolds.Count("flash") > 0;
    if (flash && !flashHeld_) {
        giftsUsed_[offeredGift_ == 4 ? BigFlash : LittleFlash] = true;
        if (offeredGift_ == 4) offeredGift_ = 0;
    }
    flashHeld_ = flash;
}

void MatchBot::Click(engine::Vector2 at) {
    engine::Input::QueueMousePosition(at);
    engine::Input::QueueMouseButton(0, true);
    toX_ = at.x;
    toY_ = at.y;
    phase_ = Phase::Click;
    wait_ = 1;
}

// Something over the button takes the touch first (the network wait's overlay, another
// screen): a player waits for it to go, and so does the bot.
bool MatchBot::Covered(engine::Button* button) {
    auto at = button ? ScreenPointOfWidget(button) : std::nullopt;
    if (!at) return false;
    const std::vector<engine::RaycastResult> hits = engine::EventSystem::RaycastAll(*at);
    if (hits.empty() || !hits.front().gameObject) return false;
    for (engine::Transform* t = hits.front().gameObject->transform(); t; t = t->parent())
        if (t == button->transform()) return false;
    return true;
}

bool MatchBot::ClickButton(engine::Button* button) {
    if (!button || !button->IsInteractable()) return false;
    auto at = ScreenPointOfWidget(button);
    if (!at) return false;
    Click(*at);
    return true;
}

// The popups over the match: the video button of the gift and get-prop popups, the light
// hole of a forced guide. True while one is open (the bot plays nothing else then).
bool MatchBot::Popups() {
    engine::Button* video = nullptr;
    bool open = false;
    if (UIMatchGift* gift = UIMatchGift::Instance(); gift && !gift->IsClose()) {
        open = true;
        video = gift->advBtn.get();
        if (popupFrames_ == 0) offeredGift_ = gift->liBaoType;
    } else if (UIMatchGetProp* getProp = UIMatchGetProp::Instance(); getProp && !getProp->IsClose()) {
        open = true;
        video = getProp->AdvBtn.get();
    } else if (UIMatchGuide* guide = UIMatchGuide::Instance(); guide && !guide->IsClose()) {
        open = true;
        video = guide->ngLightBtn.get();
    }
    if (!open) {
        popupFrames_ = 0;
        popupPresses_ = 0;
        return false;
    }
    ++popupFrames_;
    // Pressed once it has settled; pressed again when a video did not come (at most 4 times).
    const bool due = popupFrames_ == kPopupSettle || (popupFrames_ > kPopupSettle && popupPresses_ < 4 &&
                                                      (popupFrames_ - kPopupSettle) % kPopupRetry == 0);
    if (due && Covered(video)) {
        --popupFrames_;  // still due on the next frame
        return true;
    }
    if (due && ClickButton(video)) ++popupPresses_;
    return true;
}

// The revive offer of the first time-out: the bot declines it as a player without a video
// would, once it has settled (again when a press did not take).
bool MatchBot::Revive() {
    UIMatchResurrection* revive = UIMatchResurrection::Instance();
    if (!revive || revive->IsClose()) {
        reviveFrames_ = 0;
        return false;
    }
    ++reviveFrames_;
    const bool due = reviveFrames_ == kPopupSettle ||
                     (reviveFrames_ > kPopupSettle && (reviveFrames_ - kPopupSettle) % kPopupRetry == 0);
    engine::Button* cancel = revive->CancelBtn.get();
    if (due && Covered(cancel)) {
        --reviveFrames_;
        return true;
    }
    if (due && ClickButton(cancel)) reviveRefused_ = true;
    return true;
}

// A match without a clock (unlimited time) that has made no progress for a long while: the
// bot gives up as a player would, through the pause popup and its confirmation.
bool MatchBot::GiveUp(MatchGameController& game) {
    if (MatchGameController::gameType != GameType::UnlimitedTime) return false;
    if (!givingUp_) {
        const int progress = static_cast<int>(game.unlimitedTimeTotalScore * 10) + game.levelScore;
        if (progress != lastProgress_) {
            lastProgress_ = progress;
            lastProgressFrame_ = frames_;
            return false;
        }
        if (frames_ - lastProgressFrame_ < kGiveUpAfterFrames) return false;
        givingUp_ = true;
    }
    if (++giveUpFrames_ % kPopupSettle != 0) return true;
    auto open = [](auto* screen) { return screen && !screen->IsClose(); };
    if (UIMatchResurrectionTip* tip = UIMatchResurrectionTip::Instance(); open(tip)) {
        if (!Covered(tip->GiveUpBtn.get()) && ClickButton(tip->GiveUpBtn.get())) gaveUp_ = true;
    } else if (UIMatchPause* pause = UIMatchPause::Instance(); open(pause)) {
        if (!Covered(pause->GiveUpBtn.get())) ClickButton(pause->GiveUpBtn.get());
    } else if (UIMatchGame* hud = UIMatchGame::Instance(); open(hud) && !Covered(hud->stopBtn.get())) {
        ClickButton(hud->stopBtn.get());
    }
    return true;
}

// The next prop of the real stage, pressed on its HUD button: an empty prop opens the
// get-prop popup (its grant then fills the count), a filled one is used.
bool MatchBot::NextProp(MatchGameController& game) {
    UIMatchGame* hud = UIMatchGame::Instance();
    if (!hud || hud->IsClose() || !game.lman || game.lman->levelNumber != 1 || game.inZhuanChang ||
        game.baoZhuInForce)
        return false;
    for (int pass = 0; pass < 2; ++pass)
        for (int grant = 1; grant <= kProps; ++grant) {
            const size_t i = static_cast<size_t>(grant - 1);
            if (pass == 0) {
                if (propsUsed_[i] || propPresses_[i] >= kPropPressLimit) continue;
                if (game.levelScore < kPropAfterPairs[i]) return false;
            } else if (PropCount(game, grant) <= 0 || propPresses_[i] >= 2 * kPropPressLimit) {
                continue;  // once each prop has been tried, what combos grant is spent too
            }
            if (PropBusy(game, grant)) return false;
            // A grant on its way to the button: its count grows when the tip has risen.
            if (game.getProp && game.getPropType == grant && PropCount(game, grant) <= 0) return false;
            engine::Button* button = hud->PropButton(grant).get();
            if (button && button->sceneObject()->activeInHierarchy() && Covered(button)) return false;
            if (button && !button->sceneObject()->activeInHierarchy()) {
                // The mode's HUD hides this prop's button (henshin outside unlimited time,
                // freeze in it): its use flow runs as that button's click would run it.
                MatchServices::Instance().hud->ClickPropButton(grant);
                wait_ = 10;
            } else if (!ClickButton(button)) {
                propPresses_[i] = 2 * kPropPressLimit;  // locked: no count and no video grant left
                continue;
            }
            ++propPresses_[i];
            return true;
        }
    return false;
}

// The stroke over a frost overlay: pressed at its centre (when the overlay takes the touch
// there), then row by row across it, the rows a brush and a half apart, until it closes.
bool MatchBot::StartRub() {
    Wipe* frost = ShownFrost();
    if (!frost) {
        rubSweeps_ = 0;
        return false;
    }
    if (rubSweeps_ >= kRubSweeps) return false;
    const std::optional<engine::Rect> area = ScreenRectOf(frost);
    auto* rect = engine::RectTransform::Of(frost->transform());
    if (!area || !rect || rect->rect().width <= 0 || area->width <= 0) return false;
    const engine::Vector2 centre{area->x + area->width / 2, area->y + area->height / 2};
    const auto hits = engine::EventSystem::RaycastAll(centre);
    if (hits.empty() || hits.front().gameObject.get() != frost->sceneObject()) return false;
    const float brush = std::max(2.0f, static_cast<float>(frost->brushSize) * area->width / rect->rect().width);
    const float step = brush, rowGap = brush * 1.5f;
    const float left = area->x + brush / 2, right = area->x + area->width - brush / 2;
    rubPath_.clear();
    bool forward = true;
    for (float y = area->y + brush / 2; y <= area->y + area->height - brush / 4; y += rowGap, forward = !forward)
        for (float x = left; x <= right + step / 2; x += step)
            rubPath_.push_back({forward ? std::min(x, right) : right - std::min(x - left, right - left), y});
    rubAt_ = 0;
    ++rubSweeps_;
    fromX_ = centre.x;
    fromY_ = centre.y;
    Touch(engine::TouchPhase::Began, centre);
    engine::Input::QueueMouseButton(0, true);
    phase_ = Phase::Rub;
    wait_ = 1;
    return true;
}

void MatchBot::Rub() {
    if (!ShownFrost() || rubAt_ >= rubPath_.size()) {
        LetGo();
        wait_ = 2;
        return;
    }
    const engine::Vector2 at = rubPath_[rubAt_++];
    fromX_ = at.x;
    fromY_ = at.y;
    Touch(engine::TouchPhase::Moved, at);
}

bool MatchBot::Tap(engine::Button* button) {
    if (phase_ != Phase::Pick || wait_ > 0 || Covered(button)) return false;
    return ClickButton(button);
}

void MatchBot::LetGo() {
    if (phase_ == Phase::Pick) return;
    Touch(engine::TouchPhase::Ended, {fromX_, fromY_});
    engine::Input::QueueMouseButton(0, false);
    phase_ = Phase::Pick;
}

bool MatchBot::Step() {
    MatchGameController* game = MatchGameController::Instance();
    // What the match came to is kept: leaving it for the menu ends the controller.
    if (game) last_ = Snapshot();
    if (!game || game->outcome() != 0) return false;
    ++frames_;
    if (useProps_) Observe(*game);
    if (wait_ > 0) {
        --wait_;
        return true;
    }
    switch (phase_) {
        case Phase::Pick: {
            if (gaveUp_) return false;
            if (Revive()) return true;
            if (GiveUp(*game)) return true;
            if (useProps_ && Popups()) return true;
            if (StartRub()) return true;
            if (game->haveobj2 || game->kaishibianxiao || game->isStop || !engine::Camera::main()) {
                wait_ = 5;
                return true;
            }
            if (useProps_ && NextProp(*game)) return true;
            bool toDoor = true;
            SelectObject* next = NextObject(*game, toDoor);
            if (!next) {
                wait_ = 10;
                return true;
            }
            const engine::Vector2 from = ScreenOf(next->transform()->position());
            fromX_ = from.x;
            fromY_ = from.y;
            // Moved aside: to the far side of the table, alternating left and right.
            aside_ = !toDoor;
            if (aside_) {
                const engine::Vector3 door = game->doorPos ? game->doorPos->position() : engine::Vector3{};
                const engine::Vector3 spot = door + engine::Vector3{(digs_++ % 2 == 0) ? -5.0f : 5.0f, 0, 14};
                const engine::Vector2 at = ScreenOf(spot);
                toX_ = at.x;
                toY_ = at.y;
            }
            Touch(engine::TouchPhase::Began, from);
            engine::Input::QueueMouseButton(0, true);
            phase_ = Phase::Press;
            wait_ = 2;
            step_ = 0;
            return true;
        }
        case Phase::Press:
            phase_ = Phase::Drag;
            return true;
        case Phase::Drag: {
            if (!game->doorPos) {
                phase_ = Phase::Release;
                return true;
            }
            const engine::Vector2 from{fromX_, fromY_};
            const engine::Vector2 to = aside_ ? engine::Vector2{toX_, toY_} : ScreenOf(game->doorPos->position());
            ++step_;
            Touch(engine::TouchPhase::Moved, from + (to - from) * (static_cast<float>(step_) / kDragSteps));
            wait_ = 1;
            if (step_ >= kDragSteps) {
                phase_ = Phase::Hold;
                wait_ = 10;
            }
            return true;
        }
        case Phase::Hold:
            phase_ = Phase::Release;
            return true;
        case Phase::Release: {
            const engine::Vector2 to = aside_             ? engine::Vector2{toX_, toY_}
                                       : game->doorPos ? ScreenOf(game->doorPos->position())
                                                       : engine::Vector2{fromX_, fromY_};
            Touch(engine::TouchPhase::Ended, to);
            engine::Input::QueueMouseButton(0, false);
            phase_ = Phase::Pick;
            wait_ = 2;
            return true;
        }
        case Phase::Rub:
            Rub();
            return true;
        case Phase::Click:
            // A button press lets go where it pressed; the screen answers on the release.
            engine::Input::QueueMousePosition({toX_, toY_});
            engine::Input::QueueMouseButton(0, false);
            phase_ = Phase::Pick;
            wait_ = 10;
            return true;
    }
    return true;
}

std::optional<engine::Vector2> MatchBot::ScreenPointOf(engine::Component* widget) { return ScreenPointOfWidget(widget); }

MatchBot::Report MatchBot::Result() const {
    if (!MatchGameController::Instance() && last_) return *last_;
    return Snapshot();
}

MatchBot::Report MatchBot::Snapshot() const {
    Report r;
    r.frames = frames_;
    r.usedProps = useProps_;
    r.propsUsed = propsUsed_;
    r.giftsUsed = giftsUsed_;
    MatchGameController* game = MatchGameController::Instance();
    if (!game) return r;
    r.outcome = game->outcome() == 1   ? "victory"
                : game->outcome() == 2 ? "failure"
                : gaveUp_              ? "gave up"
                                       : "undecided";
    r.score = MatchGameController::gameType == GameType::UnlimitedTime
                  ? static_cast<int>(game->unlimitedTimeTotalScore * 10)
                  : game->levelScore;
    r.combos = game->player1lianjiMax;
    r.useTimeMs = game->UseTimeMs();
    r.reviveOffered = game->resurrectionUsed;
    r.reviveRefused = reviveRefused_;
    return r;
}

MatchBot::Report MatchBot::Play(int maxFrames) {
    for (int i = 0; i < maxFrames && Step(); ++i) engine::Application::RunFrames(1);
    return Result();
}

std::string MatchBot::Format(GameType mode, unsigned seed, const Report& r) {
    std::string line = engine::Format("match {0} seed {1}: {2} score {3} combos {4} useTimeMs {5} frames {6}{7}",
                                      ModeName(mode), seed, r.outcome, r.score, r.combos, r.useTimeMs, r.frames,
                                      r.reviveRefused   ? " (revive offered, refused)"
                                      : r.reviveOffered ? " (revive offered)"
                                                        : "");
    if (!r.usedProps) return line;
    auto list = [](auto&& used, auto&& name, int count, int first) {
        std::string s;
        for (int i = 0; i < count; ++i)
            if (used[static_cast<size_t>(i)]) s += (s.empty() ? "" : ",") + std::string(name(i + first));
        return s.empty() ? std::string("none") : s;
    };
    line += " props " + list(r.propsUsed, PropName, kProps, 1);
    line += " gifts " + list(r.giftsUsed, GiftName, kGifts, 0);
    return line;
}

}  // namespace app
