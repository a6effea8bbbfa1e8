/*
 * Builds the reward track from the segment reward table, moves a marker along it to the player's
 * PVP score, and claims the rewards met on the way. Opening creates a mark and reward row per
 * table entry, then asks the server in turn for claim flags, last shown position and highest
 * position, and only then lays the track out. The marker stops at each open reward; its arrival
 * saves the claim, grants the items and opens a popup whose closing starts the next step. Rows and
 * screen share one reward list, matched by index with the row objects, so both must grow together.
 */
#include "pvp/UIMatchPVPSegmentReward.h"

#include <algorithm>
#include <cmath>

#include "core/AppManager.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "match/ItemFly.h"
#include "player/ItemManager.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "player/RewardObj.h"
#include "pvp/PvpScreenKit.h"
#include "screens/ScreenUtil.h"
#include "screens/UIMatchPopups.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetBinds.h"

ENGINE_REGISTER_COMPONENT(PVPSegmentRewardObj);

namespace {

using PvpScreenKit::Click;
using PvpScreenKit::Show;
namespace tw = engine::tween;

// Item that is shown among the rewards but kept out of the grant. It also does not make a row
// claimable by itself, and the segment-up popup does not fly it out as its second gift.
constexpr int kDisplayOnlyItem = 10002;

// Null when the component is null or its transform is not a RectTransform, so callers must test
// the result or hand it to a helper that accepts null.
engine::RectTransform* RectOf(engine::Component* c) {
    return c ? dynamic_cast<engine::RectTransform*>(c->transform()) : nullptr;
}
engine::RectTransform* RectOf(engine::SceneObject* o) {
    return o ? dynamic_cast<engine::RectTransform*>(o->transform()) : nullptr;
}
engine::Text* TextAt(engine::Transform* t) { return t ? t->sceneObject()->GetComponent<engine::Text>() : nullptr; }
engine::Image* ImageAt(engine::Transform* t) { return t ? t->sceneObject()->GetComponent<engine::Image>() : nullptr; }

// Changes only the vertical position and keeps x. A null rect is ignored, which lets callers pass
// widgets that were not bound.
void SetY(engine::RectTransform* rect, float y) {
    if (!rect) return;
    engine::Vector2 p = rect->anchoredPosition();
    rect->SetAnchoredPosition({p.x, y});
}

// Every image under `root` (the hidden ones too) gets the material, except those named `keep`.
void GreyImages(engine::SceneObject* root, const std::shared_ptr<engine::Material>& m, const std::string& keep = {}) {
    if (!root) return;
    for (engine::Image* image : root->GetComponentsInChildren<engine::Image>(true))
        if (keep.empty() || image->sceneObject()->name() != keep) image->SetMaterial(m);
}

// Stores where the marker last stood, not the player's real score in pvpScore. The gap between the
// two is what the marker walks the next time the track is laid out.
void SaveSegmentUIScore(int score) {
    PlayeData::Instance().segmentUIScore = score;
    PlayerSystem::Instance().Save(PlayerSystem::segmentUIScore_Name, std::to_string(score));
}

}  // namespace

// ---- the segment rule ----------------------------------------------------------------------

namespace PvpSegment {

// Reads the class scores of rank rows 1001, 1002 and so on. A negative count reads up to the first
// missing id, so a gap in the ids ends the list; a count of 3 stops after 1003, and 0 gives an
// empty list.
std::vector<int> Thresholds(int shown) {
    std::vector<int> out;
    for (int k = 1; shown < 0 || k <= shown; ++k) {
        auto row = CSVPvp_Rank::GetPvp_Rank(1000 + k);
        if (!row) break;
        out.push_back(row->class_score());
    }
    return out;
}

// Gives the 1-based number of the last threshold not above the score, or 0 below the first. With
// thresholds 0, 100, 250, a score of 175 gives segment 2. The thresholds are expected in rising
// order, since a later match replaces an earlier one.
int SegmentOf(int score, const std::vector<int>& thresholds) {
    int segment = 0;
    for (size_t k = 0; k < thresholds.size(); ++k)
        if (thresholds[k] <= score) segment = static_cast<int>(k) + 1;
    return segment;
}

// Fill from 0 to 1 of the bar between threshold `step` and the next one. With thresholds 0, 100,
// 250 and a score of 175, step 0 is passed and gives 1, while step 1 gives (175 - 100) / 150 =
// 0.5. The last threshold starts no bar, so step 2 gives 0 at every score.
float StepFill(int score, int step, const std::vector<int>& thresholds) {
    const int n = static_cast<int>(thresholds.size());
    if (step < 0 || step + 1 >= n) return 0;
    if (score >= thresholds[n - 1]) return 1;
    const int segment = SegmentOf(score, thresholds);
    if (segment == 0) return 0;
    if (step + 1 < segment) return 1;
    if (step + 1 > segment) return 0;
    const int span = thresholds[step + 1] - thresholds[step];
    // Neighbouring thresholds that are equal or falling count as a full bar, which keeps the
    // division below from meeting a zero span.
    if (span <= 0) return 1;
    return std::clamp(static_cast<float>(score - thresholds[step]) / static_cast<float>(span), 0.0f, 1.0f);
}

// Key under which a row's claim is stored, for example segmentReward_200 for class score 200.
// Reading and saving both build it here, so a changed prefix or class score no longer finds claims
// saved before.
std::string ClaimKey(int classScore) { return "segmentReward_" + std::to_string(classScore); }

// Writes one item-state pair per item, joined by a tilde with none at the end: items 5 and 7 with
// state 1 give 5-1~7-1. An empty row gives an empty string.
std::string FlagsValue(const SegmentRewardTotalData& row, int state) {
    std::string value;
    for (size_t i = 0; i < row.data.size(); ++i)
        value += engine::Format(i + 1 < row.data.size() ? "{0}-{1}~" : "{0}-{1}", row.data[i].itemID, state);
    return value;
}

}  // namespace PvpSegment

