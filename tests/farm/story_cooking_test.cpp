// The story levels and the chooser, and the cooking side game.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/render/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "farm/Cooking.h"
#include "farm/FarmScreens.h"
#include "farm/ImgObjManager.h"
#include "farm/StoryScenes.h"
#include "tests/farm/FarmFixture.h"

namespace {

using farmtest::FarmTest;

// Returns a reference to one static string, which the next call overwrites. Copy the result if it
// has to last beyond that.
const std::string& ActiveScene() {
    static std::string name;
    name = engine::SceneManager::GetActiveScene().name();
    return name;
}

// Looks through the pool's collected kinds and gives 0 for a kind that is not among them. The pool
// must exist when this is called.
int Counted(Const::CollectionType kind) {
    for (const auto& [k, n] : ImgObjManager::Instance()->GetCollectionsNum())
        if (k == kind) return n;
    return 0;
}

// Plays the level from the poke clip to the popup. The clips run on the test clock, while taps,
// drains and screen animations need frames, so the test moves both.
TEST_F(FarmTest, TheFunLevelsPokeBarFillsOnQuickStillTapsAndDrains) {
    ASSERT_TRUE(Boot());
    engine::SceneManager::LoadScene("Recall02");
    Frames(3);
    ASSERT_EQ(ActiveScene(), "Recall02");
    EXPECT_EQ(UIMaFengWoPoke::Instance(), nullptr);
    clock.Advance(0.5);  // half the poke clip
    Frames(3);
    UIMaFengWoPoke* poke = UIMaFengWoPoke::Instance();
    ASSERT_NE(poke, nullptr);
    ASSERT_TRUE(poke->imgProgress && poke->txtExplain && poke->goHint);
    engine::Vector2 p{360, 700};

    // A finger that moved, and a tap held over a second, add nothing.
    Swipe({p, {p.x + 30, p.y}});
    EXPECT_FALSE(poke->goHint->activeSelf());
    EXPECT_TRUE(poke->txtExplain->sceneObject()->activeSelf());
    // Pressed for 60 frames before lifting, which makes the touch too long to count as a tap.
    engine::Input::QueueTouch(0, engine::TouchPhase::Began, p);
    Frames(60);
    engine::Input::QueueTouch(0, engine::TouchPhase::Ended, p);
    Frames(2);
    // Exactly 0 means that neither gesture added anything, and that the drain does not pull an
    // empty bar below zero.
    EXPECT_EQ(poke->imgProgress->fillAmount(), 0);

    Tap(p);
    EXPECT_EQ(poke->txtExplain->text(), "加油！！！");
    float afterOne = poke->imgProgress->fillAmount();
    // A tap adds 0.15 and a frame drains 0.01. The tolerance allows for none, one or two drained
    // frames within the tap.
    EXPECT_NEAR(afterOne, 0.15f - 0.01f, 0.011f);
    Frames(5);  // the bar drains a hundredth per screen update
    // Five frames at 0.01 take off 0.05.
    EXPECT_NEAR(poke->imgProgress->fillAmount(), afterOne - 0.05f, 1e-4);
    // The taps are counted so that the loops below end even if the bar stops filling; the test
    // then fails at a check and does not hang.
    int taps = 1;
    while (poke->imgProgress->fillAmount() < 0.5f && taps < 20) Tap(p), ++taps;
    EXPECT_EQ(poke->txtExplain->text(), "快成功啦！");
    // The instance is tested first, because the screen closes itself after success and its members
    // must not be read then.
    while (UIMaFengWoPoke::Instance() && poke->rectTransSuccess && !poke->rectTransSuccess->sceneObject()->activeSelf() &&
           taps < 40)
        Tap(p), ++taps;
    ASSERT_TRUE(poke->rectTransSuccess->sceneObject()->activeSelf());
    // Filling the bar does not hand out the honey yet: it is counted once the badge and the nest's
    // end have played.
    EXPECT_EQ(Counted(Const::CollectionType::HONEY), 0);
    Seconds(1.3f);  // the success badge, then the nest's end
    EXPECT_EQ(UIMaFengWoPoke::Instance(), nullptr);
    EXPECT_EQ(Counted(Const::CollectionType::HONEY), 1);
    clock.Advance(1.0);  // the poke clip's length
    Frames(3);
    UICollectionTip* tip = UICollectionTip::Instance();
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(tip->imgList.size(), 1u);
    EXPECT_EQ(tip->imgList[0]->GetComponentInChildren<engine::Text>(true)->text(), "01");
    // Closing it in a story scene goes back to the farm instead of banking.
    int money = Manager::GameManager::Instance()->playerManager->playerData().GetMoney();
    tip->btnReturn->onClick.Invoke();
    Seconds(0.6f);
    EXPECT_EQ(ActiveScene(), "Main");
    EXPECT_EQ(Manager::GameManager::Instance()->playerManager->playerData().GetMoney(), money);
}

// Four pieces have to reach the target before the fire can be lit. A wrong drop comes first, to
// show that it neither solves a piece nor loses it.
TEST_F(FarmTest, TheExploreLevelsCornIsSolvedOverTheTargetOnlyThenIgnited) {
    ASSERT_TRUE(Boot());
    engine::SceneManager::LoadScene("Recall01");
    Frames(3);
    UIIgnite* ignite = UIIgnite::Instance();
    ASSERT_NE(ignite, nullptr);
    ASSERT_TRUE(ignite->btnIgnite);
    EXPECT_FALSE(ignite->btnIgnite->interactable());
    EXPECT_EQ(puzzlesManager::Instance()->GetPuzzlesNum(PuzzuleType::BakedCorn), 4);
    engine::SceneObject* part = engine::SceneObject::Find("part");
    engine::SceneObject* decode = engine::SceneObject::Find("Decode");
    ASSERT_TRUE(part && decode);
    // The swipes work in screen pixels, so the target's world position is converted once here.
    engine::Vector2 target = ScreenOf(decode->transform()->position());

    // Dropped elsewhere, a piece jumps back.
    engine::Transform* corn0 = part->transform()->GetChild(0);
    engine::Vector3 start = corn0->position();
    engine::Vector2 from = ScreenOf(start);
    Swipe({from, {from.x + 60, from.y + 40}, {from.x + 120, from.y + 60}});
    // Compared exactly: the piece is put back at its stored position and not somewhere near it.
    EXPECT_EQ(corn0->position().x, start.x);
    EXPECT_TRUE(corn0->sceneObject()->activeSelf());

    for (int i = 0; i < 4; ++i) {
        // Solved pieces are switched off but stay children of "part", so the index still finds the
        // next one.
        engine::Transform* corn = part->transform()->GetChild(i);
        engine::Vector2 at = ScreenOf(corn->position());
        engine::Input::QueueTouch(0, engine::TouchPhase::Began, at);
        Frames(1);
        engine::Input::QueueTouch(0, engine::TouchPhase::Moved, {(at.x + target.x) / 2, (at.y + target.y) / 2});
        Frames(1);
        engine::Input::QueueTouch(0, engine::TouchPhase::Moved, target);
        Frames(1);
        EXPECT_FALSE(corn->sceneObject()->activeSelf()) << i;  // solved before the finger lifts
        // The button stays locked after pieces 0, 1 and 2, and opens with the fourth, i == 3.
        EXPECT_EQ(ignite->btnIgnite->interactable(), i == 3) << i;
        // The finger is lifted although the piece is solved already, so that the next piece starts
        // with a new touch.
        engine::Input::QueueTouch(0, engine::TouchPhase::Ended, target);
        Frames(2);
    }
    ignite->btnIgnite->onClick.Invoke();
    EXPECT_EQ(UIIgnite::Instance(), nullptr);
    EXPECT_EQ(Counted(Const::CollectionType::CORN), 1);
    auto* anim = engine::FindObjectOfType<engine::Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo().name, "BakedCorn");
    // Two seconds are the full length of the BakedCorn clip, after which the popup opens.
    clock.Advance(2.0);
    Frames(3);
    ASSERT_NE(UICollectionTip::Instance(), nullptr);
    UICollectionTip::Instance()->btnConfirm->onClick.Invoke();
    Seconds(0.6f);
    // Confirming leads back to the farm from a story scene, just as the return button does in the
    // poke level.
    EXPECT_EQ(ActiveScene(), "Main");
}

