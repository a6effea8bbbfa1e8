#pragma once
// The small widget that shows one reward: the item's icon and either its count or a text.
// Instantiated once per reward by the items-received popup (text type 2) and the rows of
// the segment reward track (text type 1).
#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class CSVItem;

class RewardObj : public engine::Behaviour {
public:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> numText;
    engine::Ref<engine::Text> infoText;
    engine::Ref<engine::Text> infoText2;
    engine::Ref<engine::Image> kuang;
    engine::Vector2 newSize{54, 61};
    float midifyScale = 201;
    int rewardID = 0;

    void SetReward(const CSVItem& csv, int num, const std::string& info, int textType,
                   std::function<void(engine::Image*)> callBack);
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void SetOtherData2();
    void ShowInfoText2Parent();
};
