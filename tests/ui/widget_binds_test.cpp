// Widget binding and the sorting components.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "tests/support/RuntimeTest.h"
#include "ui/DynamicInfinityList.h"
#include "ui/UISorting.h"
#include "ui/UIWidgetBinds.h"

using engine::SceneObject;

namespace {

class WidgetBindsTest : public engine::testing::RuntimeTest {
protected:
    // Makes a screen whose entries are pushed in unfiltered, repeated and empty names included.
    // The bind type is None throughout, so lookups in these tests can rely only on the bound
    // object itself.
    UIWidgetBinds* Binds(std::vector<std::pair<std::string, engine::Object*>> entries) {
        auto* binds = SceneObject::Create("Screen")->AddComponent<UIWidgetBinds>();
        for (auto& [name, obj] : entries) binds->widgets.push_back({name, WidgetBindType::None, obj});
        return binds;
    }
};

TEST_F(WidgetBindsTest, LookupByNameAndKind) {
    auto* button = SceneObject::Create("Close")->AddComponent<engine::Button>();
    auto* rect = engine::EnsureRectTransform(SceneObject::Create("Panel"));
    UIWidgetBinds* b = Binds({{"CloseBtn", button}, {"Panel", rect}, {"Obj", button->sceneObject()}});
    EXPECT_EQ(b->Widget<engine::Button>("CloseBtn"), button);
    // The conversion goes one way: an object entry can give its component, but a component entry
    // does not give its object.
    EXPECT_EQ(b->Widget<SceneObject>("CloseBtn"), nullptr);
    EXPECT_EQ(b->Widget<engine::Transform>("Panel"), rect);  // a derived kind is accepted
    EXPECT_EQ(b->Widget<engine::Button>("Obj"), button);      // an object entry stands for its component
    EXPECT_EQ(b->Widget<engine::Button>("Missing"), nullptr);
}

TEST_F(WidgetBindsTest, RepeatedAndEmptyNamesAreLoggedAndTheFirstEntryWins) {
    // Capturing starts before the entries exist, so messages are caught whether they are written
    // on adding or on first lookup.
    engine::LogCapture log;
    auto* first = SceneObject::Create("A")->AddComponent<engine::Text>();
    auto* second = SceneObject::Create("B")->AddComponent<engine::Text>();
    auto* after = SceneObject::Create("C")->AddComponent<engine::Text>();
    // The faulty entries sit between two good ones, to show that binding neither stops at a fault
    // nor lets the later "Title" replace the first.
    UIWidgetBinds* b = Binds({{"Title", first}, {"", second}, {"Title", second}, {"After", after}});
    EXPECT_EQ(b->Widget<engine::Text>("Title"), first);
    EXPECT_EQ(b->Widget<engine::Text>("After"), after);  // entries after a fault are still bound
    EXPECT_TRUE(log.HasSubstring("is bound twice"));
    EXPECT_TRUE(log.HasSubstring("has no name"));
}

TEST_F(WidgetBindsTest, TemplateListsSurviveInstantiation) {
    // The three lists are parallel: entry i takes its name, type and object from position i of
    // each. Type 2 is Button, and the reference points to an id that appears only further down, in
    // a child.
    SceneObject* tpl = engine::Template::LoadFromText(R"({"name": "S", "components": [
        {"type": "UIWidgetBinds", "fields": {"widgetNames": ["Btn"], "widgetTypes": [2], "widgetObjects": [{"ref": 7}]}}],
        "children": [{"name": "Button", "components": [{"type": "Button", "id": 7}]}]})",
                                                      "binds");
    ASSERT_NE(tpl, nullptr);
    // Copying has to redirect the reference to the copy's own button. If it still pointed into the
    // template, the comparison with the copy's child below would fail.
    SceneObject* copy = engine::Instantiate(tpl);
    auto* b = copy->GetComponent<UIWidgetBinds>();
    ASSERT_EQ(b->widgets.size(), 1u);
    EXPECT_EQ(b->widgets[0].bindType, WidgetBindType::Button);
    EXPECT_EQ(b->Widget<engine::Button>("Btn"), copy->transform()->Find("Button")->GetComponent<engine::Button>());
    EXPECT_TRUE(b->Check());
}

TEST_F(WidgetBindsTest, HandlerMapFillsEntries) {
    auto& map = CustomWidgetBinds::GetBindTypeHandleMap();
    // Not every bind type has a handler, so the result of Get must be checked for null before it
    // is called.
    EXPECT_EQ(map.Get("None"), nullptr);
    EXPECT_EQ(map.Get("TextMesh"), nullptr);
    SceneObject* go = SceneObject::Create("Icon");
    auto* image = go->AddComponent<engine::Image>();
    WidgetBindParam p;
    (*map.Get("Image"))(p, go);
    EXPECT_EQ(p.bindType, WidgetBindType::Image);
    // The handler finds the component on the object it is given and records both it and the
    // matching type.
    EXPECT_EQ(p.bindObject.get(), image);
    (*map.Get("Sprite"))(p, go);
    // The same parameter is used again, so this also shows that a handler overwrites what an
    // earlier one left.
    EXPECT_EQ(p.bindObject.get(), go);  // the scene object itself
    // The image handler is already in the map at this point, so one more registration is enough to
    // cause the message.
    engine::LogCapture log;
    map.RegisterBindComponent<engine::Image>(WidgetBindType::Image);
    EXPECT_TRUE(log.HasSubstring("registered twice"));
}

