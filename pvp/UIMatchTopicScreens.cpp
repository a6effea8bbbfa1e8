/*
 * Runs three linked screens of the daily contest: the player picks a camp, is told which camp they
 * got, and sees both camps' standings. Each DoStart binds widgets by name and fills them from
 * PlayeData and today's topic row, and the topic screen adds TopicSystem's dish lists. Control
 * passes from the camp choice through two server requests to the topic screen, after which the
 * allocation popup opens. While the topic screen is up, its update keeps a marker on the row of
 * the player's own dish.
 */
#include "pvp/UIMatchTopicScreens.h"

#include <algorithm>

#include "core/AssetManager.h"
#include "engine/Format.h"
#include "engine/render/Material.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "player/PlayeData.h"
#include "player/SaveGameController.h"
#include "pvp/PvpScreenKit.h"
#include "pvp/TopicSystem.h"
#include "screens/ScreenOpeners.h"
#include "screens/ScreenUtil.h"
#include "screens/ServerClock.h"
#include "screens/UIMatchPlay.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/UIManager.h"

namespace {

using PvpScreenKit::Click;
using PvpScreenKit::Show;

// Today's topic row; none when the table has no row for the id.
std::shared_ptr<CSVTopic> Topic() { return CSVTopic::GetTopic(PlayeData::Instance().TodayTopicExcelId); }

struct TopicTexts {
    std::string camp1, camp2, title;
};
// A missing topic row reads as empty texts.
TopicTexts Texts() {
    TopicTexts t;
    if (auto row = Topic()) t = {row->camp1(), row->camp2(), row->camp_title()};
    return t;
}

// A widget missing from the layout leaves its field null, so the screen still fills its other
// texts.
void Set(engine::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}
std::string TextOf(const engine::Text* text) { return text ? text->text() : std::string(); }

// Binds several widgets of one type W. Each name must match the layout, and fields of another type
// need a call of their own.
template <typename W>
void Bind(UIWidgetBinds* b, std::initializer_list<std::pair<const char*, engine::Ref<W>*>> fields) {
    for (auto [name, field] : fields) *field = b->template Widget<W>(name);
}

}  // namespace

// ---- camp choice -----------------------------------------------------------------------

UIMatchSelectCamp::UIMatchSelectCamp() {
    type = EUIType::UIMatchSelectCamp;
    asset_name = "UI_MatchSelectCamp";
}

void UIMatchSelectCamp::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    Bind<engine::Button>(b, {{"CloseBtn", &CloseBtn}, {"JoinBtn", &JoinBtn}, {"GiveUpBtn", &GiveUpBtn},
                             {"Camp1ChoiceBtn", &Camp1ChoiceBtn}, {"Camp2ChoiceBtn", &Camp2ChoiceBtn}});
    Bind<engine::Image>(b, {{"Camp1Image", &Camp1Image}, {"Camp2Image", &Camp2Image}});
    Bind<engine::Text>(b, {{"Camp1Text", &Camp1Text}, {"Camp2Text", &Camp2Text}, {"TimeRemainingText", &TimeRemainingText},
                           {"Camp1ChoiceBtnText", &Camp1ChoiceBtnText}, {"Camp2ChoiceBtnText", &Camp2ChoiceBtnText},
                           {"JoinBtnText", &JoinBtnText}, {"Title", &Title}, {"Rule1Text", &Rule1Text},
                           {"Rule2Text", &Rule2Text}, {"Tips", &Tips}});
    RefreshChosen();
    Set(Title.get(), ScreenUtil::Text(40026));
    Set(Rule1Text.get(), ScreenUtil::Text(40027));
    Set(Rule2Text.get(), ScreenUtil::Text(40028));
    PlayeData& p = PlayeData::Instance();
    // Id 0 is replaced in the shared player data, and before Texts(), which looks the topic row up
    // by this id.
    if (p.TodayTopicExcelId == 0) p.TodayTopicExcelId = 1;
    const TopicTexts t = Texts();
    Set(Camp1ChoiceBtnText.get(), t.camp1);
    Set(Camp2ChoiceBtnText.get(), t.camp2);
    Set(Tips.get(), t.title);
    // The camp with fewer passes is preselected; a tie preselects camp 1.
    campNum = p.team1PassCount > p.team2PassCount ? 2 : 1;
}

