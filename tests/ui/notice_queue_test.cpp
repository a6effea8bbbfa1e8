/*
 * Checks how queued notices reach the screen: toasts, message boxes and confirms wait in
 * MessageManager, overlay toasts go through TipsManager, and each test reads the result from the
 * widgets of the opened screen. A call that adds a notice only queues it, so a frame has to run
 * before its screen can be examined. Each kind shows one notice at a time and independently of the
 * others, and ending or closing it frees the kind for the next. Screens are reached through
 * Instance(), which is null again after some of them close, so a pointer taken earlier must be
 * fetched anew.
 */
#include <gtest/gtest.h>

#include "core/AssetLoading.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "tests/support/RuntimeTest.h"
#include "ui/MessageManager.h"
#include "ui/NoticeScreens.h"
#include "ui/UIManager.h"

namespace {

// The notice screens from the packaged templates.
class NoticeQueueTest : public engine::testing::RuntimeTest {
protected:
    MessageManager& mm() { return *MessageManager::Instance(); }
    std::string ShownToast() {
        UITips* tips = UITips::Instance();
        if (!tips || !tips->IsActive()) return "<none>";
        return tips->binds()->TextTips->text();
    }
    // Needs an open confirm: the instance is used without a check.
    static engine::Button* ConfirmButton(const char* name) {
        return UITwiceConfirm::Instance()->GetWidgetBinds()->Widget<engine::Button>(name);
    }
};

TEST_F(NoticeQueueTest, EveryNoticeTemplatePassesItsBindsCheck) {
    // Installed before the first screen opens, because problems with a template's widgets are
    // reported as error lines while it opens.
    engine::LogCapture log;
    auto* m = UIManager::Instance();
    // The second pair of parentheses is needed: the comma between the template arguments would
    // otherwise split the macro's argument in two.
    EXPECT_NE((m->OpenUI<UITips, UITipsBinds>()), nullptr);
    EXPECT_NE((m->OpenUI<UIMessageBox, UIMessageBoxBinds>()), nullptr);
    EXPECT_NE(m->OpenUI<UITwiceConfirm>(), nullptr);
    EXPECT_NE((m->OpenUI<UINetworkWaiting, UINetworkWaitingBinds>()), nullptr);
    EXPECT_NE(m->OpenUI<UIOverlayTips>(), nullptr);
    EXPECT_NE(m->OpenUI<UITransitionsFade>(), nullptr);
    EXPECT_NE(m->OpenUI<UIReward>(), nullptr);
    EXPECT_NE(m->OpenUI<UINotice>(), nullptr);
    for (const std::string& line : log.Lines(engine::LogLevel::Error))
        EXPECT_EQ(line.rfind("==bundle log:", 0), 0u) << line;  // the asset system's own notes only
    EXPECT_EQ(m->Root()->sceneObject()->name(), "[UIRoot]");
    // Layers and bands: two Notice screens, three Message screens, three Default screens.
    EXPECT_EQ(UITips::Instance()->mCanvas()->sortingOrder(), 9000);
    // The second screen opened in this layer lies 100 above the first, so the order of the OpenUI
    // calls above is part of what is checked.
    EXPECT_EQ(UINetworkWaiting::Instance()->mCanvas()->sortingOrder(), 9100);
    EXPECT_EQ(UIMessageBox::Instance()->mCanvas()->sortingOrder(), 8000);
}

TEST_F(NoticeQueueTest, ToastsAreDeduplicatedCutAndTimed) {
    mm().AddTips("A");
    mm().AddTips("B");
    mm().AddTips("A");  // moves the waiting A to the back
    // Text and colour together decide what counts as a duplicate. The queue is now B, A, red B:
    // the second A replaced the first, while the red B stands beside the plain one.
    mm().AddTips("B", engine::Color(1, 0, 0, 1), false);  // another colour: queued again
    ASSERT_EQ(mm().TipsQueue().size(), 3u);
    EXPECT_EQ(mm().TipsQueue()[0].content, "B");
    EXPECT_EQ(mm().TipsQueue()[1].content, "A");

    Frames(1);
    EXPECT_EQ(ShownToast(), "B");
    EXPECT_TRUE(mm().IsShowTip());
    // The running toast ends inside this call, but its successor is only taken in the next frame.
    // A is then shown, with red B and C still waiting.
    mm().AddTips("C");  // cuts the toast on display
    EXPECT_EQ(ShownToast(), "<none>");
    Frames(1);
    EXPECT_EQ(ShownToast(), "A");  // the oldest waiting, not the newest

    // Visible 2 s plus the 0.3 s hide, on real time even with the game clock stopped.
    engine::Time::SetTimeScale(0);
    // At 20 ms a frame 110 frames are 2.2 s, just short of the 2.3 s a toast lasts, and the next
    // ten pass it.
    Frames(110);
    EXPECT_EQ(ShownToast(), "A");
    Frames(10);
    // Only says that A is gone, because the next toast may already have taken its place.
    EXPECT_NE(ShownToast(), "A");

    // Type3 shows no background and white text.
    engine::Time::SetTimeScale(1);
    // Runs until the last waiting toast has been taken, with 300 frames as a bound. The 130 frames
    // after it, 2.6 s, let that toast finish so that D does not cut it.
    for (int i = 0; i < 300 && !mm().TipsQueue().empty(); ++i) Frames(1);
    Frames(130);
    // Green is passed on purpose: the text still comes out white, so this style overrides the
    // colour it was given.
    mm().AddTips("D", engine::Color(0, 1, 0, 1), false);
    Frames(1);
    UITipsBinds* b = UITips::Instance()->binds();
    EXPECT_EQ(ShownToast(), "D");
    EXPECT_FALSE(b->tips_bg_1.root->activeSelf());
    EXPECT_FALSE(b->tips_bg_2.root->activeSelf());
    EXPECT_EQ(b->TextTips->color(), engine::Color::white());
}

TEST_F(NoticeQueueTest, EmptyToastEndsAtOnce) {
    mm().AddTips("");
    mm().AddTips("next");
    Frames(1);
    EXPECT_FALSE(mm().IsShowTip());  // the empty one ended inside its frame
    Frames(1);
    EXPECT_EQ(ShownToast(), "next");
}

TEST_F(NoticeQueueTest, ABusyKindIsNotTakenWhileItsScreenLoads) {
    std::vector<std::function<void()>> pending;
    KStore::AssetLoading::Hooks hooks;
    hooks.loadTemplateAsync = [&](int id, KStore::AssetLoading::TemplateCallback cb) {
        // The template is fetched now and only the answer is held back, which imitates a slow
        // load. Until the stored function runs, the screen counts as loading.
        engine::SceneObject* tpl = KStore::AssetLoading::LoadTemplate(id);
        pending.push_back([cb, tpl] { cb(tpl); });
    };
    KStore::AssetLoading::SetHooks(hooks);
    mm().AddTips("first");
    mm().AddTips("second");
    Frames(3);
    // Three frames passed, yet only one load was started and "second" is still queued: the kind is
    // busy from the moment an entry is taken, not from when its screen appears.
    EXPECT_EQ(pending.size(), 1u);
    EXPECT_EQ(mm().TipsQueue().size(), 1u);
    for (auto& p : pending) p();
    EXPECT_EQ(ShownToast(), "first");
}

TEST_F(NoticeQueueTest, ConfirmsShowInOrderAndTheFirstClickWins) {
    std::vector<std::string> ran;
    // The handler and label of the right button come before those of the left one. An empty label
    // falls back to the default, 取消 on the left here and 确定 on the right in the next box.
    mm().AddTwiceConfirmBox("one", [&] { ran.push_back("right1"); }, "好的", [&] { ran.push_back("left1"); }, "", "标题", true);
    mm().AddTwiceConfirmBox("two", [&] { ran.push_back("right2"); }, "", [&] { ran.push_back("left2"); }, "不要", "", false);
    Frames(1);
    UITwiceConfirm* c = UITwiceConfirm::Instance();
    ASSERT_NE(c, nullptr);
    UIWidgetBinds* b = c->GetWidgetBinds();
    EXPECT_EQ(b->Widget<engine::Text>("TextContent")->text(), "one");
    EXPECT_EQ(b->Widget<engine::Text>("text_confirm")->text(), "好的");
    EXPECT_EQ(b->Widget<engine::Text>("text_cancel")->text(), "取消");
    EXPECT_EQ(b->Widget<engine::Text>("title_Text")->text(), "标题");
    EXPECT_TRUE(b->Widget<engine::Button>("close_btn")->sceneObject()->activeSelf());  // its own flag

    c->ClickRightButton();  // the right (confirm) button runs the right handler
    c = UITwiceConfirm::Instance();
    EXPECT_EQ(ran, (std::vector<std::string>{"right1"}));
    EXPECT_EQ(c, nullptr);  // closed after the answer
    Frames(1);
    c = UITwiceConfirm::Instance();
    ASSERT_NE(c, nullptr);
    b = c->GetWidgetBinds();
    EXPECT_EQ(b->Widget<engine::Text>("TextContent")->text(), "two");
    EXPECT_EQ(b->Widget<engine::Text>("text_confirm")->text(), "确定");
    EXPECT_EQ(b->Widget<engine::Text>("text_cancel")->text(), "不要");
    EXPECT_FALSE(b->Widget<engine::Button>("close_btn")->sceneObject()->activeSelf());
    // A confirm queued without an item hides the item line, which is part of the same template.
    EXPECT_FALSE(b->Widget<engine::Transform>("useItem")->sceneObject()->activeSelf());
}

TEST_F(NoticeQueueTest, ASecondClickOnTheSameConfirmDoesNothing) {
    int left = 0, right = 0;
    // The order differs from AddTwiceConfirmBox: here the left handler comes first and the right
    // one second.
    mm().AddTwiceConfirm("q", [&] { ++left; }, [&] { ++right; }, "", false, "");
    Frames(1);
    UITwiceConfirm* c = UITwiceConfirm::Instance();
    ASSERT_NE(c, nullptr);
    // The first click closes the confirm, so this reference keeps the object alive for the second
    // click through c.
    std::shared_ptr<UIBase> keep = c->shared_from_this();
    ConfirmButton("button_cancel")->onClick.Invoke();
    c->ClickRightButton();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 0);
}

