/*
 * Drives the event system with queued mouse and touch input and checks which object is hit and
 * which events reach it, in what order. Input is queued first and takes effect when a frame runs,
 * so the fixture's helpers run one frame per step and a click takes two. Results are read in three
 * ways: from the raycast's hit list, topmost first, from counters that button callbacks raise, and
 * from a log shared by the recording components. Points are given from the canvas centre and
 * turned into screen points by adding (360, 640).
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Shared by the recorders of a test, so the entries keep the order of events across objects. It
// outlives a single test and has to be emptied before the next.
std::vector<std::string> g_log;

// Writes "<object>:<event>" for every event it receives.
class Recorder : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler,
                 public IScrollHandler {
public:
    // The prefix is the name given to the object when it was created, which is why expected
    // entries read like "Source:enter".
    void Log(const char* what) { g_log.push_back(name() + ":" + what); }
    void OnPointerEnter(PointerEventData&) override { Log("enter"); }
    void OnPointerExit(PointerEventData&) override { Log("exit"); }
    void OnPointerDown(PointerEventData&) override { Log("down"); }
    void OnPointerUp(PointerEventData&) override { Log("up"); }
    void OnPointerClick(PointerEventData&) override { Log("click"); }
    void OnInitializePotentialDrag(PointerEventData&) override { Log("potentialDrag"); }
    void OnBeginDrag(PointerEventData&) override { Log("beginDrag"); }
    void OnDrag(PointerEventData&) override { Log("drag"); }
    void OnEndDrag(PointerEventData&) override { Log("endDrag"); }
    void OnDrop(PointerEventData&) override { Log("drop"); }
    // Just the sign of y counts here: a scroll of (0, 1) logs scrollUp, while zero or a negative y
    // logs scrollDown.
    void OnScroll(PointerEventData& e) override { Log(e.scrollDelta.y > 0 ? "scrollUp" : "scrollDown"); }
};

class EventSystemTest : public engine::testing::UiTest {
protected:
    // The base set-up comes first, as it creates the event system that the tests reach through
    // `events`.
    void SetUp() override {
        UiTest::SetUp();
        g_log.clear();
    }
};

TEST_F(EventSystemTest, ButtonUnderTheHigherSortedCanvasWinsTheRaycast) {
    Canvas* low = MakeCanvas("Low", 5);
    Canvas* high = MakeCanvas("High", 10);
    int lowClicks = 0, highClicks = 0;
    auto* lowButton = MakeWidget<Button>("LowButton", low);
    auto* highButton = MakeWidget<Button>("HighButton", high);
    lowButton->onClick.Add([&] { ++lowClicks; });
    highButton->onClick.Add([&] { ++highClicks; });
    // Created later but sorted lower: creation order must not decide.
    Canvas* lower = MakeCanvas("Lower", 1);
    MakeWidget<Button>("LowerButton", lower);

    // The three buttons lie on the same spot, so the order of the hits comes from their canvases
    // alone: 10, then 5, then 1.
    auto hits = EventSystem::RaycastAll(Screen({0, 0}));
    // An assert rather than an expect, since the indexing below needs the entries to exist.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject.get(), highButton->sceneObject());
    EXPECT_EQ(hits[1].gameObject.get(), lowButton->sceneObject());

    Click(Screen({0, 0}));
    EXPECT_EQ(highClicks, 1);
    EXPECT_EQ(lowClicks, 0);

    // A sorting layer outranks any order; a disabled canvas takes nothing.
    low->SetSortingLayerName("VFX");
    // Low still has order 5 against High's 10, so its layer must be what puts it first.
    EXPECT_EQ(EventSystem::RaycastAll(Screen({0, 0}))[0].gameObject.get(), lowButton->sceneObject());
    low->SetEnabled(false);
    high->SetEnabled(false);
    // With Low and High disabled, the one hit left is the button on Lower.
    EXPECT_EQ(EventSystem::RaycastAll(Screen({0, 0})).size(), 1u);
}

// A bar on an overlay canvas and a popup on a camera's screen canvas over the same spot:
// the higher sorting order takes the hit whichever mode it has, as it is drawn on top; at
// an equal order the overlay does.
TEST_F(EventSystemTest, OverlayAndCameraCanvasesTakeHitsInTheirSortingOrder) {
    auto* cam = SceneObject::Create("UiCamera")->AddComponent<Camera>();
    cam->SetDepth(10);
    // Its depth of 20 is above the canvas camera's 10, yet it must not affect which canvas takes
    // the hit.
    SceneObject::Create("SceneCamera")->AddComponent<Camera>()->SetDepth(20);  // draws no canvas
    Canvas* screen = MakeCanvas("Screen", 4100);
    screen->SetRenderMode(RenderMode::ScreenSpaceCamera);
    screen->SetWorldCamera(cam);
    // MakeCanvas laid the canvas out before it had this mode and camera, so the layout is run
    // again.
    screen->UpdateRootLayout();
    Canvas* bar = MakeCanvas("Bar");
    int popupClicks = 0, tabClicks = 0;
    MakeWidget<Button>("Popup", screen)->onClick.Add([&] { ++popupClicks; });
    MakeWidget<Button>("Tab", bar)->onClick.Add([&] { ++tabClicks; });
    const struct {
        int barOrder;
        // The popup's canvas stays at 4100. The last two cases sit on the boundary: at 4100 the
        // tie goes to the overlay's Tab, and one step lower, at 4099, the Popup wins.
        const char* top;
    } cases[] = {{0, "Popup"}, {9100, "Tab"}, {4100, "Tab"}, {4099, "Popup"}};
    for (const auto& c : cases) {
        bar->SetSortingOrder(c.barOrder);
        auto hits = EventSystem::RaycastAll(Screen({0, 0}));
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_EQ(hits[0].gameObject.get()->name(), c.top) << "bar at " << c.barOrder;
        // The counters run on through the cases, so a click is judged by the difference from these
        // values.
        const int popupBefore = popupClicks, tabBefore = tabClicks;
        Click(Screen({0, 0}));
        // `top` is a C string; wrapping it in std::string compares the text and not the pointers.
        EXPECT_EQ(popupClicks - popupBefore, std::string(c.top) == "Popup" ? 1 : 0);
        EXPECT_EQ(tabClicks - tabBefore, std::string(c.top) == "Tab" ? 1 : 0);
    }
}

TEST_F(EventSystemTest, CanvasGroupWithoutRaycastBlockingLetsClicksThrough) {
    Canvas* back = MakeCanvas("Back", 0);
    Canvas* front = MakeCanvas("Front", 1);
    int backClicks = 0, frontClicks = 0;
    MakeWidget<Button>("BackButton", back)->onClick.Add([&] { ++backClicks; });
    RectTransform* panel = MakeRect("Panel", front, {}, {400, 400});
    auto* group = panel->sceneObject()->AddComponent<CanvasGroup>();
    // The button is a child of the panel, so the group on the panel governs it too.
    MakeWidget<Button>("FrontButton", panel)->onClick.Add([&] { ++frontClicks; });

    Click(Screen({0, 0}));
    EXPECT_EQ(frontClicks, 1);
    group->SetBlocksRaycasts(false);
    Click(Screen({0, 0}));
    // The front count stays at 1 because this second click went through to the back button.
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);

    // A group that does not interact still blocks, and its buttons stay silent.
    group->SetBlocksRaycasts(true);
    group->SetInteractable(false);
    Click(Screen({0, 0}));
    EXPECT_EQ(frontClicks, 1);
    // Neither count moves: the front button still takes the hit but does not react, and the click
    // is not handed on to the canvas behind.
    EXPECT_EQ(backClicks, 1);
}

TEST_F(EventSystemTest, RaycastsRespectTargetsMasksAndDrawingOrder) {
    Canvas* canvas = MakeCanvas("Canvas");
    // The mask spans x from -50 to 50, while both children, 300 wide and centred on 100, span -50
    // to 250. So x = 20 lies in all three and x = 120 in the children alone.
    RectTransform* view = MakeRect("View", canvas, {}, {100, 100});
    view->sceneObject()->AddComponent<Image>();
    view->sceneObject()->AddComponent<Mask>();
    auto* under = MakeWidget<Image>("Under", view, {100, 0}, {300, 50});
    auto* over = MakeWidget<Image>("Over", view, {100, 0}, {300, 50});

    auto names = [](Vector2 p) {
        std::vector<std::string> out;
        for (auto& h : EventSystem::RaycastAll(p)) out.push_back(h.gameObject->name());
        return out;
    };
    // The later sibling is drawn on top and comes first; the parent, drawn before its children,
    // comes last.
    EXPECT_EQ(names(Screen({20, 0})), (std::vector<std::string>{"Over", "Under", "View"}));
    EXPECT_TRUE(names(Screen({120, 0})).empty());  // inside the children, outside the mask
    // Under is no longer clipped by the mask and can be hit at x = 120, while Over still cannot.
    under->SetMaskable(false);
    EXPECT_EQ(names(Screen({120, 0})), (std::vector<std::string>{"Under"}));
    over->SetRaycastTarget(false);
    EXPECT_EQ(names(Screen({20, 0})), (std::vector<std::string>{"Under", "View"}));
    under->sceneObject()->SetActive(false);
    EXPECT_EQ(names(Screen({20, 0})), (std::vector<std::string>{"View"}));
    // Hits on a canvas come through its raycaster, so even the View, still active, is no longer
    // found.
    canvas->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    EXPECT_TRUE(names(Screen({20, 0})).empty());
}

TEST_F(EventSystemTest, DragEventsArriveInOrderOnceTheThresholdIsPassed) {
    Canvas* canvas = MakeCanvas("Canvas");
    MakeWidget<Recorder>("Source", canvas, {-200, 0});
    MakeWidget<Recorder>("Target", canvas, {200, 0});
    // The moves below are chosen around this value, so a different threshold should stop the test
    // here.
    ASSERT_EQ(events->pixelDragThreshold(), 10);

    Press(Screen({-200, 0}));
    MouseTo(Screen({-191, 0}));  // 9 pixels: not yet a drag
    EXPECT_EQ(g_log, (std::vector<std::string>{"Source:enter", "Source:down", "Source:potentialDrag"}));
    // The distance is measured from the press at -200, and reaching exactly 10 is enough: this
    // step gives both beginDrag and the first drag.
    MouseTo(Screen({-190, 0}));  // 10 pixels
    MouseTo(Screen({200, 0}));
    Release(Screen({200, 0}));
    // The source keeps receiving drag events while the pointer is over the target. On release it
    // gets up, then the target gets drop, then the source endDrag; no click follows.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Source:enter", "Source:down", "Source:potentialDrag", "Source:beginDrag",
                                               "Source:drag", "Source:exit", "Target:enter", "Source:drag", "Source:up",
                                               "Target:drop", "Source:endDrag"}));

    // Without moving past the threshold a press and release is a click.
    g_log.clear();
    // The pointer was left over Target by the last release, so no new enter is logged.
    Press(Screen({200, 0}));
    MouseTo(Screen({205, 0}));
    Release(Screen({205, 0}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"Target:down", "Target:potentialDrag", "Target:up", "Target:click"}));
}

TEST_F(EventSystemTest, DragFromAButtonCancelsItsClick) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* list = MakeRect("List", canvas, {}, {600, 600});
    // The list has no graphic of its own; the pointer reaches it through the button, its child.
    list->sceneObject()->AddComponent<Recorder>();  // drags the list
    int clicks = 0;
    auto* button = MakeWidget<Button>("Item", list);
    button->onClick.Add([&] { ++clicks; });
    Press(Screen({0, 0}));
    // At 40 the pointer is still inside the button, which reaches 50 from its centre. Without the
    // drag, the release there would count as a click.
    MouseTo(Screen({0, 40}));
    Release(Screen({0, 40}));
    EXPECT_EQ(clicks, 0);
    // No down or up appears for the list because the button handles the press itself. The drag
    // events, which the button does not handle, go up to its parent.
    EXPECT_EQ(g_log, (std::vector<std::string>{"List:enter", "List:potentialDrag", "List:beginDrag", "List:drag",
                                               "List:drop", "List:endDrag"}));
}

TEST_F(EventSystemTest, PointerOverUiSelectionScrollAndTouches) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* a = MakeWidget<Button>("A", canvas, {-200, 0});
    MakeWidget<Recorder>("B", canvas, {200, 0});
    MouseTo(Screen({-200, 0}));
    EXPECT_TRUE(events->IsPointerOverGameObject());
    // Nothing is placed at this point, so it serves as the empty spot here and below.
    MouseTo(Screen({0, 500}));
    EXPECT_FALSE(events->IsPointerOverGameObject());

    Click(Screen({-200, 0}));
    EXPECT_EQ(events->currentSelectedGameObject(), a->sceneObject());
    EXPECT_TRUE(a->hasSelection());
    Click(Screen({0, 500}));  // pressing elsewhere drops the selection
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);

    g_log.clear();
    // Called directly with a point and a delta, without queued input or a frame.
    events->Scroll(Screen({200, 0}), {0, 1});
    EXPECT_EQ(g_log, (std::vector<std::string>{"B:scrollUp"}));

    // A finger is a pointer of its own; it hovers only while down.
    g_log.clear();
    Input::QueueTouch(3, TouchPhase::Began, Screen({200, 0}));
    Frames(1);
    EXPECT_TRUE(events->IsPointerOverGameObject(3));
    Input::QueueTouch(3, TouchPhase::Ended, Screen({200, 0}));
    Frames(1);
    EXPECT_FALSE(events->IsPointerOverGameObject(3));
    // The exit comes after the click: lifting the finger ends its hover, although it never moved
    // off B.
    EXPECT_EQ(g_log, (std::vector<std::string>{"B:enter", "B:down", "B:potentialDrag", "B:up", "B:click", "B:exit"}));
}

TEST_F(EventSystemTest, HandlerDestroyingItsObjectMidEventIsSafe) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* button = MakeWidget<Button>("Close", canvas);
    // The trigger sits on the same object as the button, so one click has two handlers and the
    // first destroys the second.
    auto* trigger = button->sceneObject()->AddComponent<EventTrigger>();
    int after = 0;
    button->onClick.Add([&] { DestroyImmediate(button->sceneObject()); });
    trigger->On(EventTriggerType::PointerClick).Add([&](BaseEventData&) { ++after; });
    Click(Screen({0, 0}));
    EXPECT_EQ(SceneObject::Find("Close"), nullptr);
    EXPECT_EQ(after, 0);  // its other handler was gone by its turn
    // The pointer is back on the spot where the button was, and must not still count as over it.
    MouseTo(Screen({0, 0}));
    EXPECT_FALSE(events->IsPointerOverGameObject());

    // Destroyed by its own press, and by leaving it.
    auto* pressed = MakeWidget<EventTrigger>("Pressed", canvas, {-200, 0});
    pressed->On(EventTriggerType::PointerDown).Add([&](BaseEventData&) { DestroyImmediate(pressed->sceneObject()); });
    // The object is gone after the press, so the release half of this click has to cope with a
    // pressed object that no longer exists.
    Click(Screen({-200, 0}));
    EXPECT_EQ(SceneObject::Find("Pressed"), nullptr);
    auto* left = MakeWidget<EventTrigger>("Left", canvas, {200, 0});
    left->On(EventTriggerType::PointerExit).Add([&](BaseEventData&) { DestroyImmediate(left->sceneObject()); });
    // The pointer must enter first, or there would be no exit on the next move.
    MouseTo(Screen({200, 0}));
    MouseTo(Screen({0, 500}));
    EXPECT_EQ(SceneObject::Find("Left"), nullptr);
}

}  // namespace

TEST_F(EventSystemTest, WithoutAMouseNothingHoversUntilOneComesIn) {
    Canvas* canvas = MakeCanvas("Canvas");
    MakeWidget<Recorder>("Full", canvas, {}, {720, 1280});  // covers the screen's corner (0, 0) too
    Frames(3);
    EXPECT_TRUE(g_log.empty());  // no pointer exists: nothing is raycast or entered
    EXPECT_FALSE(events->IsPointerOverGameObject());
    // The first queued position brings the pointer into being, and the enter follows within that
    // one frame.
    MouseTo(Screen({0, 0}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"Full:enter"}));
    EXPECT_TRUE(events->IsPointerOverGameObject());
}