TEST_F(FarmTest, TheChooserZoomsOntoAPictureAndLoadsItsScene) {
    ASSERT_TRUE(Boot());
    UIMenu* menu = UIMenu::Instance();
    ASSERT_NE(menu, nullptr);
    menu->RecallEvent();
    Seconds(1.0f);
    // Holding the shared pointer keeps the screen's object alive past its closing, so reading it
    // later in the test is valid.
    std::shared_ptr<UIRecall> recall = UIRecall::SharedInstance();
    ASSERT_TRUE(recall && recall->_btnFarming && recall->_imgBGRectTrans);
    EXPECT_NEAR(recall->_imgBGRectTrans->anchoredPosition().x, 0, 1e-3);
    // The board has its own reference, which is tested again before use because the screen may be
    // gone by then.
    engine::Ref<engine::RectTransform> board = recall->_imgBGRectTrans;
    recall->_btnFarming->onClick.Invoke();
    Seconds(0.5f);
    ASSERT_TRUE(board);
    EXPECT_GT(board->localScale().x, 1.5f);  // zooming in towards 2.1
    EXPECT_LT(board->localScale().x, 2.1f);
    // 0.8 s after the click the zoom is done, the screen has closed and the picture's scene is
    // active.
    Seconds(0.3f);
    EXPECT_EQ(UIRecall::Instance(), nullptr);
    EXPECT_EQ(ActiveScene(), "Main");

    menu->RecallEvent();
    Seconds(1.0f);
    UIRecall::Instance()->_btnExplore->onClick.Invoke();
    Seconds(0.8f);
    EXPECT_EQ(ActiveScene(), "Recall01");
}