// ---- one reward row ------------------------------------------------------------------------

void PVPSegmentRewardObj::VisitFields(engine::FieldVisitor& v) {
    v.Field("Root", Root);
    v.Field("content", content);
    v.Field("gou", gou);
    v.Field("GetBtn", GetBtn);
    v.Field("canGetBg", canGetBg);
    v.Field("jiangbeiText", jiangbeiText);
}

void PVPSegmentRewardObj::Awake() {
    if (GetBtn) GetBtn->onClick.Add([this] { OnCheckGetBtnClick(); });
}

// The row keeps the shared list and an index instead of a pointer to its entry, because the list
// still grows while later rows are built and a push_back may move the entries.
void PVPSegmentRewardObj::SetData(std::shared_ptr<std::vector<SegmentRewardTotalData>> list, int index, int target) {
    list_ = std::move(list);
    index_ = index;
    targetScore = target;
}

// Looks the entry up anew on each call, and gives null before SetData or for an index outside the
// list. The pointer is for immediate use only, as it does not survive growth of the list.
SegmentRewardTotalData* PVPSegmentRewardObj::rewardList() const {
    if (!list_ || index_ < 0 || index_ >= static_cast<int>(list_->size())) return nullptr;
    return &(*list_)[static_cast<size_t>(index_)];
}

// A tap counts only while the screen is open and the marker is at rest; segmentIconMove clears
// isAllowClickReward at the start of a move and the arrival sets it again.
void PVPSegmentRewardObj::OnCheckGetBtnClick() {
    UIMatchPVPSegmentReward* screen = UIMatchPVPSegmentReward::Instance();
    if (!screen || screen->IsClose() || !screen->isAllowClickReward) return;
    Click();
    OnGetReward(true);
}

// The object named gou, the tick, keeps its own material so that it stands out on the greyed row.
void PVPSegmentRewardObj::SetGray() {
    UIMatchPVPSegmentReward* screen = UIMatchPVPSegmentReward::Instance();
    if (!screen || !Root) return;
    GreyImages(Root.get(), screen->grayMaterial, "gou");
}

