/*
 * Works out how a prop button looks and runs the two guides that teach the player. The first-match
 * guide is a routine that repeats a finger pass from an object to the door until the player has
 * caught on. The forced guide is a chain of callbacks: the prop is granted, the match is held, the
 * overlay opens over the prop's button, and pressing it uses the prop and releases the match.
 */
#include "match/PropGuides.h"

#include "core/RoutineRunner.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/MatchPopups.h"
#include "match/MatchServices.h"
#include "match/SelectObject.h"
#include "ui/UIManager.h"

PropButtonView PropButtonFor(int count, int videoCount, int videoLimit) {
    PropButtonView v;
    if (count <= 0) {
        // With no props left, 2 videos watched of 3 still show the plus, while 3 of 3 lock the
        // button in grey.
        if (videoCount >= videoLimit) {
            v.grey = true;
            v.interactable = false;
            return v;
        }
        v.plusShown = true;
        return v;
    }
    v.countShown = true;
    v.countText = std::to_string(count);
    return v;
}

// Writes world only when it returns true; the caller falls back to the zero point otherwise.
bool NoviceGuideStart(const MatchGameController& g, engine::Vector3& world) {
    SelectObject* waiting = g.selectedObj.get();
    if (!waiting) {
        engine::Transform* parent = g.objectsParent.get();
        engine::Transform* second = parent && parent->childCount() > 1 ? parent->GetChild(1) : nullptr;
        if (!second) return false;
        world = second->position();
        return true;
    }
    bool found = false;
    for (const auto& o : g.activeObjectsList) {
        auto* so = o ? o->GetComponent<SelectObject>() : nullptr;
        // The search doesn't stop at the first partner, so with several the last one in the list
        // is used.
        if (!so || so == waiting || so->objectId != waiting->objectId) continue;
        world = o->transform()->position();
        found = true;
    }
    return found;
}

engine::Routine NoviceGuide() {
    for (;;) {
        MatchGameController* g = MatchGameController::Instance();
        MatchHud& hud = MatchGameController::Hud();
        if (!g || !hud.IsOpen() || !g->doorPos) co_return;
        engine::Vector3 world;
        const engine::Vector3 start =
            NoviceGuideStart(*g, world) ? hud.WorldPointToUILocalPoint(world) : engine::Vector3::zero();
        hud.GuideFingerPass(start, hud.WorldPointToUILocalPoint(g->doorPos->position()));
        // One pass: 0.5 s grow, 1.5 s to the door, 0.5 s shrink.
        co_await engine::WaitForSeconds{2.5f};
        // The controller may have gone during the wait, so the pointer from before it must not be
        // used again.
        g = MatchGameController::Instance();
        if (!g || !MatchGameController::Hud().IsOpen()) co_return;
        // Tested only between passes, so a pass that has begun is played to its end.
        if (MatchGameController::Hud().SeenTouch() && g->levelScore > 1) {
            engine::Log::Info("完成新手指引");
            co_return;
        }
    }
}

void UsePropGuide(int propType) {
    // These numbers count from 1, so each is one above the matching PropType value: freeze is 1
    // here and 0 there.
    if (propType < 1 || propType > 4) return;
    MatchGameController* g = MatchGameController::Instance();
    if (!g) return;
    if (UIManager* ui = UIManager::Instance()) ui->CloseUI(EUIType::UIMatchGM);
    g->GetTargetProp(propType, [propType] {
        MatchGameController* c = MatchGameController::Instance();
        UIManager* ui = UIManager::Instance();
        if (!c || !ui) return;
        // The hold goes by the name "guide", and the press callback below must release it under
        // the same name.
        c->HoldMatch("guide");
        ui->OpenUIAsync<UIMatchGuide>([propType](UIMatchGuide* guide) {
            if (!guide) return;
            // The offer is closed only once the guide has been opened.
            if (auto* offer = UIMatchGetProp::Instance()) offer->Close();
            guide->isAutoDelayClose = true;
            MatchHud& hud = MatchGameController::Hud();
            const engine::Vector3 at = hud.PropButtonPosition(propType);
            guide->UseLightMash(
                at, hud.PropButtonSize(propType), true,
                [propType] {
                    // The prop is used while the match is still held; the release comes last,
                    // after the guide is recorded as done.
                    MatchGameController::Hud().ClickPropButton(propType);
                    MatchServices::Instance().savePlayerData("strongGuidance", "1");
                    if (auto* m = MatchGameController::Instance()) m->ReleaseMatch("guide");
                },
                [at] {
                    if (auto* open = UIMatchGuide::Instance())
                        open->UseGuideHand(UIMatchGuide::TipsPosType::FromUI, at, engine::Vector3::zero(), true);
                },
                engine::Vector3::zero());
        });
    });
}