TEST_F(FarmTest, TheChoosersReturnSlidesTheBoardOffThenCloses) {
    ASSERT_TRUE(Boot());
    UIMenu::Instance()->RecallEvent();
    Seconds(1.0f);
    std::shared_ptr<UIRecall> recall = UIRecall::SharedInstance();
    ASSERT_TRUE(recall && recall->_btnReturn && recall->_imgBGRectTrans);
    engine::Ref<engine::RectTransform> board = recall->_imgBGRectTrans;
    // The board's x once it is just out of sight on the right: half the width of the black backing
    // plus half its own. With widths of 720 and 600 that is 360 + 300 = 660, which puts its left
    // edge at 360, the right border.
    const float offRight = 0.5f * recall->_imgBlackRectTrans->rect().width + 0.5f * board->sizeDelta().x;
    recall->_btnReturn->onClick.Invoke();
    Seconds(0.35f);
    ASSERT_TRUE(board);
    // Out-quart has covered 1 - 0.5^4, about 94 percent, at half time, so a bound of half the way
    // leaves ample room for frame timing, and an even slide would come out much lower than the
    // real one.
    EXPECT_GT(board->anchoredPosition().x, 0.5f * offRight);  // out-quart: most of the way at half time
    EXPECT_LT(board->anchoredPosition().x, offRight);
    EXPECT_NE(UIRecall::Instance(), nullptr);
    Seconds(0.45f);
    EXPECT_EQ(UIRecall::Instance(), nullptr);
    EXPECT_EQ(ActiveScene(), "Main");
}

TEST_F(FarmTest, AClipTheAnimatorLacksLastsNothingAfterAnError) {
    engine::SceneObject* go = engine::SceneObject::Create("Nest");
    auto* animator = go->AddComponent<engine::Animator>();
    // The animator knows this one clip, so asking it for BakedCorn is the failing case. A null
    // animator is treated the same way: length 0 and a logged error, no crash.
    animator->AddClip("MaFengWoPoke", 1.5f);
    const struct {
        const engine::Animator* animator;
        const char* clip;
        float length;
        bool error;
    } cases[] = {{animator, "MaFengWoPoke", 1.5f, false}, {animator, "BakedCorn", 0, true}, {nullptr, "MaFengWoPoke", 0, true}};
    for (const auto& c : cases) {
        // A new capture for each case, so a message from an earlier one cannot answer for a later
        // one. Has() is compared with c.error, so an unwanted message fails as well.
        engine::LogCapture log;
        EXPECT_EQ(LevelControlBase::GetAnimLength(c.animator, c.clip), c.length) << c.clip;
        EXPECT_EQ(log.Has("未找到该动画..."), c.error) << c.clip;
    }
}