// Claims what is still open in this row, either by a tap (`isCheck` true) or by the marker's
// arrival. The claim is saved first and the items are granted in the reply, so a save without an
// answer grants nothing.
void PVPSegmentRewardObj::OnGetReward(bool isCheck) {
    UIMatchPVPSegmentReward* screen = UIMatchPVPSegmentReward::Instance();
    SegmentRewardTotalData* data = rewardList();
    if (!screen || !data) return;
    // A tap is measured against the highest position the marker has reached, an arrival against
    // its current one. With a best of 300 and a current 200, the row at 250 can still be claimed
    // by tapping.
    const int reached = isCheck ? PlayeData::Instance().segmentUIMaxScore : screen->curSegmentIntegral;
    if (reached < targetScore) return;
    ItemManager::ItemMap grant;
    for (const SegmentRewardSingleData& item : data->data) {
        if (item.isGet) continue;
        if (item.itemID != kDisplayOnlyItem) grant.Set(item.itemID, item.num);
        // Also takes the display-only item, because this map feeds the popup and not the grant. An
        // item left from an earlier try keeps its entry.
        if (!showBigRewardDic.Contains(item.itemID)) showBigRewardDic.Set(item.itemID, item.num);
    }
    // Nothing is saved or shown when every item is already claimed or only the display-only item
    // is left.
    if (grant.Empty()) return;
    auto row = CSVPvp_segmentReward::GetPvp_segmentReward(rewardID);
    if (!row) {
        engine::Log::Error(engine::Format("段位奖励表无此行 {0}", rewardID));
        return;
    }
    PlayerSystem::StringMap save;
    save.Set(PvpSegment::ClaimKey(row->class_score()), PvpSegment::FlagsValue(*data, 1));
    // The reply can come after the screen has gone, so the callback holds a reference that it
    // tests, plus copies of the row's id, kind and reward maps instead of reading them from the
    // row.
    engine::Ref<PVPSegmentRewardObj> self(this);
    const bool segmentRow = !segmentName.empty();
    const int rewardId = rewardID;
    const engine::OrderedMap<int, int> shown = showBigRewardDic;
    // The tick shows once the claim has been saved; an unanswered save leaves the row as it
    // was. A saved claim is granted even when the track has closed meanwhile.
    PlayerSystem::Instance().SendMessage_PlayerDataSave("", "", false, &save, [self, grant, segmentRow, rewardId, shown] {
        // Looks up the screen afresh at each use, since it may close between the reply, the reward
        // popup and that popup's closing.
        auto track = [] {
            UIMatchPVPSegmentReward* t = UIMatchPVPSegmentReward::Instance();
            return t && !t->IsClose() ? t : nullptr;
        };
        auto finish = [self, track] {
            PVPSegmentRewardObj* o = self.get();
            UIMatchPVPSegmentReward* t = track();
            if (!o || !t) return;
            Show(o->canGetBg.get(), false);
            o->SetGray();
            SaveSegmentUIScore(t->curSegmentIntegral);
        };
        auto stepAgain = [track] {
            if (UIMatchPVPSegmentReward* t = track()) t->CheckCurSegmentInteral();
        };
        // Ordinary rows use the common reward popup and hook the next marker step to its closing.
        // Segment rows grant without those callbacks, update the row at once, and open the
        // segment-up popup, which carries the next step instead.
        if (!segmentRow) {
            ItemManager::Instance().ShowRewardAndGet(grant, true, [finish, stepAgain] {
                finish();
                if (UIMatchGetItem* popup = UIMatchGetItem::Instance()) popup->actionClose = stepAgain;
            }, nullptr);
        } else {
            ItemManager::Instance().ShowRewardAndGet(grant, false, nullptr, nullptr);
            finish();
            if (UIManager* ui = UIManager::Instance(); ui && track())
                ui->OpenUIAsync<UIMatchAscendingSegment>([rewardId, shown, stepAgain](UIMatchAscendingSegment* popup) {
                    if (!popup) return;
                    popup->actionClose = stepAgain;
                    popup->ShowInfo(rewardId, shown);
                });
        }
        PVPSegmentRewardObj* obj = self.get();
        if (!obj) return;
        // Marks the items as claimed in the shared list, so a later tap on this row builds an
        // empty grant and stops before saving.
        if (SegmentRewardTotalData* d = obj->rewardList())
            for (SegmentRewardSingleData& item : d->data) item.isGet = true;
        Show(obj->gou.get(), true);
    }, false);
}

// ---- the track -----------------------------------------------------------------------------

UIMatchPVPSegmentReward::UIMatchPVPSegmentReward() {
    type = EUIType::UIMatchPVPSegmentReward;
    asset_name = "UI_MatchPVPSegmentReward";
}

// Seconds for a marker move at 350 units per second, at least 1. A move of 100 units takes 1 s and
// one of 700 takes 2 s; from 1050 units on, where the quotient reaches 3, it takes 5 s.
float UIMatchPVPSegmentReward::MoveDuration(float fromUnits, float toUnits) {
    float d = std::abs(toUnits - fromUnits) / 350.0f;
    if (d < 1) d = 1;
    if (d >= 3) d = 5;
    return d;
}

// Matches the class score exactly. A marker that stops between two rewards, at the player's own
// score, usually finds no row and gets null.
PVPSegmentRewardObj* UIMatchPVPSegmentReward::RowAt(int classScore) const {
    for (const auto& row : pvpSegmentRewardObjList)
        if (row && row->class_scoreID == classScore) return row.get();
    return nullptr;
}

