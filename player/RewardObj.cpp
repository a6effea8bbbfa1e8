/*
 * Fills one reward widget from a table item, a count and a text. SetReward starts the icon load,
 * which reports back through a callback, and then lays out the texts by count and text type. For
 * text type 2 it switches to the framed layout through SetOtherData2 and ShowInfoText2Parent. The
 * widget parts are references that may be unset, so each is tested before use.
 */
#include "player/RewardObj.h"

#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"

ENGINE_REGISTER_COMPONENT(RewardObj);

namespace {

void SetSize(engine::Component* c, engine::Vector2 size) {
    if (auto* rt = c ? engine::RectTransform::Of(c->transform()) : nullptr) rt->SetSizeDelta(size);
}

}  // namespace

void RewardObj::VisitFields(engine::FieldVisitor& v) {
    v.Field("icon", icon);
    v.Field("numText", numText);
    v.Field("infoText", infoText);
    v.Field("infoText2", infoText2);
    v.Field("kuang", kuang);
    v.Field("newSize", newSize);
    v.Field("midifyScale", midifyScale);
    v.Field("rewardID", rewardID);
}

void RewardObj::SetReward(const CSVItem& csv, int num, const std::string& info, int textType,
                          std::function<void(engine::Image*)> callBack) {
    // Item 10002 gets its own look: infoText is switched on and the icon takes newSize, 54 by 61
    // unless the field was changed.
    if (csv.itemId() == 10002) {
        if (auto* t = infoText.get()) t->sceneObject()->SetActive(true);
        if (auto* i = icon.get()) SetSize(i, newSize);
    }
    // Set before the load starts, because the load's callback reads it.
    rewardID = csv.itemId();
    if (auto* i = icon.get()) {
        engine::Ref<RewardObj> self(this);
        AyncSpriteLoader::LoadHide(i, AyncSpriteLoader::FromPath(csv.iconRouth(), ".png"),
                                   [self, callBack](engine::Image* image) {
                                       // The widget is looked up again through `self`, as it may
                                       // be gone when the icon arrives. For item 10002 the
                                       // caller's callback is not run.
                                       if (auto* me = self.get(); me && me->rewardID != 10002 && callBack)
                                           callBack(image);
                                   });
    }
    auto* count = numText.get();
    if (!count) return;
    // A count of 0 or 1 is not shown as a number; text type 2 shows `info` in its place, other
    // types show neither.
    if (num < 2) {
        if (textType == 2) {
            SetOtherData2();
            ShowInfoText2Parent();
            if (auto* t = infoText2.get()) {
                t->SetText("<size=30>" + info + "</size>");
                if (auto* rt = engine::RectTransform::Of(t->transform())) {
                    auto pos = rt->anchoredPosition();
                    // Keeps the horizontal position and sets the vertical one to 3.
                    rt->SetAnchoredPosition({pos.x, 3});
                }
            }
        }
        count->sceneObject()->SetActive(false);
        return;
    }
    // From 2 upwards, text type 2 writes the number into infoText2 and hides numText; `info` is
    // not used.
    if (textType == 2) {
        SetOtherData2();
        ShowInfoText2Parent();
        if (auto* t = infoText2.get()) t->SetText(std::to_string(num));
        count->sceneObject()->SetActive(false);
    } else {
        count->SetText(std::to_string(num));
    }
}

// Switches on the parent of infoText2, not the text object itself.
void RewardObj::ShowInfoText2Parent() {
    auto* t = infoText2.get();
    if (!t) return;
    if (auto* parent = t->sceneObject()->parent()) parent->SetActive(true);
}

void RewardObj::SetOtherData2() {
    if (auto* k = kuang.get()) {
        SetSize(k, {midifyScale, midifyScale});
        k->sceneObject()->SetActive(true);
    }
    // Runs after the resize for item 10002, so with text type 2 that icon also ends at 154 by 154.
    if (auto* i = icon.get()) SetSize(i, {154, 154});
    SetSize(this, {midifyScale, midifyScale});
    // The widget's own image is turned off, leaving `kuang` as the visible frame.
    if (auto* own = GetComponent<engine::Image>()) own->SetEnabled(false);
}