// With todayCamp at 0, or anything but 1 and 2, no label is touched.
void UIMatchSelectCamp::RefreshChosen() {
    const int camp = PlayeData::Instance().todayCamp;
    if (camp != 1 && camp != 2) return;
    Set((camp == 2 ? Camp2ChoiceBtnText : Camp1ChoiceBtnText).get(), "已选择");
    Set(JoinBtnText.get(), "加入" + TextOf((camp == 2 ? Camp2Text : Camp1Text).get()));
}

void UIMatchSelectCamp::OnEventListen() {
    auto listen = [this](engine::Ref<engine::Button>& button, std::function<void()> action) {
        if (button) ListenWidgetEvent(button->onClick, std::move(action));
    };
    listen(CloseBtn, [this] { Click(), Close(); });
    listen(GiveUpBtn, [this] { Click(), Close(); });
    listen(Camp1ChoiceBtn, [this] { ChooseCamp(1); });
    listen(Camp2ChoiceBtn, [this] { ChooseCamp(2); });
    // The camp pictures work as further choice buttons, but only where their own object carries a
    // Button.
    for (auto [image, camp] : {std::pair{Camp1Image.get(), 1}, {Camp2Image.get(), 2}})
        if (image)
            if (auto* button = image->sceneObject()->GetComponent<engine::Button>())
                ListenWidgetEvent(button->onClick, [this, camp] { ChooseCamp(camp); });
    listen(JoinBtn, [this] { JoinBtnClick(); });
}

// Only changes what the join button will send; the request itself waits for JoinBtnClick. A
// nonzero todayCamp means the day's camp is settled, so the choice is then left as it is.
void UIMatchSelectCamp::ChooseCamp(int camp) {
    Click();
    if (PlayeData::Instance().todayCamp != 0) {
        engine::Log::Info("已选择阵营");
        return;
    }
    engine::Log::Info(camp == 1 ? "选择阵营1" : "选择阵营2");
    // The mark is the button's second child. Both buttons are updated each time, so choosing camp
    // 2 also clears camp 1's mark.
    auto mark = [](engine::Button* button, bool shown) {
        if (!button) return;
        if (engine::Transform* m = button->transform()->GetChild(1)) m->sceneObject()->SetActive(shown);
    };
    mark(Camp1ChoiceBtn.get(), camp == 1);
    mark(Camp2ChoiceBtn.get(), camp == 2);
    Set(JoinBtnText.get(), "加入" + TextOf((camp == 1 ? Camp1ChoiceBtnText : Camp2ChoiceBtnText).get()));
    campNum = camp;
    SaveGameController::Instance().SaveGame(true);
}

// Sends the join, then asks for the camp data, and goes on only after both succeed. joining drops
// further clicks until release runs. Replies can arrive after this screen has closed, so the
// callbacks test self before touching a member.
void UIMatchSelectCamp::JoinBtnClick() {
    Click();
    if (joining) return;
    joining = true;
    engine::Log::Info("进入今日话题界面，并弹出玩家选择的队伍分配弹窗");
    ScreenUtil::Alive<UIMatchSelectCamp> self(this);
    auto release = [self] {
        if (self) self->joining = false;
    };
    // release is also the last callback of both requests, so a join that stops at either one makes
    // the button usable again.
    TopicSystem::Instance().SendMessage_TopicJion(campNum, [self, release] {
        TopicSystem::Instance().SendMessage_TopicCampMain(
            1, 40,
            [self, release] {
                release();
                // Nothing closes until the new screen exists: a null ui leaves the camp choice up
                // for another try. If the camp choice has closed meanwhile, the topic screen still
                // opens and only the Close is skipped.
                ScreenOpeners::Open("UIMatchTodayTopicMain", [self](UIBase* ui) {
                    if (!ui) return;
                    if (UIManager* m = UIManager::Instance(); m && m->IsHasUI(EUIType::UIMatchMain))
                        m->CloseUI(EUIType::UIMatchMain);
                    if (self) self->Close();
                    ScreenOpeners::Open("UIMatchTeamAllocation");
                });
            },
            release);
    }, release);
}

std::string UIMatchSelectCamp::TimeRemaining(int hour, int minute, int second) {
    // Counts down to the day's last second: 12:34:56 gives 11, 25 and 3, and 23:59:59 gives three
    // zeros. Subtracting from 59 needs no borrow between the parts.
    return engine::Format(ScreenUtil::Text(40029), 23 - hour, 59 - minute, 59 - second);
}

void UIMatchSelectCamp::DoUpdate(int) {
    // The contest's day ends at 00:00 UTC+8 of the server's clock.
    const int s = ServerClock::SecondsIntoUtc8Day();
    Set(TimeRemainingText.get(), TimeRemaining(s / 3600, s / 60 % 60, s % 60));
}