// Binds the widgets and builds the marks and rows before the server is asked, because the reply is
// written into the rows by index.
void UIMatchPVPSegmentReward::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    backLine = b->Widget<engine::Image>("backLine");
    frontLine = b->Widget<engine::Image>("frontLine");
    maxFrontLine = b->Widget<engine::Image>("maxFrontLine");
    rewardObjMaxRoot = b->Widget<engine::SceneObject>("rewardObjMaxRoot");
    rewardObjMinRoot = b->Widget<engine::SceneObject>("rewardObjMinRoot");
    rewardObj = b->Widget<engine::SceneObject>("rewardObj");
    levelScoreObj = b->Widget<engine::SceneObject>("levelScoreObj");
    rewardContent = b->Widget<engine::RectTransform>("rewardContent");
    lineDown = b->Widget<engine::RectTransform>("lineDown");
    rewardRoot = b->Widget<engine::RectTransform>("rewardRoot");
    segmentMove = b->Widget<engine::RectTransform>("segmentMove");
    moveCurScore = b->Widget<engine::Text>("moveCurScore");
    middle = b->Widget<engine::SceneObject>("middle");
    gray = b->Widget<engine::Image>("gray");
    if (gray) grayMaterial = gray->material();

    auto all = CSVPvp_segmentReward::GetAllDic(true);
    if (!all || !levelScoreObj || !lineDown) return;
    for (const auto& [key, row] : *all) {
        (void)key;
        engine::SceneObject* mark = engine::Instantiate(levelScoreObj.get(), lineDown.get());
        if (!mark) continue;
        const int score = row->class_score();
        mark->transform()->SetLocalScale({1, 1, 1});
        SetY(RectOf(mark), static_cast<float>(score) * kUnitsPerPoint);
        engine::Transform* scoreText = mark->transform()->GetChild(0);
        if (engine::Text* t = TextAt(scoreText)) t->SetText(std::to_string(score));
        mark->SetActive(true);
        // Still in score points here; LayOut turns it into units. It is taken before the reward
        // test below, so a mark without a reward also lengthens the track.
        maxbackLineLength = std::max(maxbackLineLength, static_cast<float>(score));
        // The rewards are id and count pairs, so fewer than two numbers means a bare mark with no
        // row.
        if (row->score_reward.size() < 2) continue;
        // A rank id picks the large template and an icon in place of the score text. OnGetReward
        // tells segment rows by their class name, so a segment entry in the table needs both
        // values.
        const bool segmentRow = row->pvpRank_Id() != 0;
        engine::SceneObject* tpl = (segmentRow ? rewardObjMaxRoot : rewardObjMinRoot).get();
        engine::SceneObject* made = tpl ? engine::Instantiate(tpl, mark->transform()) : nullptr;
        PVPSegmentRewardObj* obj = made ? made->GetComponent<PVPSegmentRewardObj>() : nullptr;
        if (!obj) continue;
        made->transform()->SetLocalScale(_rewardObjNormalScale);
        made->transform()->SetLocalPosition(segmentRow ? _rewardObjMaxPos : _rewardObjMinPos);
        obj->rewardID = row->reward_id();
        obj->class_scoreID = score;
        obj->segmentName = row->Class_name();
        made->SetActive(true);
        pvpSegmentRewardObjList.emplace_back(obj);
        if (segmentRow && obj->jiangbeiText) obj->jiangbeiText->SetText(std::to_string(score));
        // Adds this row's entry to the data list right after the row object was added to its own
        // list. Entries skipped above go into neither, which keeps both lists on the same index.
        GetRewardData(row->reward_id(), obj);
        if (segmentRow) {
            Show(scoreText ? scoreText->sceneObject() : nullptr, false);
            if (engine::Image* icon = ImageAt(mark->transform()->GetChild(1)))
                AyncSpriteLoader::LoadHide(icon, AyncSpriteLoader::FromPath(row->segmentIcon(), ".png"));
        }
    }
    // The loading cover raised here is taken down by the replies in GetServerData, including those
    // that find the screen closed.
    PlayerNet::ShowLoading();
    GetServerData(nullptr);
}

