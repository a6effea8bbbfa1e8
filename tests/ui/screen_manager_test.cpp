/*
 * Opens, covers, reopens and closes small test screens through UIManager and checks what the
 * manager does to them and to its own lists. The fixture registers a template per screen id, and a
 * test that needs another configuration replaces the template before it opens the screen. Most
 * tests go through Open, which relies on loads completing at once; the test of overlapping opens
 * holds loads back and delivers them itself. The screens count their hook calls, so covering,
 * updating and closing can be checked by number. Sorting orders are read from the canvases, where
 * each screen of a layer gets a band of one hundred.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/MainLoading.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "tests/ui/UiFixture.h"
#include "ui/UISorting.h"

using engine::Canvas;
using engine::SceneObject;

namespace {

using A = TestScreen<100015>;
using B = TestScreen<100016>;
using C = TestScreen<100017>;
using D = TestScreen<100018>;
using E = TestScreen<100019>;
using F = TestScreen<100020>;
using Msg = TestScreen<100021, 8000>;

// The extra reference is left unset by the template it is opened with, which makes the check of
// the binds fail.
struct StrictBinds : UIWidgetBinds {
    engine::Ref<engine::Canvas> mustHave;
    void VisitFields(engine::FieldVisitor& v) override {
        // The base visits its own fields first; without this call they would be left out for this
        // class.
        UIWidgetBinds::VisitFields(v);
        v.Field("mustHave", mustHave);
    }
};

// Shares id and asset with B, so it loads the ordinary 100016 template, which has nothing for
// mustHave.
class StrictScreen : public SingletonUI<StrictScreen, StrictBinds> {
public:
    StrictScreen() {
        type = static_cast<EUIType>(100016);
        asset_name = "UI_Test100016";
    }
    void DoStart() override {}
};

int RootOrder(UIBase* ui) { return ui->Root()->GetComponent<Canvas>()->sortingOrder(); }
// The name may be a path such as "Model/Part". The child must exist and carry a Canvas, since
// nothing here checks for null.
int ChildOrder(UIBase* ui, const char* name) {
    return ui->Root()->transform()->Find(name)->GetComponent<Canvas>()->sortingOrder();
}

template <typename T>
T* Open(UIArgs args = {}) {
    // The callback writes to this local by reference, so the load has to finish before OpenUIAsync
    // returns. With asyncAtOnce off, call OpenUIAsync directly and keep the result in a variable
    // that outlives the delivery.
    T* got = nullptr;
    UIManager::Instance()->OpenUIAsync<T>([&](T* ui) { got = ui; }, std::move(args));
    return got;
}

class ScreenManagerTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        for (int id : {100015, 100017, 100018, 100019, 100020, 100021}) PutScreen(id, "UI_Test" + std::to_string(id));
        // Three child canvases cover the cases of banding: an offset inside the band, an order far
        // above it and a negative one.
        PutScreen(100016, "UI_Test100016",
                  R"({"name": "At30", "components": [{"type": "Canvas", "fields": {"sortingOrder": 30}}]},
                     {"name": "High", "components": [{"type": "Canvas", "fields": {"sortingOrder": 25000}}]},
                     {"name": "Minus5", "components": [{"type": "Canvas", "fields": {"sortingOrder": -5}}]})");
    }
};

TEST_F(ScreenManagerTest, LayersAreBandedByHundredsAndRebandedOnClose) {
    A* a = Open<A>();
    B* b = Open<B>();
    ASSERT_TRUE(a && b);
    // B's band starts at 4100, and the remainder of -5 by 100 is -5, which gives 4095.
    EXPECT_EQ(ChildOrder(b, "Minus5"), 4095) << "its first banding";
    C* c = Open<C>();  // bands the layer again
    ASSERT_TRUE(c);
    EXPECT_EQ(RootOrder(a), 4000);
    EXPECT_EQ(RootOrder(b), 4100);
    EXPECT_EQ(RootOrder(c), 4200);
    EXPECT_EQ(ChildOrder(b, "At30"), 4130);
    EXPECT_EQ(ChildOrder(b, "High"), 25000);
    // The second pass reads 4095, whose remainder is 95, so the child moves to 4100 + 95. From
    // here on the value is stable, as the repeated AdjustAllUI shows.
    EXPECT_EQ(ChildOrder(b, "Minus5"), 4195) << "the offset is the current order's remainder";
    UIManager::Instance()->AdjustAllUI(false);
    EXPECT_EQ(ChildOrder(b, "Minus5"), 4195);

    a->Close();
    EXPECT_EQ(A::Instance(), nullptr);
    // The remaining screens move down to close the gap: B takes the first band and C the second,
    // while the children keep their offsets of 30 and 95.
    EXPECT_EQ(RootOrder(b), 4000);
    EXPECT_EQ(ChildOrder(b, "At30"), 4030);
    EXPECT_EQ(ChildOrder(b, "Minus5"), 4095);
    EXPECT_EQ(RootOrder(c), 4100);
    EXPECT_EQ(UIManager::Instance()->UIList().size(), 2u);

    Msg* m = Open<Msg>();
    ASSERT_NE(m, nullptr);
    // This screen is declared with 8000 as its base, so the screens open at 4000 and 4100 do not
    // shift it.
    EXPECT_EQ(RootOrder(m), 8000);
    EXPECT_EQ(m->Root()->layer(), 13);
    EXPECT_EQ(m->Root()->transform()->parent(), UIManager::Instance()->Root()->ui_canvas_main_front->transform());
    EXPECT_EQ(SceneObject::Find("[UIRoot]"), UIManager::Instance()->Root()->sceneObject());
}

// The banding marks the effects placed in a screen as started, except those shown otherwise;
// the renderers under an order component draw at the band plus their offset.
TEST_F(ScreenManagerTest, BandingStartsTheScreensEffectsAndPlacesItsRenderers) {
    // Replaces the plain template from SetUp, so it must come before D is opened.
    PutScreen(100018, "UI_Test100018",
              R"({"name": "OnCreate", "components": [{"type": "UIEffect"}]},
                 {"name": "Other", "components": [{"type": "UIEffect", "fields": {"effect_show_type": 1}}]},
                 {"name": "Model", "components": [{"type": "UIRendererOrder", "fields": {"orderInLayer": 103}}],
                  "children": [{"name": "Part", "active": false, "components": [{"type": "MeshRenderer"}]}]})");
    A* a = Open<A>();
    D* d = Open<D>();
    ASSERT_TRUE(a && d);
    engine::Transform* root = d->Root()->transform();
    EXPECT_TRUE(root->Find("OnCreate")->GetComponent<UIEffect>()->IsInit());
    EXPECT_FALSE(root->Find("Other")->GetComponent<UIEffect>()->IsInit());
    // D is the second screen, at 4100, and of the 103 only the remainder 3 is added. The part is
    // inactive and still gets its order.
    EXPECT_EQ(root->Find("Model/Part")->GetComponent<engine::MeshRenderer>()->sortingOrder(), 4103);
    a->Close();
    EXPECT_EQ(root->Find("Model/Part")->GetComponent<engine::MeshRenderer>()->sortingOrder(), 4003);
}

TEST_F(ScreenManagerTest, CoveringAndReopening) {
    A* a = Open<A>({std::any(1)});
    ASSERT_NE(a, nullptr);
    // The first open runs both the start and the open hook; a later open of the living screen runs
    // just the open hook.
    EXPECT_EQ(a->starts, 1);
    EXPECT_EQ(a->opens, 1);
    B* b = Open<B>();
    EXPECT_EQ(a->disables, 1);  // covered by the new Default-layer screen
    b->Close();
    EXPECT_EQ(a->enables, 2);  // shown at open, uncovered now

    A* again = Open<A>({std::any(2)});
    // Reopening hands back the same object with the new arguments instead of creating a second
    // one.
    EXPECT_EQ(again, a);
    EXPECT_EQ(a->starts, 1);
    EXPECT_EQ(a->opens, 2);
    EXPECT_EQ(std::any_cast<int>(a->lastArgs.at(0)), 2);
    EXPECT_EQ(RootOrder(a), 4000);
}

TEST_F(ScreenManagerTest, HideOtherStacksAndResumes) {
    PutScreen(100019, "UI_Test100019", "", R"(, {"type": "UIConfig", "fields": {"hideOther": true}})");
    A* a = Open<A>();
    B* b = Open<B>();
    C* c = Open<C>();
    E* h = Open<E>();
    ASSERT_TRUE(a && b && c && h);
    // The casts give the list a single element type, which the braces need to be deduced.
    for (UIBase* ui : {static_cast<UIBase*>(a), static_cast<UIBase*>(b), static_cast<UIBase*>(c)})
        EXPECT_FALSE(ui->IsActive());
    EXPECT_TRUE(h->IsActive());
    // The three hidden screens are stacked; the one that hid them is not.
    EXPECT_EQ(UIManager::Instance()->StackList().size(), 3u);

    // A screen opened while others are stacked is hidden, then shown by its open.
    D* d = Open<D>();
    EXPECT_GE(d->disables, 1);
    EXPECT_TRUE(d->Visible());

    // Closing the hiding screen brings back everything it had stacked and empties the stack.
    h->Close();
    for (UIBase* ui : {static_cast<UIBase*>(a), static_cast<UIBase*>(b), static_cast<UIBase*>(c)})
        EXPECT_TRUE(ui->IsActive());
    EXPECT_TRUE(UIManager::Instance()->StackList().empty());
}

TEST_F(ScreenManagerTest, OneDimMaskOnTheFrontmostScreenThatWantsOne) {
    // A and B ask for a mask and C does not. C is the frontmost, so the test also shows that a
    // screen without a mask is passed over.
    for (int id : {100015, 100016})
        PutScreen(id, "UI_Test" + std::to_string(id), "", R"(, {"type": "UIConfig", "fields": {"needMask": true}})");
    A* a = Open<A>();
    B* b = Open<B>();
    C* c = Open<C>();
    ASSERT_TRUE(a && b && c);
    ASSERT_NE(a->GetMaskObj(), nullptr);
    ASSERT_NE(b->GetMaskObj(), nullptr);
    EXPECT_EQ(c->GetMaskObj(), nullptr);
    // Both masks exist, but just the one on B is active; two at once would darken the view twice.
    EXPECT_FALSE(a->GetMaskObj()->activeSelf());
    EXPECT_TRUE(b->GetMaskObj()->activeSelf());
    EXPECT_EQ(b->GetMaskObj()->transform()->GetSiblingIndex(), 0);  // behind the screen's content
    b->Close();
    EXPECT_TRUE(a->GetMaskObj()->activeSelf());
}

TEST_F(ScreenManagerTest, CloseAllKeepsMainDontDestroyAndExceptedScreens) {
    // A, B and C each survive the normal close for a different reason: main screen, dontDestroy
    // and the exception list. D has none of them and goes.
    PutScreen(100015, "UI_Test100015", "", R"(, {"type": "UIConfig", "fields": {"isMain": true}})");
    PutScreen(100016, "UI_Test100016", "", R"(, {"type": "UIConfig", "fields": {"dontDestroy": true}})");
    ASSERT_TRUE(Open<A>() && Open<B>() && Open<C>() && Open<D>());
    std::vector<EUIType> except{static_cast<EUIType>(100017)};
    UIManager::Instance()->CloseAllUI(UIManager::UICloseType::Normal, &except);
    EXPECT_NE(A::Instance(), nullptr);
    EXPECT_NE(B::Instance(), nullptr);
    EXPECT_NE(C::Instance(), nullptr);
    EXPECT_EQ(D::Instance(), nullptr);
    // A change of state also closes the main screen, while dontDestroy still holds.
    UIManager::Instance()->CloseAllUI(UIManager::UICloseType::StateTransform);
    EXPECT_EQ(A::Instance(), nullptr);
    EXPECT_NE(B::Instance(), nullptr);
    // The forced close overrides dontDestroy too, so nothing stays in the list.
    UIManager::Instance()->CloseAllUI(UIManager::UICloseType::ForceClose);
    EXPECT_TRUE(UIManager::Instance()->UIList().empty());
    EXPECT_EQ(B::Instance(), nullptr);
}

TEST_F(ScreenManagerTest, TemplateCacheKeepsFiveAndEvictsTheLeastRecentlyUsed) {
    auto* m = UIManager::Instance();
    // The argument serves to deduce the screen type and is never dereferenced, so a null pointer
    // of the right type is enough.
    auto openClose = [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        T* ui = Open<T>();
        ASSERT_NE(ui, nullptr);
        ui->Close();
        Frames(1);  // game time moves on, so use times differ
    };
    openClose(static_cast<A*>(nullptr));
    openClose(static_cast<B*>(nullptr));
    openClose(static_cast<C*>(nullptr));
    openClose(static_cast<D*>(nullptr));
    openClose(static_cast<E*>(nullptr));
    EXPECT_EQ(m->CacheList().size(), 5u);
    openClose(static_cast<A*>(nullptr));  // a hit adds a second entry for the same template
    // The second entry for A would make six, so one has to go. A's first entry is the oldest by
    // insertion, but the hit renewed its use, which leaves B as the one to drop.
    EXPECT_EQ(m->CacheList().size(), 5u);
    EXPECT_EQ(m->GetCacheUI("UI_Test100016"), nullptr);  // B, now the least recently used, left
    openClose(static_cast<F*>(nullptr));
    EXPECT_EQ(m->CacheList().size(), 5u);
    // The same step again: F would be the sixth entry, and C is now the longest unused.
    EXPECT_EQ(m->GetCacheUI("UI_Test100017"), nullptr);
    EXPECT_NE(m->GetCacheUI("UI_Test100015"), nullptr);
}

TEST_F(ScreenManagerTest, UpdatesGetWholeMillisecondsAndPauseStopsOnlyUpdates) {
    // 0.0169 s is 16.9 ms; the screen receives 16, so the fraction is cut off and not rounded.
    engine::Application::UseFixedStep(0.0169f);
    A* a = Open<A>();
    ASSERT_NE(a, nullptr);
    Frames(2);
    EXPECT_EQ(a->updates, 2);
    EXPECT_EQ(a->lastMs, 16);
    EXPECT_EQ(a->lates, 2);
    UIManager::Instance()->SetPause(true);
    Frames(3);
    EXPECT_EQ(a->updates, 2);
    // Late updates go on during the pause: 2 before it plus 3 in it make 5, while the update count
    // stays at 2.
    EXPECT_EQ(a->lates, 5);
    UIManager::Instance()->SetPause(false);
    a->SetActive(false);  // hidden screens are not updated
    Frames(1);
    EXPECT_EQ(a->updates, 2);
}

TEST_F(ScreenManagerTest, FailedCreationLeavesNothingBehind) {
    engine::LogCapture log;
    // The loading overlay is built by hand with its panel hidden, so the test can see that a
    // failed load leaves no key behind and the panel off.
    SceneObject* overlayGo = SceneObject::Create("Overlay");
    SceneObject* panel = SceneObject::Create("Panel", overlayGo->transform());
    panel->SetActive(false);
    auto* overlay = overlayGo->AddComponent<MainLoading>();
    overlay->LoadingPanel = panel;

    // Without its template the load of A has to fail.
    templates.erase(100015);
    bool called = false;
    // The callback must run on failure too, with null, or a caller waiting for it would never
    // learn the outcome.
    UIManager::Instance()->OpenUIAsync<A>([&](A* ui) {
        called = true;
        EXPECT_EQ(ui, nullptr);
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(A::Instance(), nullptr);
    EXPECT_TRUE(overlay->LoadingKeys.empty());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(log.Has("通过id加载失败，新增UI请配置好EUIType作为资源id，请检查：ui=TestScreen,id=100015"));
    EXPECT_EQ(UIManager::Instance()->OpenUI<A>(), nullptr);  // the synchronous open logs and answers none

    // A binds class whose field the template leaves empty: refused, and the copy is removed.
    EXPECT_EQ((UIManager::Instance()->OpenUI<StrictScreen, StrictBinds>()), nullptr);
    EXPECT_TRUE(log.Has("mustHave is null"));
    EXPECT_TRUE(log.Has("UI_Test100016(Clone) - UIBinds检查不合格!"));
    EXPECT_EQ(StrictScreen::Instance(), nullptr);
    // Checked without running a frame in between, so the refused copy has to leave its parent at
    // once.
    EXPECT_EQ(UIManager::Instance()->Root()->ui_canvas_main_front->transform()->childCount(), 0);
    EXPECT_TRUE(UIManager::Instance()->UIList().empty());
}

TEST_F(ScreenManagerTest, SecondOpenWhileLoadingIsDeliveredWhenTheFirstCompletes) {
    // Loads now wait until Deliver is called, which leaves a gap for a second open to fall into.
    asyncAtOnce = false;
    A* first = nullptr;
    A* second = nullptr;
    UIManager::Instance()->OpenUIAsync<A>([&](A* ui) { first = ui; }, {std::any(1)});
    UIManager::Instance()->OpenUIAsync<A>([&](A* ui) { second = ui; }, {std::any(2)});
    EXPECT_EQ(first, nullptr);
    // A synchronous open cannot use the load that is still pending, so it answers null and leaves
    // the two waiting requests alone.
    EXPECT_EQ(UIManager::Instance()->OpenUI<A>(), nullptr);  // cannot wait: ignored
    Deliver();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    // One creation serves both requests: the screen starts once and opens twice, in order, so the
    // arguments of the second call are the ones left.
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(first->opens, 2);
    EXPECT_EQ(std::any_cast<int>(first->lastArgs.at(0)), 2);
    EXPECT_EQ(UIManager::Instance()->UIList().size(), 1u);
}

TEST_F(ScreenManagerTest, CloseSurvivesAFailingHookAndForceCloseDestroysOnce) {
    engine::LogCapture log;
    A* a = Open<A>();
    B* b = Open<B>();
    ASSERT_TRUE(a && b);
    // The exception must be caught and logged inside the close; otherwise B would stay in the list
    // and A would stay covered.
    b->onClose = [] { throw std::runtime_error("broken hook"); };
    // Read after B has covered A, so the increase checked below comes from uncovering alone.
    int enablesBefore = a->enables;
    b->ForceClose();
    EXPECT_TRUE(log.Has("TestScreen.DoClose: broken hook"));
    EXPECT_EQ(B::Instance(), nullptr);
    EXPECT_EQ(UIManager::Instance()->UIList().size(), 1u);
    EXPECT_EQ(a->enables, enablesBefore + 1);  // uncovered once, not twice
    EXPECT_EQ(RootOrder(a), 4000);

    // actionClose runs even for a screen that releases its references.
    PutScreen(100017, "UI_Test100017", "", R"(, {"type": "UIConfig", "fields": {"clearAsset": true}})");
    C* c = Open<C>();
    int ran = 0;
    c->actionClose = [&] { ++ran; };
    c->Close();
    EXPECT_EQ(ran, 1);

    // A screen whose object was destroyed elsewhere still leaves the lists.
    A* again = A::Instance();
    // Destroys the object behind the manager's back, so the close that follows works on a screen
    // whose root is already gone.
    engine::DestroyImmediate(again->Root());
    again->Close();
    EXPECT_TRUE(UIManager::Instance()->UIList().empty());
}

}  // namespace
