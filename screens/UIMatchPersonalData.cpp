/*
 * Fills the player's card when it is built, reading everything from the PlayeData singleton.
 * DoStart binds the widgets by name, writes the statistics as text and then calls ShowPortrait and
 * ShowLadder, which rely on those bindings. ShowLadder turns the score into a segment, keeps it in
 * myTrophyRank and derives from it the enlarged badge, the large icon and the scroll position.
 * Text goes through Set, which skips a label that is not bound.
 */
#include "screens/UIMatchPersonalData.h"


#include "engine/Format.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "player/PlayeData.h"
#include "player/Portrait.h"
#include "pvp/UIMatchPVPSegmentReward.h"
#include "screens/ScreenUtil.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/UIWidgetBinds.h"

ENGINE_REGISTER_COMPONENT(pvpRankObj);
ENGINE_REGISTER_COMPONENT(pvpRankCtr);
ENGINE_REGISTER_COMPONENT(trophyProgressCtr);

namespace {

void Set(engine::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}

// Only the folder is added here: icon name "x" becomes "UI/Texture/Match/Segment/x". The extension
// is left to the callers, which pass ".png" to FromPath.
std::string SegmentIcon(const std::string& name) { return "UI/Texture/Match/Segment/" + name; }

}  // namespace

void pvpRankObj::VisitFields(engine::FieldVisitor& v) {
    v.Field("trophyNum", trophyNum);
    v.Field("pvpRankIcon", pvpRankIcon);
}

void pvpRankObj::ShowInfo(const std::string& sprite, const std::string& trophy) {
    Set(trophyNum.get(), trophy);
    if (pvpRankIcon) AyncSpriteLoader::LoadHide(pvpRankIcon.get(), AyncSpriteLoader::FromPath(SegmentIcon(sprite), ".png"));
}

void pvpRankCtr::VisitFields(engine::FieldVisitor& v) { v.Field("pvpRankObjs", pvpRankObjs); }
void trophyProgressCtr::VisitFields(engine::FieldVisitor& v) { v.Field("trophyProgress", trophyProgress); }

UIMatchPersonalData::UIMatchPersonalData() {
    type = EUIType::UIMatchPersonalData;
    asset_name = "UI_MatchPersonalData";
}

// Uses three fixed stops instead of a computed offset: no segment (0) and segments 1 to 4 stay at
// 0, segments 5 to 7 go to 0.585, and 8 or higher goes to the far end.
float UIMatchPersonalData::LadderScroll(int trophyRank) {
    if (trophyRank <= 4) return 0;
    return trophyRank <= 7 ? 0.585f : 1.0f;
}

// The test for zero plays avoids a division by zero, and the cast keeps the fraction that integer
// division would drop: 3 wins in 8 plays give "37.5%", while no plays give "0.0%".
std::string UIMatchPersonalData::WinRate(int wins, int plays) {
    const double rate = plays == 0 ? 0.0 : static_cast<double>(wins) / plays * 100.0;
    return engine::Format("{0:#0.0}", rate) + "%";
}

void UIMatchPersonalData::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    playerIcon = b->Widget<engine::Image>("playerIcon");
    playerpvpRankIcon = b->Widget<engine::Image>("playerpvpRankIcon");
    // Each pair ties a widget name to the address of the member that receives it, so a new label
    // needs an entry here as well as a Set call further down.
    for (auto [name, field] : {std::pair{"playerName", &playerName}, {"jiangBeiNum", &jiangBeiNum},
                               {"passCountCommon", &passCountCommon}, {"passCountTopic", &passCountTopic},
                               {"passCountHell", &passCountHell}, {"passCountFruits", &passCountFruits},
                               {"passCountShoes", &passCountShoes}, {"passCountLipstick", &passCountLipstick},
                               {"passCountUnlimitedTime", &passCountUnlimitedTime}, {"passCounWFood", &passCounWFood},
                               {"unlimitedTimeInRankCount", &unlimitedTimeInRankCount},
                               {"unlimitedTimeMaxScore", &unlimitedTimeMaxScore}, {"pvpNumAllPlay", &pvpNumAllPlay},
                               {"pvpNumAllWin", &pvpNumAllWin}, {"pvpAbilitySpeed", &pvpAbilitySpeed}})
        *field = b->Widget<engine::Text>(name);
    Layout = b->Widget<pvpRankCtr>("Layout");
    ScrollRect = b->Widget<engine::ScrollRect>("ScrollRect");
    trophyProgressCtrl = b->Widget<trophyProgressCtr>("trophyProgressCtr");

    const PlayeData& p = PlayeData::Instance();
    Set(playerName.get(), p.nickName);
    ShowPortrait();
    ShowLadder();
    auto times = [](int n) { return engine::Format("{0}次", n); };
    Set(passCountCommon.get(), times(p.passCountCommon));
    Set(passCountTopic.get(), times(p.passCountTopic));
    Set(passCountHell.get(), times(p.passCountHell));
    Set(passCountFruits.get(), times(p.passCountFruits));
    Set(passCountShoes.get(), times(p.passCountShoes));
    Set(passCountLipstick.get(), times(p.passCountLipstick));
    Set(passCounWFood.get(), times(p.passCountWFood));
    Set(passCountUnlimitedTime.get(), times(p.passCountUnlimitedTime));
    Set(unlimitedTimeInRankCount.get(), times(p.unlimitedTimeInRankCount));
    // The best score is held in tenths: 123 is multiplied by 0.1 and shown as "12.3分".
    Set(unlimitedTimeMaxScore.get(), engine::Format("{0:#0.0}", p.unlimitedTimeMaxScore * 0.1) + "分");
    Set(pvpNumAllPlay.get(), times(p.pvpNumAllPlay));
    Set(pvpNumAllWin.get(), WinRate(p.pvpNumAllWin, p.pvpNumAllPlay));
    Set(pvpAbilitySpeed.get(), engine::Format("{0:#0.0}", p.pvpAbilitySpeed) + "秒/对");
    Set(jiangBeiNum.get(), std::to_string(p.pvpScore));
}