void UIMatchPVPSegmentReward::GetRewardData(int rowId, PVPSegmentRewardObj* obj) {
    auto row = CSVPvp_segmentReward::GetPvp_segmentReward(rowId);
    if (!row || !obj) return;
    SegmentRewardTotalData total;
    total.classScore_ID = row->class_score();
    const std::vector<int32_t>& pairs = row->score_reward;
    // Walks the pairs and ignores an odd number at the end: 5, 2, 7 gives two of item 5 and
    // nothing else.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const int id = pairs[i], count = pairs[i + 1];
        auto item = CSVItem::GetItem(id);
        if (!item) {
            engine::Log::Error(engine::Format("无目标物品 {0}！！！", id));
            continue;
        }
        total.data.push_back({id, count, false});
        engine::SceneObject* tile = rewardObj && obj->content
                                        ? engine::Instantiate(rewardObj.get(), obj->content->transform())
                                        : nullptr;
        // A tile that could not be made is stored as null, so tile i still belongs to item i when
        // the claimed tiles are greyed.
        obj->tiles.emplace_back(tile);
        if (!tile) continue;
        tile->transform()->SetLocalScale({1, 1, 1});
        tile->SetActive(true);
        // A single item shows its name, two or more show the number.
        if (auto* reward = tile->GetComponent<RewardObj>())
            reward->SetReward(*item, count, count < 2 ? item->itemName() : std::to_string(count), 1, nullptr);
    }
    segmentRewardDataList->push_back(std::move(total));
    obj->SetData(segmentRewardDataList, static_cast<int>(segmentRewardDataList->size()) - 1, row->class_score());
}

// Runs three requests one after another: claim flags, last shown position, highest position.
// LayOut needs all three, so it waits for the last reply. The keys are built in list order.
void UIMatchPVPSegmentReward::GetServerData(std::function<void()> callBack) {
    serverRewardKeys.clear();
    for (const auto& row : *segmentRewardDataList) serverRewardKeys.push_back(PvpSegment::ClaimKey(row.classScore_ID));
    // The list is held by the reply, so a reply after the close still reads valid rows.
    auto list = segmentRewardDataList;
    ScreenUtil::Alive<UIMatchPVPSegmentReward> self(this);
    PlayerSystem::Instance().GetSegmentRewardNum(*list, serverRewardKeys, [self, list, callBack](std::vector<SegmentRewardTotalData>&) {
        UIMatchPVPSegmentReward* screen = self.get();
        if (!screen) {
            PlayerNet::HideLoading();
            return;
        }
        // One unclaimed item other than the display-only one keeps the whole row open. Claimed
        // items in such a row grey only their own tiles; a row with nothing open is greyed as a
        // whole and ticked.
        for (size_t r = 0; r < list->size() && r < screen->pvpSegmentRewardObjList.size(); ++r) {
            SegmentRewardTotalData& row = (*list)[r];
            PVPSegmentRewardObj* obj = screen->pvpSegmentRewardObjList[r].get();
            for (size_t i = 0; i < row.data.size(); ++i) {
                const SegmentRewardSingleData& item = row.data[i];
                if (item.isGet) {
                    if (obj && i < obj->tiles.size()) GreyImages(obj->tiles[i].get(), screen->grayMaterial);
                } else if (item.itemID != kDisplayOnlyItem) {
                    row.isCanGet = true;
                }
            }
            if (!row.isCanGet && obj) {
                obj->SetGray();
                Show(obj->gou.get(), true);
            }
        }
        PlayerSystem::Instance().GetSegmentUIScore([self, callBack] {
            if (!self) {
                PlayerNet::HideLoading();
                return;
            }
            PlayerSystem::Instance().GetSegmentUIMaxScore([self, callBack] {
                PlayerNet::HideLoading();
                if (UIMatchPVPSegmentReward* s = self.get()) s->LayOut();
                if (callBack) callBack();
            });
        });
    });
}

// Sizes the lines and the scroll area, puts the marker at its last shown position without
// animation, and then starts its walk towards the player's score.
void UIMatchPVPSegmentReward::LayOut() {
    Show(middle.get(), true);
    if (segmentMove) segmentMove->SetAsLastSibling();
    // Converts the length from points to units in place, so this may run only once for each built
    // track; a second run would scale it again.
    maxbackLineLength *= kUnitsPerPoint;
    const float h = maxbackLineLength;
    engine::RectTransform* back = RectOf(backLine.get());
    engine::RectTransform* front = RectOf(frontLine.get());
    engine::RectTransform* maxFront = RectOf(maxFrontLine.get());
    if (back) {
        back->SetSizeDelta({back->sizeDelta().x, h});
        SetY(back, h / 2);
    }
    if (front) {
        front->SetSizeDelta({front->sizeDelta().x, h});
        front->SetAnchoredPosition({0, h / 2});
    }
    if (maxFront) {
        maxFront->SetSizeDelta({front ? front->sizeDelta().x : maxFront->sizeDelta().x, h});
        SetY(maxFront, h / 2);
    }
    for (engine::RectTransform* r : {back, front, maxFront})
        if (r) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(r);
    // The list scrolls over the whole track, whatever the table holds: from the top of the
    // content down to the track's start, the track, and room for the last row.
    if (rewardContent) {
        const float top = rewardRoot ? std::abs(rewardRoot->anchoredPosition().y) : 0.0f;
        rewardContent->SetSizeDelta({rewardContent->sizeDelta().x, top + h + kContentTail});
    }
    PlayeData& p = PlayeData::Instance();
    curSegmentIntegral = p.segmentUIScore;
    // Keeps the highest position from lying below the shown one, and saves the correction, since
    // taps and the reward backgrounds go by the highest.
    if (p.segmentUIMaxScore < curSegmentIntegral) {
        p.segmentUIMaxScore = curSegmentIntegral;
        PlayerSystem::Instance().Save(PlayerSystem::segmentUIMaxScore_Name, std::to_string(p.segmentUIMaxScore));
    }
    SetSegmentFill(curSegmentIntegral);
    SetMaxSegmentFill(p.segmentUIMaxScore);
    // Scrolls the content by the marker's own height, so the marker is in view before it starts to
    // move.
    SetY(rewardContent.get(), static_cast<float>(curSegmentIntegral) * kUnitsPerPoint);
    CheckCurSegmentInteral();
    ModifyRewardCanGetBG();
}

