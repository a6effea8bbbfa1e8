/*
 * Fills two ranking screens from data already held by their systems: a province list and a list of
 * players with portraits. The province screen writes its entries into rows that already stand
 * under its panel, and copies the player's own province into a separate line. The player screen
 * clones a template row per entry from a coroutine that DoStart starts once the widgets are bound.
 * Both pass names, scores and missing widgets through small shared helpers, so a label that is not
 * there is skipped.
 */
#include "pvp/UIMatchRankingScreens.h"

#include "engine/Format.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "player/AvatarManager.h"
#include "player/PlayeData.h"
#include "pvp/PVPSystem.h"
#include "pvp/PvpScreenKit.h"
#include "pvp/RankSystem.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/UIWidgetBinds.h"

ENGINE_REGISTER_COMPONENT(UnlimitedTimeRankObj);

namespace {

using PvpScreenKit::Click;
using PvpScreenKit::Show;

// An id with no row in the region table gives an empty name.
std::string Province(int id) {
    auto row = CSVRegion::GetRegion(id);
    return row ? row->province() : std::string();
}

// Accepts null so that GetChild calls can be nested straight into it; together with Set, a missing
// child leaves its label untouched.
engine::Text* TextAt(engine::Transform* t) { return t ? t->sceneObject()->GetComponent<engine::Text>() : nullptr; }
void Set(engine::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

void LoadPortrait(engine::Image* image, const std::string& url) {
    if (!image) return;
    if (!RankingText::FetchablePortrait(url)) {
        image->sceneObject()->SetActive(false);
        return;
    }
    // The url is captured by value, since the loader may run after this function has returned and
    // the caller's string is gone.
    AyncSpriteLoader::LoadHide(image, [url](AyncSpriteLoader::SpriteCallback done) {
        AvatarManager::Instance().GetAvatar(url, [done](AvatarManager::SpritePtr s) { done(s); });
    });
}

}  // namespace

namespace RankingText {

std::string ShownName(const std::string& name) {
    // A "<" never opens a tag: the look-alike full-width sign stands in its place.
    std::string out;
    // Going byte by byte is sound for UTF-8, because the byte of "<" never occurs inside a
    // multi-byte character. Capping comes first, so the three-byte sign can make the result longer
    // in bytes than the capped name.
    for (char c : PvpText::Capped(name, PvpText::kMaxName)) {
        if (c == '<') out += "\xEF\xBC\x9C";
        else out += c;
    }
    return out;
}

bool FetchablePortrait(const std::string& url) {
    return !AvatarLoader::IsWebAddress(url) || url.rfind("https://", 0) == 0;
}

}  // namespace RankingText

// ---- province ranking ------------------------------------------------------------------

UIMatchRanking::UIMatchRanking() {
    type = EUIType::UIMatchRanking;
    asset_name = "UI_MatchRanking";
}

void UIMatchRanking::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    Panel = b->Widget<engine::SceneObject>("Panel");
    MyRanking = b->Widget<engine::SceneObject>("MyRanking");
    const int own = PlayeData::Instance().provinceId;
    // One-based place of the entry in the list, so entry 1 goes to child 0 of the panel.
    int a = 0;
    for (const PBNS::RankInfoBase& e : RankSystem::Instance().rankInfoBases) {
        ++a;
        const std::string name = Province(e.provinceorteamid());
        // Entries beyond the rows placed under the panel are not shown.
        if (engine::Transform* row = Panel ? Panel->transform()->GetChild(a - 1) : nullptr) {
            if (engine::Transform* texts = row->GetChild(0)) {
                Set(TextAt(texts->GetChild(0)), name);
                Set(TextAt(texts->GetChild(1)), std::to_string(e.passcount()));
            }
            // Only rows from the fourth on get their place written as text; for the first three
            // the second child is left as it stands.
            if (a >= 4)
                if (engine::Transform* medal = row->GetChild(1)) Set(TextAt(medal->GetChild(0)), std::to_string(a));
        }
        // Stands outside the row check, so the player's province is found even when its entry lies
        // beyond the placed rows. This line shows the entry's own rankindex, whereas the rows
        // above are numbered by list position.
        if (e.provinceorteamid() == own && MyRanking) {
            engine::Transform* line = MyRanking->transform();
            Set(TextAt(line->GetChild(0)), std::to_string(e.rankindex()));
            Set(TextAt(line->GetChild(1)), name);
            Set(TextAt(line->GetChild(2)), std::to_string(e.passcount()));
        }
    }
}

void UIMatchRanking::OnEventListen() {
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, [this] { Click(), Close(); });
}

// ---- unlimited-time ranking ------------------------------------------------------------

void UnlimitedTimeRankObj::VisitFields(engine::FieldVisitor& v) {
    v.Field("rankNum", rankNum);
    v.Field("player_Name", player_Name);
    v.Field("score", score);
    v.Field("rankIcon", rankIcon);
    v.Field("rankIcon2", rankIcon2);
    v.Field("headPortrait", headPortrait);
}

