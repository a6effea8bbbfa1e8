#pragma once
// Small pieces that serve screens with text: the typewriter (TextManager), a closable text
// panel that lays itself out once its text is in place (UIUsertTextBase), an input field
// that re-opens the on-screen keyboard on every press and puts the caret where the player
// pressed (X2InputField), a marker component (MiniGameKeyboard) and the display label of
// an enumeration field for authoring tools (EnumLabelAttribute, no run-time effect).
#include <functional>
#include <string>
#include <vector>

#include "core/SingletonComponent.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

class TextManager : public SingletonComponent<TextManager> {
public:
    // Writes `_tipsValue` into the widget at 20 characters per second (rich text, linear),
    // in a box of `_pixelSize`; `_fontSize` 0 keeps the widget's size. The callback runs
    // when the text is complete (at once for an empty text).
    void TextSetting(engine::RectTransform* tipsTextRectT, engine::Text* tipsText, const std::string& _tipsValue,
                     engine::Vector2 _pixelSize, int _fontSize, std::function<void()> _tipsCallBack);
};

class UIUsertTextBase : public engine::Behaviour {
public:
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::RectTransform> valueText;

    void CloseClick();
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Relayout();
};

class X2InputField : public engine::InputField {
public:
    void OnPointerDown(engine::PointerEventData& eventData) override;

private:
    bool MayDrag(const engine::PointerEventData& eventData) const;
};

class MiniGameKeyboard : public engine::Behaviour {};

struct EnumLabelAttribute {
    std::string label;
    std::vector<int> sortOrder;
    explicit EnumLabelAttribute(std::string l) : label(std::move(l)) {}
    EnumLabelAttribute(std::string l, std::vector<int> order) : label(std::move(l)), sortOrder(std::move(order)) {}
};