// Takes the first open row above the marker in list order, so the table has to be sorted by rising
// class score. Without such a row it returns the current position, which the caller reads as no
// further stop.
int UIMatchPVPSegmentReward::GetNextSegment() const {
    for (const auto& row : *segmentRewardDataList)
        if (row.classScore_ID > curSegmentIntegral && row.isCanGet) return row.classScore_ID;
    return curSegmentIntegral;
}

// One step of the walk. With the marker at 100, a score of 260 and open rows at 150, 250 and 300,
// it stops at 150, then 250, each time going on after the popup closes, and last moves to 260
// without a claim. A marker above the score moves down in one go.
void UIMatchPVPSegmentReward::CheckCurSegmentInteral() {
    const int s = PlayeData::Instance().pvpScore;
    const int cur = curSegmentIntegral;
    if (cur < s) {
        const int next = GetNextSegment();
        if (next <= s && next != cur) {
            segmentIconMove(next, false, true, nullptr);
            return;
        }
    } else if (cur == s) {
        isAllowClickReward = true;
        return;
    }
    segmentIconMove(s, false, false, nullptr);
    // The final position is saved as the move starts, so closing the screen during the animation
    // does not lose it. A stop at a reward is saved only after its claim.
    curSegmentIntegral = s;
    SaveSegmentUIScore(s);
}

// Moves marker, number and front line together with the same duration and easing. `isCheck` claims
// the row at the target on arrival, and `reset` empties the front line first.
void UIMatchPVPSegmentReward::segmentIconMove(int targetSegment, bool reset, bool isCheck, std::function<void()> callBack) {
    isAllowClickReward = false;
    // Ends an earlier move before starting another, so two tweens do not pull the same widgets to
    // different places.
    if (segmentMoveTween) segmentMoveTween->Kill();
    if (segmentMove) tw::Tweens::Kill(segmentMove.get());
    if (moveCurScore) tw::Tweens::Kill(moveCurScore.get());
    if (reset && frontLine) frontLine->SetFillAmount(0);

    const int from = curSegmentIntegral;
    const int t = targetSegment;
    // The marker stops at kMaxUnits even for a higher score, while the number beside it still
    // counts to the real target.
    const float end = std::min(static_cast<float>(t) * kUnitsPerPoint, kMaxUnits);
    const float d = MoveDuration(static_cast<float>(from) * kUnitsPerPoint, end);
    // Holds the target from here on, before the marker gets there; `from` keeps the old value for
    // the counter.
    curSegmentIntegral = t;

    if (segmentMove) tw::AnchorPosY(segmentMove.get(), end, d)->SetEase(tw::Ease::OutQuad);
    if (moveCurScore) {
        engine::Ref<engine::Text> text = moveCurScore;
        auto counter = std::make_shared<float>(static_cast<float>(from));
        // The counter is a shared float, kept alive by the tween's functions. SetTarget ties the
        // tween to the text, which is how the Kill call above finds it on the next move.
        tw::Tweens::To<float>([counter] { return *counter; }, [counter](float v) { *counter = v; }, static_cast<float>(t), d)
            ->SetEase(tw::Ease::OutQuad)
            ->SetTarget(moveCurScore.get())
            ->OnUpdate([text, counter] {
                if (text) text->SetText(std::to_string(static_cast<int>(*counter)));
            })
            ->OnComplete([text, t] {
                if (text) text->SetText(std::to_string(t));
            });
    }
    ScreenUtil::Alive<UIMatchPVPSegmentReward> self(this);
    // Runs once the front line is filled: taps are allowed again, the content is scrolled if the
    // marker is too far off, and the claim follows the scroll.
    auto arrived = [self, t, isCheck, callBack] {
        UIMatchPVPSegmentReward* screen = self.get();
        if (!screen) return;
        screen->isAllowClickReward = true;
        screen->CheckContentPos([self, t, isCheck, callBack] {
            UIMatchPVPSegmentReward* s = self.get();
            if (!s) return;
            s->curSegmentIntegral = t;
            if (isCheck) {
                if (PVPSegmentRewardObj* row = s->RowAt(t)) row->OnGetReward(false);
                s->SetSegmentFill(t);
            }
            if (callBack) callBack();
        });
        // This can run after the claim above, as CheckContentPos calls back at once when no scroll
        // is needed. The arrival's claim checks the current position, so it does not depend on the
        // highest one being raised first.
        PlayeData& p = PlayeData::Instance();
        if (t > p.segmentUIMaxScore) {
            screen->SetMaxSegmentFill(t);
            p.segmentUIMaxScore = t;
            PlayerSystem::Instance().Save(PlayerSystem::segmentUIMaxScore_Name, std::to_string(t));
        }
    };
    if (frontLine) {
        segmentMoveTween = tw::FillAmount(frontLine.get(), end / TrackHeight(), d)->SetEase(tw::Ease::OutQuad)->OnComplete(arrived);
    } else {
        // Without a front line there is no tween to wait for, so the arrival, claim included, runs
        // immediately.
        segmentMoveTween.reset();
        arrived();
    }
}