// ---- camp allocation -------------------------------------------------------------------

UIMatchTeamAllocation::UIMatchTeamAllocation() {
    type = EUIType::UIMatchTeamAllocation;
    asset_name = "UI_MatchTeamAllocation";
}

// Name, picture, colour and sentence all follow todayCamp, so it must be set before this opens.
// Any value other than 1 is shown as camp 2, and a missing topic row gives an empty name.
void UIMatchTeamAllocation::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    Bind<engine::Button>(b, {{"CloseBtn", &CloseBtn}, {"ConfirmBtn", &ConfirmBtn}});
    Bind<engine::Image>(b, {{"Camp1Image", &Camp1Image}, {"Camp2Image", &Camp2Image}, {"ColorImage", &ColorImage}});
    Bind<engine::Text>(b, {{"Tips", &Tips}, {"CampName", &CampName}, {"Title", &Title}});
    const bool first = PlayeData::Instance().todayCamp == 1;
    const TopicTexts t = Texts();
    const std::string name = first ? t.camp1 : t.camp2;
    Set(CampName.get(), name);
    if (ColorImage)
        AyncSpriteLoader::LoadHide(ColorImage.get(), AyncSpriteLoader::FromPath(
                                                         first ? "UI/Texture/Match/ms_pic_09" : "UI/Texture/Match/ms_pic_09_02", ".png"));
    Set(Tips.get(), engine::Format(first ? "你被分配到<color=#48b7d7>{0}</color>" : "你被分配到<color=#e44869>{0}</color>", name));
    Show(Camp1Image.get(), first);
    Show(Camp2Image.get(), !first);
    Set(Title.get(), ScreenUtil::Text(40030));
}

// Replaces the two texts only; the pictures keep the camp picked in DoStart.
void UIMatchTeamAllocation::InterfaceRefresh(const std::string& tips, const std::string& campName) {
    Set(Tips.get(), tips);
    Set(CampName.get(), campName);
}

void UIMatchTeamAllocation::OnEventListen() {
    for (engine::Ref<engine::Button>* b : {&CloseBtn, &ConfirmBtn})
        if (*b) ListenWidgetEvent((*b)->onClick, [this] { Click(), Close(); });
}

// ---- topic main ------------------------------------------------------------------------

UIMatchTodayTopicMain::UIMatchTodayTopicMain() {
    type = EUIType::UIMatchTodayTopicMain;
    asset_name = "UI_MatchTodayTopicMain";
}

std::string UIMatchTodayTopicMain::DishCount(int count) {
    return engine::Format("{0}菜", std::clamp(count, 0, 99999));
}

float UIMatchTodayTopicMain::BarFill(int team1, int team2) {
    // Widened first, because two large int counts could overflow when added. Passes of 3 and 1
    // fill 0.75 of the bar; the zero test avoids dividing by zero.
    const long long sum = static_cast<long long>(team1) + team2;
    if (sum == 0) return 0.5f;
    return static_cast<float>(static_cast<double>(team1) / static_cast<double>(sum));
}