TEST_F(WidgetBindsTest, RecyclingListsAndDropdownsAreBoundAsTheirOwnKinds) {
    // A template binding both recycling lists and a drop-down by their bind types.
    SceneObject* tpl = engine::Template::LoadFromText(R"({"name": "S", "components": [
        {"type": "UIWidgetBinds", "fields": {"widgetNames": ["List", "ListH", "Pick"], "widgetTypes": [20, 21, 13],
         "widgetObjects": [{"ref": 1}, {"ref": 2}, {"ref": 3}]}}],
        "children": [
          {"name": "V", "components": [{"type": "ScrollRect"}, {"type": "DynamicInfinityListRenderer", "id": 1,
             "fields": {"ColumnsCount": 3}}]},
          {"name": "H", "components": [{"type": "ScrollRect"}, {"type": "DynamicInfinityListRendererH", "id": 2}]},
          {"name": "D", "components": [{"type": "Dropdown", "id": 3, "fields": {"options": ["a", "b"], "value": 1}}]}]})",
                                                      "lists");
    ASSERT_NE(tpl, nullptr);
    SceneObject* copy = engine::Instantiate(tpl);
    auto* b = copy->GetComponent<UIWidgetBinds>();
    auto* list = b->Widget<DynamicInfinityListRenderer>("List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ColumnsCount, 3);
    // The list shares its object with a ScrollRect, and the reference must have followed the copy
    // to its own child "V".
    EXPECT_EQ(list->sceneObject(), copy->transform()->Find("V")->sceneObject());
    EXPECT_NE(b->Widget<DynamicInfinityListRendererH>("ListH"), nullptr);
    // The two list classes are not interchangeable: asking for the horizontal one under the
    // vertical one's name gives null.
    EXPECT_EQ(b->Widget<DynamicInfinityListRendererH>("List"), nullptr);
    auto* pick = b->Widget<engine::Dropdown>("Pick");
    ASSERT_NE(pick, nullptr);
    // The selected option comes from the template's fields and must survive the copy, not fall
    // back to 0.
    EXPECT_EQ(pick->value(), 1);

    // The authoring handlers take the list components, not the scroll view beside them.
    auto& map = CustomWidgetBinds::GetBindTypeHandleMap();
    WidgetBindParam p;
    (*map.Get("DynamicInfinityListRenderer"))(p, copy->transform()->Find("V")->sceneObject());
    EXPECT_EQ(p.bindType, WidgetBindType::DynamicInfinityListRenderer);
    EXPECT_EQ(p.bindObject.get(), list);
    (*map.Get("DynamicInfinityListRendererH"))(p, copy->transform()->Find("H")->sceneObject());
    EXPECT_EQ(p.bindObject.get(), b->Widget<DynamicInfinityListRendererH>("ListH"));
    (*map.Get("Dropdown"))(p, copy->transform()->Find("D")->sceneObject());
    EXPECT_EQ(p.bindObject.get(), pick);
}

TEST_F(WidgetBindsTest, DropdownListsItsOptionsAndPicksOne) {
    SceneObject* root = SceneObject::Create("Drop");
    auto* drop = root->AddComponent<engine::Dropdown>();
    auto* caption = SceneObject::Create("Label", root->transform())->AddComponent<engine::Text>();
    drop->SetCaptionText(caption);
    SceneObject* tpl = SceneObject::Create("Template", root->transform());
    auto* tplRect = engine::EnsureRectTransform(tpl);
    // The toggle on the template and the "Item Label" text below it are what each item is copied
    // from: the first makes it selectable, the second shows the option.
    tpl->AddComponent<engine::Toggle>();
    SceneObject::Create("Item Label", tpl->transform())->AddComponent<engine::Text>();
    // The template stays hidden, yet the items made from it have to be active, which is checked
    // after Show.
    tpl->SetActive(false);
    drop->SetTemplate(tplRect);
    drop->AddOptions({"简体中文", "English", "日本語"});
    // Adding options refreshes the caption at once, with the option at value 0.
    EXPECT_EQ(caption->text(), "简体中文");

    std::vector<int> changes;
    drop->onValueChanged.Add([&](int v) { changes.push_back(v); });
    drop->Show();
    // One item per option, in the same order, so index 1 below is the second option.
    ASSERT_EQ(drop->Items().size(), 3u);
    SceneObject* second = drop->Items()[1].get();
    EXPECT_TRUE(second->activeSelf());
    EXPECT_EQ(second->transform()->Find("Item Label")->GetComponent<engine::Text>()->text(), "English");
    // The item of the current value starts switched on and the others off, so the open list shows
    // the selection.
    EXPECT_TRUE(drop->Items()[0]->GetComponent<engine::Toggle>()->isOn());
    EXPECT_FALSE(second->GetComponent<engine::Toggle>()->isOn());

    second->GetComponent<engine::Toggle>()->SetIsOn(true);  // what a click on the item does
    EXPECT_EQ(drop->value(), 1);
    EXPECT_EQ(caption->text(), "English");
    // Picking an item also closes the list.
    EXPECT_FALSE(drop->IsExpanded());
    drop->SetValue(1);   // no change: no event
    drop->SetValue(99);  // clamped to the last option
    // The toggle gave 1, repeating 1 gave nothing, and 99 became 2, the last index of three
    // options.
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
    drop->SetValueWithoutNotify(0);
    // The silent setter leaves the list of changes as it was but still updates the caption.
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(caption->text(), "简体中文");
}