void UIMatchPersonalData::ShowPortrait() {
    if (playerIcon) Portrait::LoadOwn(playerIcon.get());
}

void UIMatchPersonalData::ShowLadder() {
    const int score = PlayeData::Instance().pvpScore;
    // The badges in the layout decide how many thresholds are asked for, 0 without a Layout. The
    // count that comes back, shown, bounds both loops below.
    const int badges = Layout ? static_cast<int>(Layout->pvpRankObjs.size()) : 0;
    const std::vector<int> thresholds = PvpSegment::Thresholds(badges);
    const int shown = static_cast<int>(thresholds.size());
    auto row = [](int id) { return CSVPvp_Rank::GetPvp_Rank(id); };
    // Segments count from 1, with 0 meaning none, while badges and table rows count from 0:
    // segment 3 is badge 2 and row 1003. The test on myTrophyRank lets the scaling and padding run
    // only while no segment has been stored yet.
    if (const int segment = PvpSegment::SegmentOf(score, thresholds); segment > 0 && myTrophyRank == 0) {
        const int n = segment - 1;
        myTrophyRank = segment;
        if (pvpRankObj* badge = Layout->pvpRankObjs[n].get(); badge && badge->pvpRankIcon)
            badge->pvpRankIcon->transform()->SetLocalScale({0.28f, 0.28f, 0.28f});
        if (auto* group = Layout->sceneObject()->GetComponent<engine::HorizontalLayoutGroup>()) {
            // A player on an end badge shifts the row by a negative left padding, -70 for the
            // first and -90 for the last. For a badge in between, the layout keeps the padding it
            // has.
            if (n == 0) group->padding.left = -70;
            else if (n == badges - 1) group->padding.left = -90;
        }
        if (auto r = row(1001 + n); r && playerpvpRankIcon)
            AyncSpriteLoader::LoadHide(playerpvpRankIcon.get(),
                                       AyncSpriteLoader::FromPath(SegmentIcon(r->pvpRank_IconName()), ".png"));
    }
    // Runs whatever the player's segment is, since each badge shows its own icon and class_score.
    // A badge without a table row is left as it was.
    for (int n = 0; n < shown; ++n)
        if (auto r = row(1001 + n); r && Layout->pvpRankObjs[n])
            Layout->pvpRankObjs[n]->ShowInfo(r->pvpRank_IconName(), std::to_string(r->class_score()));
    // A player without a segment still gets a large icon, the one of row 1001. myTrophyRank stays
    // 0, so the ladder then scrolls to its start.
    if (myTrophyRank == 0 && playerpvpRankIcon)
        if (auto first = row(1001))
            AyncSpriteLoader::LoadHide(playerpvpRankIcon.get(),
                                       AyncSpriteLoader::FromPath(SegmentIcon(first->pvpRank_IconName()), ".png"));
    if (ScrollRect) ScrollRect->SetHorizontalNormalizedPosition(LadderScroll(myTrophyRank));
    if (!trophyProgressCtrl) return;
    // The steps up to the player's are filled and their next badges lose the grey look;
    // the walk stops at the step being climbed.
    auto& progress = trophyProgressCtrl->trophyProgress;
    // The bound i + 1 < shown keeps thresholds[i + 1] in range. With thresholds 0, 100, 200 and a
    // score of 150, step 0 is passed and badge 1 has its material cleared; at step 1, 150 is below
    // 200, so the image's parent is resized and the loop ends with badge 2 untouched.
    for (int i = 0; i + 1 < shown && i < static_cast<int>(progress.size()); ++i) {
        engine::Image* image = progress[i].get();
        if (!image) continue;
        image->SetFillAmount(PvpSegment::StepFill(score, i, thresholds));
        if (score < thresholds[i + 1]) {
            if (auto* parent = dynamic_cast<engine::RectTransform*>(image->transform()->parent()))
                parent->SetSizeDelta({75, 12});
            break;
        }
        if (pvpRankObj* next = Layout->pvpRankObjs[i + 1].get(); next && next->pvpRankIcon)
            next->pvpRankIcon->SetMaterial(nullptr);
    }
}

void UIMatchPersonalData::OnEventListen() {
    if (CloseBtn)
        ListenWidgetEvent(CloseBtn->onClick, [this] {
            ScreenUtil::Sound(3);
            Close();
        });
}
