#include <gtest/gtest.h>

#include <set>

#include "engine/render/Screen.h"
#include "tests/engine/ui/UiFixture.h"
#include "ui/DynamicInfinityList.h"

using namespace engine;

namespace {

class NumberItem : public DynamicInfinityItem {
public:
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
        list->CellSize = {200, 100};
        list->SpacingSize = {20, 0};
        list->RowsCount = 2;
        auto* item = MakeRect("Item", canvas, {}, {200, 100})->sceneObject();
        item->AddComponent<NumberItem>();
        item->SetActive(false);
        list->RenderGO = item;
        return list;
    }

    static std::set<int> Bound(DynamicInfinityListRendererH* list) {
        std::set<int> out;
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
    EXPECT_FLOAT_EQ(content->sizeDelta().x, 220 * 10);
    Frames(1);
    // Columns 0..3 overlap x 0..700 (column 3 spans 660..860); column 4 starts at 880.
    EXPECT_EQ(Bound(list), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    size_t objects = list->sceneObject()->transform()->childCount();
    content->SetAnchoredPosition({-700, 0});
    Frames(1);
    EXPECT_EQ(Bound(list), (std::set<int>{6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(list->sceneObject()->transform()->childCount(), objects) << "scrolling never instantiates";

    list->LocateRenderItemAtIndex(12, 0.5f);
    Frames(30);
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
    content->SetAnchoredPosition({-5, 0});
    Frames(1);
    EXPECT_FALSE(group->blocksRaycasts());
    content->SetAnchoredPosition({-5.5f, 0});
    Frames(1);
    EXPECT_TRUE(group->blocksRaycasts());
}