TEST_F(NoticeQueueTest, ItemLineAndCloseButtonRunNoHandler) {
    int handlers = 0;
    // This form starts with an item and its amount; the 30 appears in the item line.
    mm().AddTwiceConfirmBox(5, 30, "item", [&] { ++handlers; }, "", [&] { ++handlers; }, "", "", true);
    Frames(1);
    UIWidgetBinds* b = UITwiceConfirm::Instance()->GetWidgetBinds();
    engine::Transform* item = b->Widget<engine::Transform>("useItem");
    EXPECT_TRUE(item->sceneObject()->activeSelf());
    EXPECT_EQ(item->Find("Text")->GetComponent<engine::Text>()->text(), "30");
    b->Widget<engine::Button>("close_btn")->onClick.Invoke();
    EXPECT_EQ(UITwiceConfirm::Instance(), nullptr);
    EXPECT_EQ(handlers, 0);
    // Closing without an answer must free the kind as well, or later confirms would wait forever.
    EXPECT_FALSE(mm().IsShowConfirm());
}

TEST_F(NoticeQueueTest, AConfirmClosedByASceneUnloadLetsTheNextOneShow) {
    // Null handlers are allowed for a confirm that only informs.
    mm().AddTwiceConfirm("first", nullptr, nullptr, "", false, "");
    mm().AddTwiceConfirm("second", nullptr, nullptr, "", false, "");
    Frames(1);
    ASSERT_NE(UITwiceConfirm::Instance(), nullptr);
    engine::SceneManager::LoadScene("Start");  // the scene change closes what is not kept
    EXPECT_EQ(UITwiceConfirm::Instance(), nullptr);
    EXPECT_FALSE(mm().IsShowConfirm());
    Frames(1);
    ASSERT_NE(UITwiceConfirm::Instance(), nullptr);
    EXPECT_EQ(UITwiceConfirm::Instance()->GetWidgetBinds()->Widget<engine::Text>("TextContent")->text(), "second");
}

