/*
 * Looks up a screen's bound widgets by name and maps each bind type to the handler registered for
 * it. The widget list is the source of truth; a name index is built from it on the first Find and
 * dropped whenever VisitFields rebuilds the list. Handlers live in one shared map, filled on first
 * use and keyed by the type names in the table below.
 */
#include "ui/UIWidgetBinds.h"

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/DynamicInfinityList.h"
#include "ui/UIBindEffect.h"

ENGINE_REGISTER_COMPONENT(UIWidgetBinds);

namespace {

// Indexed by the numeric value of WidgetBindType, so the order must match the enum. The names also
// serve as handler keys, so each must be unique.
const char* const kBindTypeNames[] = {
    "None", "SceneObject", "Button", "Transform", "RectTransform", "Text", "VerticalLayoutGroup", "InputField",
    "Toggle", "Image", "Sprite", "ScrollRect", "Slider", "Dropdown", "GridLayoutGroup", "Camera", "RawImage",
    "ContentSizeFitter", "LayoutElement", "TextMesh", "DynamicInfinityListRenderer", "DynamicInfinityListRendererH",
    "UIBindEffect", "ToggleGroup",
};

// Finds the first reference or asset field that holds nothing. List contents and the parts
// of a record field (named "record.part") are not fields of their own.
class EmptyFieldFinder final : public engine::FieldVisitor {
public:
    std::string first;
    void Visit(std::string_view, int&) override {}
    void Visit(std::string_view, float&) override {}
    void Visit(std::string_view, bool&) override {}
    void Visit(std::string_view, std::string&) override {}
    void Visit(std::string_view, engine::Vector2&) override {}
    void Visit(std::string_view, engine::Vector3&) override {}
    void Visit(std::string_view, engine::Vector4&) override {}
    void Visit(std::string_view, engine::Quaternion&) override {}
    void Visit(std::string_view, engine::Color&) override {}
    void VisitRef(std::string_view name, engine::RefSlot& slot) override {
        // Keeps the earliest empty field in visiting order; later ones are ignored once `first` is
        // set.
        if (first.empty() && !slot.Get() && name.find('.') == std::string_view::npos) first = name;
    }
    void VisitAsset(std::string_view name, engine::AssetSlot& slot) override {
        if (first.empty() && !slot.Get() && name.find('.') == std::string_view::npos) first = name;
    }
    void VisitList(std::string_view, engine::ListSlot&) override {}
};

}  // namespace

const char* WidgetBindTypeName(WidgetBindType type) {
    int i = static_cast<int>(type);
    // Types are cast from plain integers in VisitFields, so a value outside the table is possible;
    // it gives an empty text, not null.
    if (i < 0 || i >= static_cast<int>(std::size(kBindTypeNames))) return "";
    return kBindTypeNames[i];
}

// Returns null for an unknown name. The result points into `widgets`, so it must not be kept
// across a change of that list, and both VisitFields and Check rebuild it.
const WidgetBindParam* UIWidgetBinds::Find(const std::string& name) {
    // The size comparison catches entries added or removed since the index was built; a rename
    // that keeps the count does not trigger a rebuild.
    if (!dicValid_ || dicBuiltFor_ != widgets.size()) {
        widgets_dic.clear();
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            const std::string& key = widgets[i].name;
            if (key.empty()) {
                engine::Log::Error(this->name() + ": widget " + std::to_string(i) + " has no name");
                continue;
            }
            // emplace leaves an existing key alone: with the same name at 0 and 2, the index keeps
            // 0.
            if (!widgets_dic.emplace(key, i).second)
                engine::Log::Error(this->name() + ": widget name \"" + key + "\" is bound twice; the first is used");
        }
        dicBuiltFor_ = widgets.size();
        dicValid_ = true;
    }
    auto it = widgets_dic.find(name);
    if (it == widgets_dic.end() || it->second >= widgets.size()) return nullptr;
    return &widgets[it->second];
}

bool UIWidgetBinds::Check() {
    EmptyFieldFinder finder;
    // This goes through the same visit as any other visitor, so it also rebuilds the widget list
    // and drops the name index.
    VisitFields(finder);
    if (finder.first.empty()) return true;
    engine::Log::Error(finder.first + " is null");
    return false;
}