// Sets line, marker and number directly, with the same kMaxUnits limit as the animated move.
void UIMatchPVPSegmentReward::SetSegmentFill(int score) {
    const float units = std::min(static_cast<float>(score) * kUnitsPerPoint, kMaxUnits);
    if (frontLine) frontLine->SetFillAmount(units / TrackHeight());
    SetY(segmentMove.get(), units);
    if (moveCurScore) moveCurScore->SetText(std::to_string(score));
}

void UIMatchPVPSegmentReward::SetMaxSegmentFill(int score) {
    const float units = std::min(static_cast<float>(score) * kUnitsPerPoint, kMaxUnits);
    if (maxFrontLine) maxFrontLine->SetFillAmount(units / TrackHeight());
}

// Brings the marker back into view and then calls back. Without the widgets, or with marker and
// content less than 1075 units apart, it calls back at once.
void UIMatchPVPSegmentReward::CheckContentPos(std::function<void()> callBack) {
    if (!segmentMove || !rewardContent) {
        if (callBack) callBack();
        return;
    }
    const float m = segmentMove->anchoredPosition().y;
    const float c = rewardContent->anchoredPosition().y;
    if (std::abs(m - c) < 1075) {
        if (callBack) callBack();
        return;
    }
    // A marker at 750 or lower scrolls the content to its start. With the marker at 600 and the
    // content at 2000, the gap of 1400 asks for a scroll and the target is 0. Duration is distance
    // over speed, so the scroll keeps an even pace.
    const float target = m <= 750 ? 0 : std::abs(m - jiaozhengY);
    engine::Ref<engine::RectTransform> content = rewardContent;
    tw::AnchorPosY(rewardContent.get(), target, std::abs(target - c) / rewardContentMoveSpeed)->OnComplete([content, callBack] {
        if (content && callBack) callBack();
    });
}

// Lights the background of open rows up to the highest position, the same limit a tap is checked
// against. It only switches backgrounds on; a finished claim switches its own off.
void UIMatchPVPSegmentReward::ModifyRewardCanGetBG() {
    const int reached = PlayeData::Instance().segmentUIMaxScore;
    for (size_t r = 0; r < segmentRewardDataList->size() && r < pvpSegmentRewardObjList.size(); ++r) {
        const SegmentRewardTotalData& row = (*segmentRewardDataList)[r];
        if (row.isCanGet && row.classScore_ID <= reached)
            if (PVPSegmentRewardObj* obj = pvpSegmentRewardObjList[r].get()) Show(obj->canGetBg.get(), true);
    }
}

// Nothing sets the season flag yet; with it set, every row's flags go back to unclaimed.
void UIMatchPVPSegmentReward::CheckSeasonSegmentData(std::function<void()> callBack) {
    if (!AppManager::isRefreshSegment) {
        if (callBack) callBack();
        return;
    }
    // The map is a member, so it is emptied first to keep keys of an earlier call out of this
    // save. Each row is written with state 0, for example 5-0~7-0.
    cacheSegmentKeys.Clear();
    for (const SegmentRewardTotalData& row : *segmentRewardDataList)
        cacheSegmentKeys.Set(PvpSegment::ClaimKey(row.classScore_ID), PvpSegment::FlagsValue(row, 0));
    PlayerSystem::Instance().SendMessage_PlayerDataSave("", "", false, &cacheSegmentKeys, [callBack] {
        if (callBack) callBack();
    }, false);
    AppManager::isRefreshSegment = false;
}