void UIMatchTodayTopicMain::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    Bind<engine::Button>(b, {{"PlayBtn", &PlayBtn}, {"SettingBtn", &SettingBtn}, {"ReturnBtn", &ReturnBtn}});
    Bind<engine::Text>(b, {{"MyCampText", &MyCampText}, {"Camp1Text", &Camp1Text}, {"Camp2Text", &Camp2Text},
                           {"Camp1Num", &Camp1Num}, {"Camp2Num", &Camp2Num}, {"ChallengeNum1", &ChallengeNum1},
                           {"ChallengeNum2", &ChallengeNum2}, {"TopicTips", &TopicTips}});
    ContentSpacer = b->Widget<engine::RectTransform>("ContentSpacer");
    VerticalLayout = b->Widget<engine::VerticalLayoutGroup>("VerticalLayout");
    ShopScrollView = b->Widget<engine::ScrollRect>("ShopScrollView");
    Bind<engine::SceneObject>(b, {{"TeamASkin", &TeamASkin}, {"TeamBSkin", &TeamBSkin}, {"IAddSkin", &IAddSkin}});
    ScoreImage = b->Widget<engine::Image>("ScoreImage");
    if (UIManager* ui = UIManager::Instance(); ui && ui->IsHasUI(EUIType::UIMatchGame)) ui->CloseUI(EUIType::UIMatchGame);

    PlayeData& p = PlayeData::Instance();
    const TopicTexts t = Texts();
    Set(TopicTips.get(), t.title);
    Set(Camp1Text.get(), t.camp1);
    Set(Camp2Text.get(), t.camp2);
    // Reads the name back from the label, so it must follow the two lines that set the camp names.
    Set(MyCampText.get(), "我的阵营：" + TextOf((p.todayCamp == 1 ? Camp1Text : Camp2Text).get()));
    Set(Camp1Num.get(), engine::Format("{0}菜", p.team1PassCount));
    Set(Camp2Num.get(), engine::Format("{0}菜", p.team2PassCount));
    Set(ChallengeNum1.get(), std::to_string(p.team1PlayCount));
    Set(ChallengeNum2.get(), std::to_string(p.team2PlayCount));
    if (ScoreImage) ScoreImage->SetFillAmount(BarFill(p.team1PassCount, p.team2PassCount));
    BuildRows(true);
    BuildRows(false);
    LayOutScroll();
    // The lists' heights are known once the screen has been laid out shown: the layout is
    // taken again on the next frame.
    b->StartRoutine([](UIMatchTodayTopicMain* self) -> engine::Routine {
        // self is a parameter, not a capture: a coroutine keeps parameters in its own frame, while
        // captures would be lost with the temporary lambda before the routine resumes.
        co_await engine::NextFrame{};
        self->LayOutScroll();
    }(this));

    // Without this settings row there is no limit. With a value of 3 the button locks once three
    // passes are counted, and nothing here unlocks it while the screen stays open.
    const auto limit = CSVSetting::GetSetting(2);
    if (limit && p.TodayPassCountTopic >= limit->value() && PlayBtn) {
        PlayBtn->SetInteractable(false);
        if (engine::Transform* label = PlayBtn->transform()->GetChild(0))
            if (auto* text = label->sceneObject()->GetComponent<engine::Text>()) text->SetText("挑战已达上限");
        engine::Ref<engine::Image> image = PlayBtn->image();
        KStore::AssetManager::Instance().LoadAssetAsync<engine::Material>(
            "UI/Materials/LoadInTime/UI_Gray",
            [image](KStore::AssetResult<engine::Material> m) {
                if (image && m) image->SetMaterial(m);
            },
            ".mat");
    }
}

// Clones the camp's template once per usable dish, under the template's own parent. Rows are only
// added, so a second call for the same camp would double its list.
void UIMatchTodayTopicMain::BuildRows(bool campA) {
    engine::SceneObject* rowTemplate = (campA ? TeamASkin : TeamBSkin).get();
    if (!rowTemplate) return;
    PlayeData& p = PlayeData::Instance();
    const auto& list = campA ? TopicSystem::Instance().teamASkinInfo : TopicSystem::Instance().teamBSkinInfo;
    const int ownCamp = campA ? 1 : 2;
    engine::Transform* parent = rowTemplate->transform()->parent();
    int n = 0;
    for (const PBNS::SkinInfo& entry : list) {
        // Skipped entries do not advance n, so they leave no gap in the ranks: ids 5, 0, 8 with
        // table rows for 5 and 8 are numbered 1 and 2.
        if (entry.id() == 0) continue;
        auto skin = CSVSkin::GetSkin(entry.id());
        if (!skin) continue;
        ++n;
        engine::SceneObject* row = engine::Instantiate(rowTemplate, parent);
        if (!row) continue;
        if (auto* image = row->GetComponent<engine::Image>())
            AyncSpriteLoader::LoadHide(image, AyncSpriteLoader::FromPath(skin->skinImage(), ".png"));
        // Texts are found by child position: under the row's first child come the name, a holder
        // with the rank inside, and the count. Reordering them in the layout would misplace the
        // values.
        engine::Transform* info = row->transform()->GetChild(0);
        auto textAt = [](engine::Transform* t) { return t ? t->sceneObject()->GetComponent<engine::Text>() : nullptr; };
        if (info) {
            Set(textAt(info->GetChild(0)), skin->skinName());
            if (engine::Transform* rank = info->GetChild(1)) Set(textAt(rank->GetChild(0)), std::to_string(n));
            Set(textAt(info->GetChild(2)), DishCount(entry.count()));
        }
        row->SetActive(true);
        // The id alone is not enough, since both camps may list the same dish; the player also
        // needs a pass today and this list's camp. If an id occurs twice, the later row wins.
        if (entry.id() == p.playerSkinId && p.TodayPassCountTopic > 0 && p.todayCamp == ownCamp) {
            myAddSkin = row;
            haveMyAddFood = true;
            // In camp 2's list, rows 3, 6, 9 and so on get the mirrored marker. Its first child is
            // turned as well, so the two half turns cancel out and the child faces forward.
            if (!campA && n % 3 == 0) {
                isteamBNum3 = true;
                if (IAddSkin) {
                    IAddSkin->transform()->SetLocalEulerAngles({0, 180, 0});
                    if (engine::Transform* c = IAddSkin->transform()->GetChild(0)) c->SetLocalEulerAngles({0, 180, 0});
                }
            }
            if (IAddSkin) IAddSkin->transform()->SetParent(row->transform(), false);
            engine::Log::Info("我加的菜: " + std::to_string(n));
        }
    }
}