// Serves reading and writing alike: the widgets are split into three parallel lists, the visitor
// may read or replace them, and the widgets are rebuilt from the result.
void UIWidgetBinds::VisitFields(engine::FieldVisitor& v) {
    std::vector<std::string> names;
    std::vector<int> types;
    std::vector<engine::Ref<engine::Object>> objects;
    for (const auto& w : widgets) {
        names.push_back(w.name);
        types.push_back(static_cast<int>(w.bindType));
        objects.push_back(w.bindObject);
    }
    v.Field("widgetNames", names);
    v.Field("widgetTypes", types);
    v.Field("widgetObjects", objects);
    widgets.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        WidgetBindParam p;
        p.name = names[i];
        // The names decide the count. With three names and two types, the third widget gets None;
        // a missing object leaves its reference empty, and surplus types or objects are dropped.
        p.bindType = i < types.size() ? static_cast<WidgetBindType>(types[i]) : WidgetBindType::None;
        if (i < objects.size()) p.bindObject = objects[i];
        widgets.push_back(std::move(p));
    }
    widgets_dic.clear();
    // The count may be unchanged while the names differ, so the size test in Find would not be
    // enough.
    dicValid_ = false;
}

void UIWidgetBinds::BindTypeHandleMap::Register(WidgetBindType type, Handler handler) {
    std::string key = WidgetBindTypeName(type);
    // The first handler for a type stays in force; a second one is only logged.
    if (!handlers_.emplace(key, std::move(handler)).second)
        engine::Log::Error("BindTypeHandleMap: " + key + " is registered twice");
}

const UIWidgetBinds::BindTypeHandleMap::Handler* UIWidgetBinds::BindTypeHandleMap::Get(
    const std::string& typeName) const {
    auto it = handlers_.find(typeName);
    return it == handlers_.end() ? nullptr : &it->second;
}

UIWidgetBinds::BindTypeHandleMap& CustomWidgetBinds::GetBindTypeHandleMap() {
    // Built once, on the first call. The map is never deleted, so the returned reference stays
    // valid even while other statics are being destroyed at exit.
    static UIWidgetBinds::BindTypeHandleMap* typeHandles = [] {
        auto* map = new UIWidgetBinds::BindTypeHandleMap();
        RegisterBindComponents(*map);
        return map;
    }();
    return *typeHandles;
}

// The order of these lines does not matter, as handlers are found by name. None, SceneObject and
// TextMesh get no handler here, so a caller of Get must be ready for null.
void CustomWidgetBinds::RegisterBindComponents(UIWidgetBinds::BindTypeHandleMap& map) {
    using T = WidgetBindType;
    map.RegisterBindComponent<engine::InputField>(T::InputField);
    map.RegisterBindComponent<engine::Toggle>(T::Toggle);
    map.RegisterBindComponent<engine::ScrollRect>(T::ScrollRect);
    map.RegisterBindComponent<engine::Slider>(T::Slider);
    map.RegisterBindComponent<engine::Dropdown>(T::Dropdown);
    map.RegisterBindComponent<engine::Button>(T::Button);
    map.RegisterBindComponent<engine::Text>(T::Text);
    map.RegisterBindComponent<engine::Image>(T::Image);
    map.RegisterBindComponent<engine::RawImage>(T::RawImage);
    map.RegisterBindComponent<engine::VerticalLayoutGroup>(T::VerticalLayoutGroup);
    map.RegisterBindComponent<engine::GridLayoutGroup>(T::GridLayoutGroup);
    map.RegisterBindComponent<engine::ContentSizeFitter>(T::ContentSizeFitter);
    map.RegisterBindComponent<engine::LayoutElement>(T::LayoutElement);
    map.RegisterBindComponent<engine::RectTransform>(T::RectTransform);
    map.RegisterBindComponent<engine::Transform>(T::Transform);
    map.RegisterBindComponent<engine::Camera>(T::Camera);
    map.RegisterBindObject<engine::SceneObject>(T::Sprite);
    map.RegisterBindComponent<DynamicInfinityListRenderer>(T::DynamicInfinityListRenderer);
    map.RegisterBindComponent<DynamicInfinityListRendererH>(T::DynamicInfinityListRendererH);
    map.RegisterBindComponent<UIBindEffect>(T::UIBindEffect);
    map.RegisterBindComponent<engine::ToggleGroup>(T::ToggleGroup);
}