void UnlimitedTimeRankObj::SetInformation(int rank, const std::string& name, float shownScore,
                                          const std::string& avatarUrl, int32_t) {
    Set(rankNum.get(), std::to_string(rank));
    Set(player_Name.get(), RankingText::ShownName(name));
    Set(score.get(), UIMatchUnlimitedTimeRanking::ScoreText(shownScore));
    // Ranks past 3 swap the picture for rankIcon2; rank 2, for instance, loads the picture whose
    // path ends in "paihang2".
    if (rank > 3) {
        Show(rankIcon.get(), false);
        Show(rankIcon2.get(), true);
    } else if (rankIcon) {
        Show(rankIcon2.get(), false);
        AyncSpriteLoader::LoadHide(rankIcon.get(),
                                   AyncSpriteLoader::FromPath("UI/Texture/Match/ms_icon_paihang" + std::to_string(rank), ".png"));
    }
    LoadPortrait(headPortrait.get(), avatarUrl);
}

UIMatchUnlimitedTimeRanking::UIMatchUnlimitedTimeRanking() {
    type = EUIType::UIMatchUnlimitedTimeRanking;
    asset_name = "UI_MatchUnlimitedTimeRanking";
}

// Keeps one decimal and at least one digit before it, as in "0.5". Rows and the player's own line
// share it, so both read alike.
std::string UIMatchUnlimitedTimeRanking::ScoreText(float score) { return engine::Format("{0:#0.0}", score); }

void UIMatchUnlimitedTimeRanking::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    UnlimitedTimeRankObjTemplate = b->Widget<UnlimitedTimeRankObj>("UnlimitedTimeRankObj");
    MyRanking = b->Widget<engine::SceneObject>("MyRanking");
    HeadPortrait = b->Widget<engine::Image>("HeadPortrait");
    MyName = b->Widget<engine::Text>("MyName");
    MyScore = b->Widget<engine::Text>("MyScore");
    MyRank = b->Widget<engine::Text>("MyRank");
    Title = b->Widget<engine::Text>("Title");
    Set(Title.get(), engine::Format("得分排行榜（{0}）", Province(PlayeData::Instance().provinceId)));
    // The rows come on the screen's own behaviour, so they stop with the screen.
    b->StartRoutine(BuildRows());
}

// Scores are held in tenths: a stored 1234 is shown as 123.4.
engine::Routine UIMatchUnlimitedTimeRanking::BuildRows() {
    const UnlimitedTimeRankSystem& s = UnlimitedTimeRankSystem::Instance();
    const auto& me = s.MyUnlimitedTimeRankData;
    SetMyRank(me.rankIndex, me.playerName, static_cast<float>(me.score) * 0.1f, me.showIconUrl);
    // A copy, because the loop is suspended between frames and the system's list could change
    // meanwhile.
    const auto rows = s.unlimitedTimeRankDatas;
    int made = 0;
    for (const auto& d : rows) {
        // Looked up again on each pass, since the template may be gone after a suspension; the
        // build then ends.
        UnlimitedTimeRankObj* tpl = UnlimitedTimeRankObjTemplate.get();
        if (!tpl) co_return;
        engine::SceneObject* copy = engine::Instantiate(tpl->sceneObject(), tpl->transform()->parent());
        if (copy) {
            copy->SetActive(true);
            if (auto* row = copy->GetComponent<UnlimitedTimeRankObj>())
                row->SetInformation(d.rankIndex, d.playerName, static_cast<float>(d.score) * 0.1f, d.showIconUrl, d.uid);
        }
        // Pauses after every fifth entry, counting failed clones too, which spreads the cost of a
        // long list over several frames.
        if (++made % 5 == 0) co_await engine::NextFrame{};
    }
}

void UIMatchUnlimitedTimeRanking::SetMyRank(int myRank, const std::string& myName, float myScore,
                                            const std::string& headPortrait) {
    // Zero means not cleared and hides the rank whatever its value. The exact comparison holds
    // because a stored 0 times 0.1 is exactly 0.
    if (myScore == 0) {
        Set(MyRank.get(), "--");
        Set(MyScore.get(), "未通关");
    } else {
        // Rank 0 and ranks above 1000 read as unranked, so 1000 is the last one shown as a number.
        Set(MyRank.get(), myRank != 0 && myRank <= 1000 ? std::to_string(myRank) : "未上榜");
        Set(MyScore.get(), ScoreText(myScore));
    }
    Set(MyName.get(), RankingText::ShownName(myName));
    LoadPortrait(HeadPortrait.get(), headPortrait);
}

void UIMatchUnlimitedTimeRanking::OnEventListen() {
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, [this] { Click(), Close(); });
}

void UIMatchUnlimitedTimeRanking::DoClose() { AvatarManager::Instance().Destroy(10); }
