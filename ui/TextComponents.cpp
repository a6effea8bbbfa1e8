/*
 * Implements text behaviour for UI components: typing a text out over time, a closable text panel
 * that refreshes its layout shortly after starting, and an input field with its own press
 * handling. The panel's Start connects the close button and launches Relayout as a routine. In the
 * input field, MayDrag decides whether a press counts, and OnPointerDown then either reopens the
 * touch keyboard or places the caret.
 */
#include "ui/TextComponents.h"

#include "engine/Time.h"
#include "engine/codec/Utf8.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"
#include "ui/TweenHelpers.h"

ENGINE_REGISTER_COMPONENT(TextManager);
ENGINE_REGISTER_COMPONENT(UIUsertTextBase);
ENGINE_REGISTER_COMPONENT(X2InputField);
ENGINE_REGISTER_COMPONENT(MiniGameKeyboard);

void TextManager::TextSetting(engine::RectTransform* tipsTextRectT, engine::Text* tipsText,
                              const std::string& _tipsValue, engine::Vector2 _pixelSize, int _fontSize,
                              std::function<void()> _tipsCallBack) {
    if (tipsTextRectT) tipsTextRectT->SetSizeDelta(_pixelSize);
    if (!tipsText) {
        // With no text to animate, the callback runs at once, so a caller waiting on it still
        // continues.
        if (_tipsCallBack) _tipsCallBack();
        return;
    }
    // Zero means keep the current font size.
    if (_fontSize != 0) tipsText->SetFontSize(_fontSize);
    tipsText->SetText("");
    // Counts decoded characters, not bytes, at 0.05 seconds each: four Chinese characters take 0.2
    // seconds, though they fill twelve bytes in UTF-8.
    float seconds = static_cast<float>(engine::Utf8::Decode(_tipsValue).size()) * 0.05f;
    auto tween = TweenExtension::DOText(tipsText, _tipsValue, seconds, true, engine::tween::ScrambleMode::None);
    tween->SetEase(engine::tween::Ease::Linear);
    if (_tipsCallBack) tween->OnComplete(std::move(_tipsCallBack));
}

void UIUsertTextBase::CloseClick() { sceneObject()->SetActive(false); }

void UIUsertTextBase::Start() {
    // The handler holds a Ref and tests it before the call, rather than capturing a bare this.
    if (closeBtn) closeBtn->onClick.Add([self = engine::Ref<UIUsertTextBase>(this)] {
        if (self) self->CloseClick();
    });
    StartRoutine(Relayout());
}

engine::Routine UIUsertTextBase::Relayout() {
    co_await engine::WaitForSeconds{0.1f};
    // Tested after the wait, since the reference may have become empty in the meantime.
    if (!valueText) co_return;
    // The text is rebuilt before its parent, so the parent lays itself out around the text's new
    // size.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(valueText.get());
    if (auto* parent = dynamic_cast<engine::RectTransform*>(valueText->transform()->parent()))
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
}

void UIUsertTextBase::VisitFields(engine::FieldVisitor& v) {
    v.Field("closeBtn", closeBtn);
    v.Field("valueText", valueText);
}

bool X2InputField::MayDrag(const engine::PointerEventData& eventData) const {
    return isActiveAndEnabled() && IsInteractable() && eventData.button == engine::PointerEventData::InputButton::Left &&
           textComponent() != nullptr;
}

void X2InputField::OnPointerDown(engine::PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    if (auto* events = engine::EventSystem::current()) events->SetSelectedGameObject(sceneObject());
    // Read before the base handler, which may change the focus. Only a press on a field that was
    // already focused moves the caret below.
    bool hadFocus = isFocused();
    engine::InputField::OnPointerDown(eventData);
    if (engine::TouchScreenKeyboard::isSupported()) {
        // The keyboard is closed and opened afresh on every press.
        DeactivateInputField();
        engine::BaseEventData selectAgain;
        OnSelect(selectAgain);
        return;
    }
    if (hadFocus) {
        engine::Vector2 local;
        // Used without a null test because MayDrag has already ruled out a missing text component.
        engine::Text* text = textComponent();
        auto* rect = dynamic_cast<engine::RectTransform*>(text->transform());
        if (rect && engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                        rect, eventData.position, eventData.pressEventCamera.get(), local)) {
            // The index found is relative to the drawn part of the text, so drawStart shifts it to
            // the full text: 3 in a view starting at 5 becomes 8.
            int index = GetCharacterIndexFromPosition(local) + drawStart();
            SetCaretPosition(index);
            // Putting the anchor at the caret leaves an empty selection.
            SetSelectionAnchorPosition(index);
        }
    }
    ForceLabelUpdate();
    eventData.Use();
}