// Called at start and again a frame later, so it sets absolute sizes and can be repeated. The
// scroll position comes last, once the content's height is settled.
void UIMatchTodayTopicMain::LayOutScroll() {
    if (ContentSpacer) {
        engine::Transform* parent = ContentSpacer->parent();
        auto height = [parent](int index) {
            engine::Transform* c = parent ? parent->GetChild(index) : nullptr;
            if (auto* r = dynamic_cast<engine::RectTransform*>(c)) {
                // Forces a layout pass first, as the rect could otherwise still hold the height
                // from before the rows were added.
                engine::LayoutRebuilder::ForceRebuildLayoutImmediate(r);
                return r->rect().height;
            }
            return 0.0f;
        };
        const float a = height(1), b = height(2);
        // The spacer fills what the two lists leave of 1080: heights of 400 and 300 give it 380.
        // Longer lists leave its size alone, so it never gets a negative height.
        if (a + b < 1080) ContentSpacer->SetSizeDelta({100, 1080 - a - b});
        Show(ContentSpacer->sceneObject(), true);
    }
    if (VerticalLayout) {
        VerticalLayout->sceneObject()->SetActive(true);
        if (auto* r = dynamic_cast<engine::RectTransform*>(VerticalLayout->transform()))
            engine::LayoutRebuilder::ForceRebuildLayoutImmediate(r);
    }
    if (ShopScrollView) {
        ShopScrollView->sceneObject()->SetActive(true);
        ShopScrollView->SetEnabled(true);
        ShopScrollView->SetVerticalNormalizedPosition(0);
    }
}

// Once an own dish was found, its marker shows only while a touch, mouse button or key is held.
// The checks stop at the first one held.
void UIMatchTodayTopicMain::DoUpdate(int) {
    if (haveMyAddFood && IAddSkin) {
        bool held = engine::Input::TouchCount() > 0;
        for (int button = 0; button < 3 && !held; ++button) held = engine::Input::GetMouseButton(button);
        for (int k = static_cast<int>(engine::KeyCode::None) + 1; k < static_cast<int>(engine::KeyCode::Count) && !held; ++k)
            held = engine::Input::GetKey(static_cast<engine::KeyCode>(k));
        IAddSkin->SetActive(held);
    }
    if (myAddSkin && IAddSkin) {
        // The position is taken afresh from the row on each update, so the marker follows
        // scrolling and the 85 offset does not add up. The offset is in world space because a
        // marker turned by 180 degrees has its own x axis reversed.
        engine::Transform* marker = IAddSkin->transform();
        marker->SetPosition(myAddSkin->transform()->position());
        marker->SetLocalEulerAngles({0, isteamBNum3 ? 180.0f : 0.0f, 0});
        // The mirrored marker sits to the row's left, the plain one to its right.
        marker->Translate({isteamBNum3 ? -85.0f : 85.0f, 0, 0}, engine::Space::World);
    }
}

void UIMatchTodayTopicMain::OnEventListen() {
    auto listen = [this](engine::Ref<engine::Button>& button, std::function<void()> action) {
        if (button) ListenWidgetEvent(button->onClick, std::move(action));
    };
    listen(PlayBtn, [] {
        Click();
        ScreenOpeners::Open("UIMatchPlay", [](UIBase* ui) {
            // A null ui also fails the cast, so a failed open is ignored.
            if (auto* play = dynamic_cast<UIMatchPlay*>(ui)) {
                play->playType = 2;
                play->ShowTxt();
            }
        });
    });
    listen(SettingBtn, [] {
        Click();
        ScreenOpeners::Open("UIMatchSetting");
    });
    listen(ReturnBtn, [this] {
        Click();
        ScreenUtil::Alive<UIMatchTodayTopicMain> self(this);
        // Closes only after the main screen has opened, so a failed open leaves this one in place.
        ScreenOpeners::Open("UIMatchMain", [self](UIBase* ui) {
            if (ui && self) self->Close();
        });
    });
}