// ---- sorting components ----------------------------------------------------------------

class SortingTest : public engine::testing::RuntimeTest {};

TEST_F(SortingTest, CanvasSorderFollowsTheScreenCanvas) {
    SceneObject* screen = SceneObject::Create("Screen");
    // The binds component marks the screen root: the sorder takes its base order from the canvas
    // on that object.
    screen->AddComponent<UIWidgetBinds>();
    auto* canvas = screen->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(4100);
    SceneObject* fx = SceneObject::Create("Fx", screen->transform());
    auto* renderer = fx->AddComponent<engine::MeshRenderer>();
    auto* sorder = fx->AddComponent<UICanvasSorder>();
    sorder->addSorder = 5;
    sorder->ChangeSortingOrder();
    // The renderer gets the canvas order plus the component's own offset: 4100 + 5.
    EXPECT_EQ(renderer->sortingOrder(), 4105);
    canvas->SetSortingOrder(4000);
    sorder->ChangeSortingOrder();
    // The order is worked out afresh from the canvas on each call; adding to the renderer's old
    // value would have given 8105 or more.
    EXPECT_EQ(renderer->sortingOrder(), 4005);
    sorder->layer = UICanvasSorder::sortingLayerNmae::VFX;
    sorder->ChangeSortingOrder();
    EXPECT_EQ(renderer->sortingLayerName(), "VFX");

    // Outside any binds: the topmost transform, which here has no canvas.
    SceneObject* loose = SceneObject::Create("Loose");
    SceneObject* child = SceneObject::Create("Child", loose->transform());
    auto* r2 = child->AddComponent<engine::MeshRenderer>();
    r2->SetSortingOrder(7);
    child->AddComponent<UICanvasSorder>()->ChangeSortingOrder();
    // With no canvas to follow, the order set by hand is left alone and not overwritten with 0 or
    // the bare offset.
    EXPECT_EQ(r2->sortingOrder(), 7);
}

TEST_F(SortingTest, ChangeRenderQueueGivesTheGraphicItsOwnMaterial) {
    SceneObject* image = SceneObject::Create("Image");
    image->AddComponent<engine::Image>();
    SceneObject* text = SceneObject::Create("Text");
    text->AddComponent<engine::Text>();
    SceneObject* none = SceneObject::Create("None");
    for (SceneObject* go : {image, text, none}) go->AddComponent<UIChangeRenderQueue>();
    // The component does its work in its start step, so one frame has to pass before the materials
    // can be read.
    Frames(1);
    for (SceneObject* go : {image, text}) {
        auto material = go->GetComponent<engine::Graphic>()->material();
        ASSERT_TRUE(material) << go->name();
        EXPECT_EQ(material->renderQueue(), 3001) << go->name();
    }
    // Each graphic has a material of its own, so changing the queue of one cannot move others that
    // would share it.
    EXPECT_NE(image->GetComponent<engine::Graphic>()->material(), text->GetComponent<engine::Graphic>()->material());
    EXPECT_EQ(none->GetComponent<engine::Graphic>(), nullptr);  // nothing to change, nothing added
}

TEST_F(SortingTest, RendererOrderKeepsItsOffsetInsideTheBand) {
    SceneObject* go = SceneObject::Create("Model");
    auto* order = go->AddComponent<UIRendererOrder>();
    // Only the offset inside the band counts: 103 adds 3, so a base of 4200 gives 4203 and not
    // 4303.
    order->orderInLayer = 103;
    // The renderer sits on a child, so the update has to reach below the object that carries the
    // component.
    auto* r = SceneObject::Create("Part", go->transform())->AddComponent<engine::MeshRenderer>();
    order->UpdateOrderInLayer(4200);
    EXPECT_EQ(r->sortingOrder(), 4203);
}

}  // namespace
