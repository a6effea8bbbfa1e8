#pragma once
// The segments of the trophy score and the segment reward track: a vertical track of score
// marks with reward rows at the scores of the segment reward table, and a marker that walks
// from where it last stood to the trophy score, claiming each reached segment's rewards on
// its way. The claim flags live in the server's key-value store ("segmentReward_" + score).
// Beside it the segment-up popup a claimed segment row opens.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/OrderedMap.h"
#include "engine/Ref.h"
#include "engine/tween/Tween.h"
#include "player/PlayerSystem.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class Material;
class RectTransform;
class Text;
}  // namespace engine

// The segment rule every screen showing a segment uses, over the rank table's rows 1001 on.
namespace PvpSegment {
// The thresholds of the first `shown` segments (all rank rows when negative), in order.
std::vector<int> Thresholds(int shown = -1);
// The segment of `score`: the highest k with thresholds[k - 1] <= score, 0 below the first.
int SegmentOf(int score, const std::vector<int>& thresholds);
// The fill of step i (between segment i + 1 and i + 2) for `score`, 0..1: complete for
// every step in the top segment, empty below the first.
float StepFill(int score, int step, const std::vector<int>& thresholds);
// The claim key of a reward row, and its value with every item in `state` (1 claimed, 0 not).
std::string ClaimKey(int classScore);
std::string FlagsValue(const SegmentRewardTotalData& row, int state);
}  // namespace PvpSegment

// One reward row of the track.
class PVPSegmentRewardObj : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> Root, content, gou, canGetBg;
    engine::Ref<engine::Button> GetBtn;
    engine::Ref<engine::Text> jiangbeiText;

    int rewardID = -1;
    int class_scoreID = -1;
    int targetScore = 0;
    std::string segmentName;
    // The items this row has granted, for the segment-up popup.
    engine::OrderedMap<int, int> showBigRewardDic;
    // The reward tiles, one per item of the row's data.
    std::vector<engine::Ref<engine::SceneObject>> tiles;

    // The row's data: entry `index` of the track's list.
    void SetData(std::shared_ptr<std::vector<SegmentRewardTotalData>> list, int index, int target);
    SegmentRewardTotalData* rewardList() const;
    void OnCheckGetBtnClick();
    void OnGetReward(bool isCheck);
    void SetGray();

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::shared_ptr<std::vector<SegmentRewardTotalData>> list_;
    int index_ = -1;
};

class UIMatchPVPSegmentReward : public SingletonUI<UIMatchPVPSegmentReward> {
public:
    static constexpr float kUnitsPerPoint = 1.5f;
    static constexpr float kMaxUnits = 7500;
    // Room kept in the scrolling content below the last mark, for the row drawn beside it.
    static constexpr float kContentTail = 130;

    UIMatchPVPSegmentReward();

    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Image> backLine, frontLine, maxFrontLine, gray;
    engine::Ref<engine::SceneObject> rewardObjMaxRoot, rewardObjMinRoot, rewardObj, levelScoreObj, middle;
    engine::Ref<engine::RectTransform> rewardContent, lineDown, rewardRoot, segmentMove;
    engine::Ref<engine::Text> moveCurScore;

    int curSegmentIntegral = 0;
    bool isAllowClickReward = false;
    float maxbackLineLength = 250;
    float moveSpeed = 350;
    float rewardContentMoveSpeed = 800;
    float jiaozhengY = 585;
    engine::Vector3 _rewardObjMaxPos{247, 0, 0};
    engine::Vector3 _rewardObjMinPos{151, 0, 0};
    engine::Vector3 _rewardObjNormalScale{1, 1, 1};
    std::shared_ptr<std::vector<SegmentRewardTotalData>> segmentRewardDataList =
        std::make_shared<std::vector<SegmentRewardTotalData>>();
    std::vector<engine::Ref<PVPSegmentRewardObj>> pvpSegmentRewardObjList;
    std::vector<std::string> serverRewardKeys;
    PlayerSystem::StringMap cacheSegmentKeys;
    engine::tween::TweenPtr segmentMoveTween;
    std::shared_ptr<engine::Material> grayMaterial;

    // The marker's duration for a walk from `from` to `to` units.
    static float MoveDuration(float fromUnits, float toUnits);

    void CheckCurSegmentInteral();
    void segmentIconMove(int targetSegment, bool reset, bool isCheck, std::function<void()> callBack);
    int GetNextSegment() const;
    void GetServerData(std::function<void()> callBack);
    void ModifyRewardCanGetBG();
    void SetSegmentFill(int score);
    void SetMaxSegmentFill(int score);
    void CheckContentPos(std::function<void()> callBack);
    void CheckSeasonSegmentData(std::function<void()> callBack);
    // The row standing at `classScore`, or none.
    PVPSegmentRewardObj* RowAt(int classScore) const;

    void DoStart() override;
    void OnEventListen() override;
    void DoClose() override;

private:
    void GetRewardData(int rowId, PVPSegmentRewardObj* obj);
    void LayOut();
    float TrackHeight() const { return maxbackLineLength > 0 ? maxbackLineLength : 1; }
};

// The segment-up popup: the segment's icon and up to two of its gifts, flown out on confirm.
class UIMatchAscendingSegment : public SingletonUI<UIMatchAscendingSegment> {
public:
    UIMatchAscendingSegment();

    engine::Ref<engine::Button> confirmBtn;
    engine::Ref<engine::Image> gift1Icon, gift2Icon, SegmentIcon;
    engine::Ref<engine::Text> gift1Num, gift2Num;
    int gift1ID = 0, _gift1Num = 0, gift2ID = 0, _gift2Num = 0;

    void ShowInfo(int reward_id, const engine::OrderedMap<int, int>& itemDic);
    void OnConfirm();

    void DoStart() override;
    void OnEventListen() override;
};