TEST_F(FarmTest, TheCookingScreensButtonsAndItsExitScreen) {
    // The start scene moves on to BCMain by itself, so a false result from Boot() is accepted if
    // that scene is active.
    ASSERT_TRUE(Boot("CookingStart") || ActiveScene() == "BCMain");
    ASSERT_EQ(ActiveScene(), "BCMain");
    UIMain* main = UIMain::Instance();
    ASSERT_TRUE(main && main->UIRoastDuck && main->luoshifenBtn && main->AgeAppropriateTipsBtn && main->SLPanel);
    EXPECT_FALSE(main->AgeAppropriateTipsBtn->sceneObject()->activeSelf());
    main->AgeAppropriateTipsBtn->onClick.Invoke();
    EXPECT_TRUE(main->SLPanel->sceneObject()->activeSelf());
    Seconds(0.4f);
    // The tips panel's first child grows as it opens and has to reach full size within 0.4 s.
    EXPECT_NEAR(main->SLPanel->transform()->GetChild(0)->localScale().x, 1, 1e-4);
    main->SLTipsConfireBtn->onClick.Invoke();
    EXPECT_FALSE(main->SLPanel->sceneObject()->activeSelf());
    main->TestRealNameBtn->onClick.Invoke();
    EXPECT_TRUE(Logged("点击实名认证测试按钮"));

    // A dish button hides the screen; the dish screens' exit comes up by itself and shows
    // the same one again.
    for (auto* dish : {&main->UICreateDishBtn, &main->UIRoastDuck, &main->UISkewer}) {
        ASSERT_TRUE(*dish);
        (*dish)->onClick.Invoke();
        EXPECT_FALSE(main->Root()->activeSelf());
        Frames(3);
        ASSERT_NE(UIluoshifen::Instance(), nullptr) << (*dish)->name() << " leaves no way back";
        UIluoshifen::Instance()->Btn_Exit->onClick.Invoke();
        Frames(2);
        // The same pointer as before: a dish button merely hides the cooking screen, and leaving
        // brings that object back. The shop and noodle buttons below close it, so there a new one
        // is made.
        EXPECT_EQ(UIMain::Instance(), main);
        EXPECT_TRUE(main->Root()->activeSelf());
        EXPECT_EQ(UIluoshifen::Instance(), nullptr) << "the exit screen stays closed while the cooking screen shows";
    }

    // The steak and roast-duck shop scenes open the exit screen as the noodle scene does.
    for (auto scene : {&UIMain::niupaiBtn, &UIMain::kaoyaBtn}) {
        // The buttons are named by member pointers and looked up on the current main, because each
        // round ends with a new cooking screen.
        ASSERT_TRUE(main->*scene);
        // Copied before the click, which closes the screen that owns the button.
        const std::string name = (main->*scene)->name();
        (main->*scene)->onClick.Invoke();  // closes this cooking screen
        Frames(4);
        ASSERT_NE(UIluoshifen::Instance(), nullptr) << name;
        UIluoshifen::Instance()->Btn_Exit->onClick.Invoke();
        Frames(2);
        // The old pointer belongs to the closed screen, so main is fetched again before the next
        // round uses it.
        main = UIMain::Instance();
        ASSERT_NE(main, nullptr);
    }

    // The noodle button closes it and loads the noodle scene, whose exit opens a new one.
    main->luoshifenBtn->onClick.Invoke();
    EXPECT_EQ(UIMain::Instance(), nullptr);
    Frames(4);
    EXPECT_EQ(ActiveScene(), "pictureScene");
    ASSERT_NE(UIluoshifen::Instance(), nullptr);
    UIluoshifen::Instance()->Btn_Exit->onClick.Invoke();
    Frames(2);
    EXPECT_NE(UIMain::Instance(), nullptr);
    // 0.0169 s is 16.9 ms, and the fraction is cut off and not rounded up to 17.
    EXPECT_EQ(DeliciousFoodManager::FrameMilliseconds(0.0169f), 16);
}

TEST_F(FarmTest, TheTaskEditorChangesOnlyTheFirstEntryOfAnId) {
    // A reference to the manager's own list, so the edits made through the other manager are
    // visible here.
    auto& list = TaskManager::Instance().DailyTaskList;
    list = {{1, TaskBtnType::Hide, 0, 0}, {2, TaskBtnType::Hide, 0, 0}, {2, TaskBtnType::Hide, 0, 0}};
    TaskCollectionManager::Instance().RefreshButon(2, TaskBtnType::Receive);
    // No entry has id 9. The call must leave the list as it is and not add one.
    TaskCollectionManager::Instance().RefreshButon(9, TaskBtnType::Start);
    EXPECT_EQ(list[1].taskBtnType, TaskBtnType::Receive);
    EXPECT_EQ(list[2].taskBtnType, TaskBtnType::Hide);
    // Takes out the first entry with id 2, the one set to Receive. The former third entry moves up
    // to index 1, still set to Hide.
    TaskCollectionManager::Instance().RemoveTask(2);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].taskBtnType, TaskBtnType::Hide);
}

}  // namespace

namespace {

TEST_F(FarmTest, TheRandomEventJoinsTheSceneAfterTheActiveOneInTheBuildList) {
    ASSERT_TRUE(Boot());
    EXPECT_EQ(engine::SceneManager::SceneNameByBuildIndex(engine::SceneManager::GetActiveScene().buildIndex()), "Main");
    UIManager::Instance()->OpenUIAsync<UIRandomEvent>();
    Frames(2);
    ASSERT_TRUE(UIRandomEvent::Instance() && UIRandomEvent::Instance()->btnJoin);
    // Joining loads the build index after that of the active scene: from Main that is Recall01.
    UIRandomEvent::Instance()->btnJoin->onClick.Invoke();
    Frames(2);
    EXPECT_EQ(ActiveScene(), "Recall01");
    // An index outside the build list gives an operation that has failed, not a null pointer, and
    // the active scene stays.
    EXPECT_TRUE(engine::SceneManager::LoadScene(999)->failed());
    EXPECT_EQ(ActiveScene(), "Recall01");
    // A clip the animator lacks is logged and lasts 0; a listed clip has its length.
    auto* anim = engine::FindObjectOfType<engine::Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(LevelControlBase::GetAnimLength(anim, "Nothing"), 0);
    EXPECT_TRUE(Logged("未找到该动画..."));
    EXPECT_EQ(LevelControlBase::GetAnimLength(anim, "BakedCorn"), 2.0f);
}

}  // namespace
