#pragma once
// Widget binding: a screen template carries a binds component on its root object with a
// list of named references to its widgets; screens ask for a widget by name and type.
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"

enum class WidgetBindType {
    None = 0,
    SceneObject = 1,
    Button = 2,
    Transform = 3,
    RectTransform = 4,
    Text = 5,
    VerticalLayoutGroup = 6,
    InputField = 7,
    Toggle = 8,
    Image = 9,
    Sprite = 10,
    ScrollRect = 11,
    Slider = 12,
    Dropdown = 13,
    GridLayoutGroup = 14,
    Camera = 15,
    RawImage = 16,
    ContentSizeFitter = 17,
    LayoutElement = 18,
    TextMesh = 19,
    DynamicInfinityListRenderer = 20,
    DynamicInfinityListRendererH = 21,
    UIBindEffect = 22,
    ToggleGroup = 23,
};

const char* WidgetBindTypeName(WidgetBindType type);

struct WidgetBindParam {
    std::string name;
    WidgetBindType bindType = WidgetBindType::None;
    engine::Ref<engine::Object> bindObject;
};

struct BindsArray {
    std::string arrayName;
    int arrayLength = 0;
    std::vector<WidgetBindParam> eParams;
};

class UIWidgetBinds : public engine::Behaviour {
public:
    std::vector<WidgetBindParam> widgets;
    std::vector<BindsArray> bindsArrays;

    // The entry's object as T, or none (not bound, or of another kind). As in templates, an
    // entry naming a scene object stands for that object's component of type T.
    template <typename T>
    T* Widget(const std::string& name) {
        const WidgetBindParam* entry = Find(name);
        if (!entry) return nullptr;
        engine::Object* o = entry->bindObject.get();
        if (T* t = dynamic_cast<T*>(o)) return t;
        if constexpr (std::is_base_of_v<engine::Component, T>) {
            if (auto* go = dynamic_cast<engine::SceneObject*>(o)) return go->GetComponent<T>();
        }
        return nullptr;
    }
    // True when every reference field of the binds object holds a value; the first empty
    // one is logged as "<field> is null".
    bool Check();

    // The template form: the widget list as parallel lists of names, kinds and objects.
    void VisitFields(engine::FieldVisitor& visitor) override;

    class BindTypeHandleMap {
    public:
        using Handler = std::function<void(WidgetBindParam&, engine::SceneObject*)>;
        template <typename T>
        void RegisterBindComponent(WidgetBindType type) {
            Register(type, [type](WidgetBindParam& p, engine::SceneObject* go) {
                p.bindType = type;
                p.bindObject = go ? engine::Ref<engine::Object>(go->GetComponent<T>()) : nullptr;
            });
        }
        template <typename T>
        void RegisterBindObject(WidgetBindType type) {
            Register(type, [type](WidgetBindParam& p, engine::SceneObject* go) {
                p.bindType = type;
                p.bindObject = engine::Ref<engine::Object>(go);
            });
        }
        // The handler of a bind type's name, or none.
        const Handler* Get(const std::string& typeName) const;
        std::size_t Count() const { return handlers_.size(); }

    private:
        // A name registered twice is refused (logged; the first stays).
        void Register(WidgetBindType type, Handler handler);
        std::map<std::string, Handler> handlers_;
    };

private:
    const WidgetBindParam* Find(const std::string& name);
    std::map<std::string, std::size_t> widgets_dic;  // name -> index in widgets
    std::size_t dicBuiltFor_ = 0;                    // size of widgets when the map was built
    bool dicValid_ = false;
};

class CustomWidgetBinds {
public:
    static UIWidgetBinds::BindTypeHandleMap& GetBindTypeHandleMap();
    static void RegisterBindComponents(UIWidgetBinds::BindTypeHandleMap& map);
};
