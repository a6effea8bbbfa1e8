#pragma once
// The store of collected produce on its way to the player's money: it pools the small
// images that fly to the money badge, counts every image it hands out as one collected
// item of its kind, and keeps the income the counted items are worth until it is banked.
// One per scene, inside a UI canvas (its images are its children).
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/SingletonComponent.h"
#include "engine/Ref.h"
#include "farm/FarmData.h"

namespace engine {
class Image;
}

class ImgObjManager : public SingletonSceneComponent<ImgObjManager> {
public:
    using CollectionType = Const::CollectionType;

    engine::Ref<engine::Image> imgPrefab;
    int incomeMoney = 0;

    engine::Image* GetItem(CollectionType kind);
    void PushItem(CollectionType kind, engine::Image* image);
    int GetActiveItemCount() const;
    // Kinds in the order they were first counted.
    const std::vector<std::pair<CollectionType, int>>& GetCollectionsNum() const { return _collectionNum; }
    void ResetColletionNum();
    void FlushCurrentIncome();
    int GetCurrentIncome() const { return incomeMoney; }
    void ResetIncome() { incomeMoney = 0; }
    int GetAndResetIncome();
    // The price of a kind; none for a kind without one.
    const std::map<CollectionType, int>& CollectionCosts() const { return _collectionCost; }

    ImgObjManager();
    void VisitFields(engine::FieldVisitor& v) override;

private:
    using ImageSet = std::set<engine::Image*>;
    engine::Image* MakeImage();

    std::map<CollectionType, ImageSet> _activeImg;
    std::map<CollectionType, ImageSet> _inactiveImg;
    std::vector<std::pair<CollectionType, int>> _collectionNum;
    std::map<CollectionType, int> _collectionCost;
    // Images by the object handle, so a destroyed one is never handed out again.
    std::map<engine::Image*, engine::Ref<engine::Image>> live_;
};
