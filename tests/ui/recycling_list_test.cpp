/*
 * Drives a horizontally scrolled, recycling list and a scroll helper on a small canvas, moving the
 * content by hand and running frames so that the list reacts. The list gets its template item
 * first, builds a fixed pool from it on initialisation and takes its data after that. Each item
 * notes the value it last drew, which lets a test compare the indexes bound to the pool with what
 * the items really show. The last test builds no list and measures a plain ScrollRect of known
 * sizes.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Log.h"
#include "engine/render/Screen.h"
#include "tests/engine/ui/UiFixture.h"
#include "ui/DynamicInfinityList.h"

using namespace engine;

namespace {

class NumberItem : public DynamicInfinityItem {
public:
    // Starts at -1, which no index times ten can give, so an item that was bound but not drawn is
    // caught.
    int drawn = -1;

protected:
    void OnRenderer() override {
        if (const int* v = GetData<int>()) drawn = *v;
    }
};

}  // namespace

ENGINE_REGISTER_COMPONENT(NumberItem);

class RecyclingListTest : public engine::testing::UiTest {
protected:
    DynamicInfinityListRendererH* MakeList() {
        Canvas* canvas = MakeCanvas("C");
        RectTransform* viewport = MakeRect("View", canvas, {}, {700, 200});
        viewport->sceneObject()->AddComponent<ScrollRect>();
        RectTransform* content = MakeRect("Content", viewport, {}, {700, 200});
        auto* list = content->sceneObject()->AddComponent<DynamicInfinityListRendererH>();
        // Columns repeat every 220 units, 200 for the cell plus 20 of spacing; the positions
        // expected in the tests rest on this pitch.
        list->CellSize = {200, 100};
        list->SpacingSize = {20, 0};
        list->RowsCount = 2;
        auto* item = MakeRect("Item", canvas, {}, {200, 100})->sceneObject();
        item->AddComponent<NumberItem>();
        // Inactive because it is the pattern for the pool, not an entry of the list.
        item->SetActive(false);
        list->RenderGO = item;
        return list;
    }

    static std::set<int> Bound(DynamicInfinityListRendererH* list) {
        std::set<int> out;
        // Pool entries that are empty or bound to no cell are skipped, so the set holds just the
        // indexes in use.
        for (auto& item : list->Items())
            if (item && item->DRect()) {
                out.insert(item->DRect()->Index);
                EXPECT_EQ(static_cast<NumberItem*>(item.get())->drawn, item->DRect()->Index * 10);
            }
        return out;
    }
};

TEST_F(RecyclingListTest, AFixedPoolFollowsTheScrolledWindow) {
    Screen::SetResolution(720, 1280);
    DynamicInfinityListRendererH* list = MakeList();
    list->InitRendererList(nullptr, nullptr);
    ASSERT_EQ(list->RendererCount(), 10) << "two rows times (four columns in view plus one)";
    std::vector<std::any> data;
    for (int i = 0; i < 20; ++i) data.emplace_back(i * 10);
    list->SetDataProvider(data);
    auto* content = dynamic_cast<RectTransform*>(list->transform());
    // 20 items in two rows make 10 columns, and the spacing after the last one counts too.
    EXPECT_FLOAT_EQ(content->sizeDelta().x, 220 * 10);
    Frames(1);
    // Columns 0..3 overlap x 0..700 (column 3 spans 660..860); column 4 starts at 880.
    EXPECT_EQ(Bound(list), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    size_t objects = list->sceneObject()->transform()->childCount();
    // The window now covers x 700..1400, from column 3 (660..860) to column 6 (1320..1520). With
    // two items per column that is index 6 to 13.
    content->SetAnchoredPosition({-700, 0});
    Frames(1);
    EXPECT_EQ(Bound(list), (std::set<int>{6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(list->sceneObject()->transform()->childCount(), objects) << "scrolling never instantiates";

    list->LocateRenderItemAtIndex(12, 0.5f);
    Frames(30);
    // Index 12 sits in column 12 / 2 = 6, whose left edge is at 1320, within the 2200 - 700 = 1500
    // the content can scroll.
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, -6 * 220.0f);
}

TEST_F(RecyclingListTest, ItemsTakeNoInputWhileTheContentMovesFast) {
    Screen::SetResolution(720, 1280);
    DynamicInfinityListRendererH* list = MakeList();
    list->InitRendererList(nullptr, nullptr);
    list->SetDataProvider({std::any(0), std::any(10)});
    auto* content = dynamic_cast<RectTransform*>(list->transform());
    auto* group = list->GetComponent<CanvasGroup>();
    Frames(1);
    EXPECT_TRUE(group->blocksRaycasts());
    // Five units in one frame count as fast; the half unit of the next step does not.
    content->SetAnchoredPosition({-5, 0});
    Frames(1);
    EXPECT_FALSE(group->blocksRaycasts());
    content->SetAnchoredPosition({-5.5f, 0});
    Frames(1);
    EXPECT_TRUE(group->blocksRaycasts());
}

TEST_F(RecyclingListTest, ATemplateWithoutAnItemLeavesTheListUninitialised) {
    DynamicInfinityListRendererH* list = MakeList();
    // This object carries no DynamicInfinityItem, so initialisation has to stop before a pool
    // exists.
    auto* plain = MakeRect("Plain", list, {}, {200, 100})->sceneObject();
    list->RenderGO = plain;
    engine::LogCapture log;
    list->InitRendererList(nullptr, nullptr);
    EXPECT_TRUE(log.Has("Render must extend DynamicInfinityItem"));
    EXPECT_FALSE(list->HasInited());
    EXPECT_TRUE(list->Items().empty());
}

// A scroll view of 400 x 300 over content of 1000 x 300 and items 100 wide at x 0..900.
TEST_F(RecyclingListTest, TheScrollHelperMeasuresScrollsToAnItemAndTellsWhatShows) {
    Canvas* canvas = MakeCanvas("C");
    RectTransform* view = MakeRect("View", canvas, {}, {400, 300});
    auto* scroll = view->sceneObject()->AddComponent<ScrollRect>();
    RectTransform* content = MakeRect("Content", view, {}, {1000, 300});
    scroll->SetContent(content);
    ScrollRectUtil util(scroll);
    EXPECT_EQ(scroll->viewport(), view) << "its own rect is the viewport when it has none";
    // The content is 1000 wide against a view of 400, but both are 300 high, so just the
    // horizontal axis is switched on.
    util.AutoEnableScroll();
    EXPECT_TRUE(scroll->horizontal);
    EXPECT_FALSE(scroll->vertical);

    RectTransform* item = MakeRect("Item", content, {}, {100, 300});
    struct Case {
        float x;
        ScrollRectUtil::ShowType show;
        float contentX;
    };
    // Center puts the item's middle on the view's: 350 - 200 gives -150. Results are held between
    // 0 and -600 (1000 - 400): x 900 at Begin stops at -600, and x 100 at Center would need +50
    // and stays at 0.
    for (const Case& c : {Case{300, ScrollRectUtil::ShowType::Begin, -300}, Case{300, ScrollRectUtil::ShowType::Center, -150},
                          Case{300, ScrollRectUtil::ShowType::End, -0}, Case{900, ScrollRectUtil::ShowType::Begin, -600},
                          Case{100, ScrollRectUtil::ShowType::Center, -0}}) {
        item->SetAnchoredPosition({c.x, 0});
        util.ShowContentRect(item, c.show);
        EXPECT_FLOAT_EQ(content->anchoredPosition().x, c.contentX) << c.x << " " << static_cast<int>(c.show);
        EXPECT_TRUE(util.IsShow(item)) << c.x;
    }
    content->SetAnchoredPosition({-600, 0});
    item->SetAnchoredPosition({550, 0});  // half of it left of the window 600..1000
    EXPECT_FALSE(util.IsShow(item));
    item->SetAnchoredPosition({650, 0});
    EXPECT_TRUE(util.IsShow(item));
    util.ShowContentRect(nullptr, ScrollRectUtil::ShowType::Begin);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, -600) << "no item: nothing moves";
}