void UIMatchPVPSegmentReward::OnEventListen() {
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, [this] { Click(), Close(); });
}

// The fill tween carries the arrival step, which scrolls and claims, so it ends with the screen.
void UIMatchPVPSegmentReward::DoClose() {
    if (segmentMoveTween) segmentMoveTween->Kill();
    segmentMoveTween.reset();
}

// ---- the segment-up popup ------------------------------------------------------------------

UIMatchAscendingSegment::UIMatchAscendingSegment() {
    type = EUIType::UIMatchAscendingSegment;
    // Loaded by its screen id: no template name.
}

void UIMatchAscendingSegment::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    confirmBtn = b->Widget<engine::Button>("confirmBtn");
    gift1Icon = b->Widget<engine::Image>("gift1Icon");
    gift2Icon = b->Widget<engine::Image>("gift2Icon");
    SegmentIcon = b->Widget<engine::Image>("SegmentIcon");
    gift1Num = b->Widget<engine::Text>("gift1Num");
    gift2Num = b->Widget<engine::Text>("gift2Num");
}

void UIMatchAscendingSegment::OnEventListen() {
    if (confirmBtn) ListenWidgetEvent(confirmBtn->onClick, [this] { OnConfirm(); });
}

// Only displays the reward; the granting was started before the popup opened. The first two
// entries of the map fill the two gift places and further ones are not shown.
void UIMatchAscendingSegment::ShowInfo(int reward_id, const engine::OrderedMap<int, int>& itemDic) {
    if (auto row = CSVPvp_segmentReward::GetPvp_segmentReward(reward_id); row && SegmentIcon)
        AyncSpriteLoader::LoadHide(SegmentIcon.get(), AyncSpriteLoader::FromPath(row->segmentIcon(), ".png"));
    // An id of 0 means no gift, both here and in OnConfirm, so old values are cleared before the
    // map is read.
    gift1ID = _gift1Num = gift2ID = _gift2Num = 0;
    if (itemDic.Size() > 0) std::tie(gift1ID, _gift1Num) = std::pair<int, int>(itemDic.At(0).first, itemDic.At(0).second);
    if (itemDic.Size() > 1) std::tie(gift2ID, _gift2Num) = std::pair<int, int>(itemDic.At(1).first, itemDic.At(1).second);
    auto icon = [](engine::Image* image, int id) {
        if (!image) return;
        if (auto item = CSVItem::GetItem(id))
            AyncSpriteLoader::LoadHide(image, AyncSpriteLoader::FromPath(item->iconRouth(), ".png"));
    };
    icon(gift1Icon.get(), gift1ID);
    if (gift2ID != 0) {
        // The display-only item needs its own icon size and an extra child object switched on in
        // the second place.
        if (gift2ID == kDisplayOnlyItem && gift2Icon) {
            if (engine::RectTransform* rect = RectOf(gift2Icon.get())) rect->SetSizeDelta({54, 61});
            if (engine::Transform* extra = gift2Icon->transform()->GetChild(1)) extra->sceneObject()->SetActive(true);
        }
        icon(gift2Icon.get(), gift2ID);
    } else {
        Show(gift2Icon.get(), false);
    }
    auto count = [](engine::Text* text, int n) {
        if (!text) return;
        text->SetText(engine::Format("{0}", n));
        // A count of 0 or 1 hides the number.
        text->sceneObject()->SetActive(n >= 2);
    };
    count(gift1Num.get(), _gift1Num);
    count(gift2Num.get(), _gift2Num);
}

void UIMatchAscendingSegment::OnConfirm() {
    Click();
    ItemFlyManager* fly = ItemFlyManager::Instance();
    // Copies sprite, place and size of a gift icon into a flying item, with 100 by 100 when the
    // icon has no rect. Without a fly manager nothing flies and the popup still closes.
    auto flyOut = [fly](engine::Image* image) {
        if (!fly || !image) return;
        engine::RectTransform* rect = RectOf(image);
        fly->InstantiateItem(image->sprite(), image->transform(), rect ? rect->sizeDelta() : engine::Vector2{100, 100});
    };
    if (gift1ID != 0) flyOut(gift1Icon.get());
    if (gift2ID != 0 && gift2ID != kDisplayOnlyItem) flyOut(gift2Icon.get());
    // Closing comes last because the flights read their sprite and transform from this popup's
    // icons.
    Close();
}