TEST_F(NoticeQueueTest, MessageBoxRunsItsHandlerOnceAndIsKept) {
    int ran = 0;
    mm().AddMessageBox("休息一下", [&] { ++ran; }, "知道了", false);
    mm().AddTips("toast");
    mm().AddTwiceConfirm("confirm", nullptr, nullptr, "", false, "");
    Frames(1);  // all three kinds in the same frame
    UIMessageBox* box = UIMessageBox::Instance();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->binds()->TextContent->text(), "休息一下");
    EXPECT_EQ(box->binds()->ButtonText->text(), "知道了");
    EXPECT_EQ(ShownToast(), "toast");
    EXPECT_NE(UITwiceConfirm::Instance(), nullptr);
    box->binds()->button_confirm->onClick.Invoke();
    // The box is hidden and not destroyed by the first click, so its button can still be invoked;
    // the handler was used up by then.
    box->binds()->button_confirm->onClick.Invoke();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(box->IsActive());
    EXPECT_EQ(UIMessageBox::Instance(), box);
}

TEST_F(NoticeQueueTest, NetworkWaitingDimsAfterHalfASecondAndOffersCancelAfterTen) {
    mm().ShowNetworkWaitingUI();
    UINetworkWaiting* w = UINetworkWaiting::Instance();
    ASSERT_NE(w, nullptr);
    UINetworkWaitingBinds* b = w->binds();
    EXPECT_EQ(b->TextTips->text(), "");  // the refresh replaces "连接中"
    EXPECT_FALSE(b->img_circle->enabled());
    // 26 frames are 520 ms, just past the half second. The later 480 bring the total to 506
    // frames, about 10.1 s.
    Frames(26);
    EXPECT_TRUE(b->img_circle->enabled());
    EXPECT_NEAR(b->mask->color().a, 168.0f / 255.0f, 1e-6);
    EXPECT_FALSE(b->btn_cancel->sceneObject()->activeSelf());
    Frames(480);
    EXPECT_TRUE(b->btn_cancel->sceneObject()->activeSelf());
    b->btn_cancel->onClick.Invoke();
    EXPECT_EQ(UINetworkWaiting::Instance(), nullptr);
}

TEST_F(NoticeQueueTest, OverlayToastsShowOnePerFrameAndRecycleTheirItems) {
    TipsManager::Instance()->AddTipsOverlay("one");
    TipsManager::Instance()->AddTipsOverlay("two");
    Frames(1);
    // The pointer stays good to the end of the test, because the overlay is only hidden when its
    // last item goes and the third toast shows the same one again.
    UIOverlayTips* overlay = UIOverlayTips::Instance();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->ActiveTipsNum(), 1);
    Frames(1);
    EXPECT_EQ(overlay->ActiveTipsNum(), 2);  // both on screen together
    Frames(62);                              // 1.2 s later both are recycled
    EXPECT_EQ(overlay->ActiveTipsNum(), 0);
    EXPECT_FALSE(overlay->IsActive());
    TipsManager::Instance()->AddTipsOverlay("three");
    Frames(1);
    EXPECT_EQ(overlay->ActiveTipsNum(), 1);
    EXPECT_TRUE(overlay->IsActive());
}

}  // namespace
