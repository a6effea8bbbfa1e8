/*
 * Drives toggles, a slider, a scroll view and input fields with simulated presses, keys and typed
 * text, then checks their values and the callbacks they fire. Points are given as offsets from the
 * canvas centre and turned into screen points by the fixture, and queued keys take effect when a
 * frame runs. Listeners append to local vectors, so a test can check how often and in what order
 * changes were reported as well as the final state. Several tests carry state from one step to the
 * next, so their steps cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include "engine/assets/Texture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class WidgetsTest : public engine::testing::UiTest {};

TEST_F(WidgetsTest, TogglesOfAGroupKeepExactlyOneOn) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* group = SceneObject::Create("Group", canvas->transform())->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        auto* t = MakeWidget<Toggle>("T" + std::to_string(i), canvas, {-200.0f + 200 * i, 0});
        // The first toggle is switched on silently, before it joins the group and before its
        // listener exists, so the list of changes starts empty and the group starts with one
        // toggle on.
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGroup(group);
        // The index is captured by value because the loop variable is gone by the time a click
        // calls this.
        t->onValueChanged.Add([&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    Click(Screen({200, 0}));
    // Switching one on switches the other off, and the one going off reports first.
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[2]});
    Click(Screen({200, 0}));  // the last one on cannot be switched off
    EXPECT_TRUE(toggles[2]->isOn());
    group->SetAllowSwitchOff(true);
    Click(Screen({200, 0}));
    EXPECT_FALSE(group->AnyTogglesOn());

    // No toggle is on at this point, so a click that got through would switch this one on and show
    // up in the check.
    toggles[1]->SetInteractable(false);
    Click(Screen({0, 0}));
    EXPECT_FALSE(toggles[1]->isOn());
}

TEST_F(WidgetsTest, SliderFollowsThePointerAndClampsItsValue) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* slider = MakeWidget<Slider>("Slider", canvas, {}, {400, 40});
    RectTransform* area = MakeRect("Fill Area", slider, {}, {400, 40});
    RectTransform* fill = MakeRect("Fill", area);
    // A zero size delta leaves the fill's size entirely to its anchors, which are what the slider
    // moves.
    fill->SetSizeDelta({});
    slider->SetFillRect(fill);
    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    std::vector<float> values;
    slider->onValueChanged.Add([&](float v) { values.push_back(v); });

    // The slider is 400 wide and centred, so it runs from -200 to 200; -100 is 100 / 400 of the
    // way along a range of 10.
    Press(Screen({-100, 0}));  // a quarter of the way: 2.5
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.25f);
    MouseTo(Screen({-98, 0}));  // sliders drag without a threshold
    // Two units further: 102 / 400 * 10.
    EXPECT_FLOAT_EQ(slider->value(), 2.55f);
    // Well past the right end at 200, so the value stops at the maximum.
    MouseTo(Screen({400, 0}));
    Release(Screen({400, 0}));
    EXPECT_FLOAT_EQ(slider->value(), 10);
    // One report for the press and one for each move. The release happens where the last move
    // ended and adds none.
    EXPECT_EQ(values.size(), 3u);

    slider->SetWholeNumbers(true);
    slider->SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    slider->SetValue(-5);
    // -5 is below the minimum, so it becomes 0, and that change is reported.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0);
    slider->SetValueWithoutNotify(7);
    // The silent change to 7 reached no listener, so the last value reported is still the 0 from
    // before.
    EXPECT_FLOAT_EQ(values.back(), 0);
    slider->SetDirection(Slider::Direction::RightToLeft);
    // The fill now grows from the right end: a value of 7 in 10 covers 0.3 to 1, so the lower
    // anchor is the one that moves.
    EXPECT_FLOAT_EQ(fill->anchorMin().x, 0.3f);
}

TEST_F(WidgetsTest, ScrollViewMovesItsContentWithinBounds) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* view = MakeRect("Scroll View", canvas, {}, {200, 400});
    // The view's only graphic, and so what the presses below land on.
    view->sceneObject()->AddComponent<Image>();
    view->sceneObject()->AddComponent<Mask>();
    auto* scroll = view->sceneObject()->AddComponent<ScrollRect>();
    RectTransform* content = MakeRect("Content", view, {}, {200, 0});
    // Anchored along the view's top edge with the pivot at its own top, the content has an
    // anchored y of 0 when scrolled to the top, and y grows as it moves up.
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    // The width follows the view through the anchors. The height of 1000 in a view of 400 leaves
    // 600 to scroll.
    content->SetSizeDelta({0, 1000});
    scroll->SetContent(content);
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    scroll->inertia = false;
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // at the top

    scroll->SetVerticalNormalizedPosition(0);
    // Normalized positions count from the bottom: 0 is the full 600 up, 1 is the top, and 0.5 is
    // 300.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 300);

    // The drag begins where the threshold is passed (at 50): moving on to 100 drags the
    // content up by 50; dragging past the end stops there.
    Press(Screen({0, 0}));
    MouseTo(Screen({0, 50}));
    MouseTo(Screen({0, 100}));
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 350);
    MouseTo(Screen({0, 1000}));
    Release(Screen({0, 1000}));
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);

    // An elastic view springs back after overscrolling.
    scroll->movementType = ScrollRect::MovementType::Elastic;
    // The content starts this drag at the end, at 600, so any further upward movement is
    // overscroll.
    Press(Screen({0, 0}));
    MouseTo(Screen({0, 50}));
    MouseTo(Screen({0, 200}));
    EXPECT_GT(content->anchoredPosition().y, 600);
    // The bounds only require that the content went past the end by less than the pointer's whole
    // way of 200.
    EXPECT_LT(content->anchoredPosition().y, 800);
    Release(Screen({0, 200}));
    // Inertia is off, so only the spring moves the content now. It closes in gradually, hence the
    // wide tolerance.
    Frames(30);
    EXPECT_NEAR(content->anchoredPosition().y, 600, 0.5f);
}

TEST_F(WidgetsTest, InputFieldTakesTypedTextAndEndsTheEditOnReturnOrDeselect) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* field = MakeWidget<InputField>("Name", canvas, {}, {300, 60});
    auto* label = MakeRect("Text", field)->sceneObject()->AddComponent<Text>();
    auto* hint = MakeRect("Placeholder", field)->sceneObject()->AddComponent<Text>();
    field->SetTextComponent(label);
    field->SetPlaceholder(hint);
    field->SetCharacterLimit(6);
    std::vector<std::string> changed, ended;
    field->onValueChanged.Add([&](const std::string& s) { changed.push_back(s); });
    field->onEndEdit.Add([&](const std::string& s) { ended.push_back(s); });
    EXPECT_TRUE(hint->enabled());

    field->ProcessKeyboardText("ignored");  // not focused yet
    Click(Screen({0, 0}));
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(events->currentSelectedGameObject(), field->sceneObject());
    field->ProcessKeyboardText("\xE5\x90\x8D\xE5\xAD\x97");  // two characters
    // The letter and the Backspace after it cancel out. Each press needs a frame of its own to be
    // taken in, while releasing one key and pressing the next can share one.
    Input::QueueKey(KeyCode::A, true);
    Frames(1);
    Input::QueueKey(KeyCode::A, false);
    Input::QueueKey(KeyCode::Backspace, true);
    Frames(1);
    Input::QueueKey(KeyCode::Backspace, false);
    Frames(1);
    EXPECT_EQ(field->text(), "\xE5\x90\x8D\xE5\xAD\x97");
    // The caret counts characters: two here, although the text is six bytes long.
    EXPECT_EQ(field->caretPosition(), 2);
    EXPECT_EQ(label->text(), field->text());
    EXPECT_FALSE(hint->enabled());
    Input::QueueText("Q");  // the window's typed text, any case
    Frames(1);
    EXPECT_EQ(field->text(), "\xE5\x90\x8D\xE5\xAD\x97" "Q");
    // Takes the Q off again, so the limit is tested starting from two characters.
    Input::QueueKey(KeyCode::Backspace, true);
    Frames(1);
    Input::QueueKey(KeyCode::Backspace, false);
    Frames(1);
    field->ProcessKeyboardText("12345");  // the limit stops at six characters
    // Two characters were there and four more fit, so the 5 is dropped; a limit counted in bytes
    // would have left no room at all. The literal is split because the hex escape would otherwise
    // run on into the digits.
    EXPECT_EQ(field->text(), "\xE5\x90\x8D\xE5\xAD\x97" "1234");
    Input::QueueKey(KeyCode::Return, true);
    Frames(1);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{field->text()});
    // One report for each edit: the two characters together, the letter, its deletion, the Q, its
    // deletion, and the digits as one. The text sent before the focus reported nothing.
    EXPECT_EQ(changed.size(), 6u);

    // Numbers only; pressing elsewhere ends the edit.
    field->SetContentType(InputField::ContentType::IntegerNumber);
    field->SetText("");
    // Return has been held down since it ended the first edit, so it is let go before the field is
    // focused again.
    Input::QueueKey(KeyCode::Return, false);
    Click(Screen({0, 0}));
    field->ProcessKeyboardText("-1a2-");
    // The letter is dropped, and a minus sign is taken only at the start.
    EXPECT_EQ(field->text(), "-12");
    Click(Screen({0, 500}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.back(), "-12");
}

TEST_F(WidgetsTest, AWindowBackspaceDeletesInAFocusedFieldWithoutGoingBack) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* field = MakeWidget<InputField>("Name", canvas, {}, {300, 60});
    field->SetText("ab");
    Click(Screen({0, 0}));
    ASSERT_TRUE(field->isFocused());
    Frames(1);
    // The same call is made in both halves of the test; whether a field has the focus decides if
    // it deletes or acts as the back key.
    Input::QueueBackspaceAsBack(true);
    Frames(1);
    EXPECT_EQ(field->text(), "a");
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape)) << "deleting a character is not the back key";
    // Let go here so that the second press counts as a new one, which the key-down check at the
    // end depends on.
    Input::QueueBackspaceAsBack(false);
    Frames(1);
    Click(Screen({0, 500}));  // the edit ends: Backspace is the back key again
    ASSERT_FALSE(field->isFocused());
    Frames(1);
    Input::QueueBackspaceAsBack(true);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(field->text(), "a");
}

}  // namespace

namespace {

TEST_F(WidgetsTest, AnInputLineWiderThanItsLabelShowsTheWindowAroundTheCaret) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* field = MakeWidget<InputField>("Field", canvas, {}, {300, 60});
    RectTransform* labelRect = MakeRect("Text", field, {}, {40, 40});  // room for four letters
    auto* label = labelRect->sceneObject()->AddComponent<Text>();
    label->SetFont(std::make_shared<Font>("Test", 0.5f, 1.0f, 1.2f));
    label->SetFontSize(20);
    field->SetTextComponent(label);
    field->SetText("abcdefgh");
    field->SetCaretPosition(8);
    // Four letters of 10 fit in 40, so with the caret behind the eighth the window starts at 8 -
    // 4.
    EXPECT_EQ(field->drawStart(), 4);
    EXPECT_EQ(label->text(), "efgh");
    // The label spans -20 to 20, so -6 is 14 from its left edge, nearest to the boundary after one
    // letter. The result counts from the first letter shown, not from the start of the text, where
    // it would be 5.
    EXPECT_EQ(field->GetCharacterIndexFromPosition({-6, 0}), 1);  // among the shown letters
    field->SetCaretPosition(1);
    // The caret lies left of the old window, which moves back only as far as the caret itself.
    EXPECT_EQ(field->drawStart(), 1);
    EXPECT_EQ(label->text(), "bcde");
    field->SetText("ab");  // fits again: shown whole
    EXPECT_EQ(field->drawStart(), 0);
    EXPECT_EQ(label->text(), "ab");
}

TEST_F(WidgetsTest, AFocusedFieldShowsItsCaretAfterTheTypedTextInColoursThatStandOutFromTheBox) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* field = MakeWidget<InputField>("Field", canvas, {}, {300, 60});  // a white box
    auto* label = MakeRect("Text", field, {}, {200, 40})->sceneObject()->AddComponent<Text>();
    label->SetFont(std::make_shared<Font>("Test", 0.5f, 1.0f, 1.2f));
    label->SetFontSize(20);  // 10 per letter from the label's left edge
    label->SetColor(Color(0.95f, 0.95f, 0.95f));  // nearly the box's white
    auto* hint = MakeRect("Placeholder", field, {}, {200, 40})->sceneObject()->AddComponent<Text>();
    hint->SetColor(Color(0.6f, 0.6f, 0.6f));
    field->SetTextComponent(label);
    field->SetPlaceholder(hint);
    EXPECT_EQ(field->caret(), nullptr) << "no caret before the first focus";

    Click(Screen({0, 0}));
    ASSERT_TRUE(field->isFocused());
    Image* caret = field->caret();
    ASSERT_NE(caret, nullptr);
    EXPECT_TRUE(caret->isActiveAndEnabled());
    EXPECT_FALSE(caret->raycastTarget()) << "the caret must not take the field's presses";
    field->ProcessKeyboardText("ab");
    // The caret is expected at 10 per letter from the label's left edge.
    struct Case {
        int position;
        float x;
    } cases[] = {{2, 20}, {1, 10}, {0, 1}};  // at the very edge it stays inside the label
    for (const auto& c : cases) {
        field->SetCaretPosition(c.position);
        EXPECT_FLOAT_EQ(caret->rectTransform()->anchoredPosition().x, c.x) << c.position;
    }
    // As a child of the label, the caret is placed in the label's own space, which the positions
    // above rely on.
    EXPECT_EQ(caret->transform()->parent(), label->transform());
    // Text and caret turned dark on the white box; the readable grey placeholder kept.
    for (Color c : {label->color(), caret->color()}) EXPECT_LT(c.r + c.g + c.b, 0.1f);
    // The label's 0.95 per channel was too close to the white box and was replaced; 0.6 is far
    // enough from it to be left alone.
    EXPECT_FLOAT_EQ(hint->color().r, 0.6f);

    Click(Screen({0, 500}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(caret->isActiveAndEnabled()) << "the caret goes with the focus";
    // Set while the field has no focus, so the click after it is a fresh focus that must leave the
    // caret hidden.
    field->readOnly = true;
    Click(Screen({0, 0}));
    EXPECT_FALSE(caret->isActiveAndEnabled()) << "a read-only field shows no caret";
}

TEST_F(WidgetsTest, InputFieldFindsTheCaretIndexUnderAPoint) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* field = MakeWidget<InputField>("Field", canvas, {}, {300, 60});
    RectTransform* labelRect = MakeRect("Text", field, {}, {200, 40});
    auto* label = labelRect->sceneObject()->AddComponent<Text>();
    label->SetFont(std::make_shared<Font>("Test", 0.5f, 1.0f, 1.2f));
    label->SetFontSize(20);  // 10 per letter; the line starts at the rect's left edge, x = -100
    field->SetTextComponent(label);
    field->SetText("abcd");
    // The nearest gap between letters wins, with the change at the middle of a letter: -96 is 4
    // into the first letter and gives 0, -94 is 6 in and gives 1. Points beyond either end of the
    // line give the first or last index.
    struct Case {
        float x;
        int index;
    } cases[] = {{-150, 0}, {-96, 0}, {-94, 1}, {-71, 3}, {-64, 4}, {90, 4}};
    for (const auto& c : cases) EXPECT_EQ(field->GetCharacterIndexFromPosition({c.x, 0}), c.index) << c.x;
    label->SetAlignment(TextAnchor::MiddleCenter);  // the line now runs from -20 to 20
    EXPECT_EQ(field->GetCharacterIndexFromPosition({-6, 0}), 1);
    field->SetSelectionAnchorPosition(9);
    // An anchor past the end is pulled back to the length of the text.
    EXPECT_EQ(field->selectionAnchorPosition(), 4);
    EXPECT_FALSE(TouchScreenKeyboard::isSupported());
}

}  // namespace
