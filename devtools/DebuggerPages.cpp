// The debugger's scene page (hierarchy snapshot, search, inspector) and information pages.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/RoutineRunner.h"
#include "core/TimeUtil.h"
#include "devtools/Debugger.h"
#include "engine/Application.h"
#include "engine/DateTime.h"
#include "engine/Format.h"
#include "engine/LayerMask.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/RunInfo.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/Resources.h"
#include "engine/render/Screen.h"

using engine::Color;
using engine::GUI;
using engine::GuiOptions;

namespace {

const Color kGray(0.5f, 0.5f, 0.5f, 1);
const Color kCyan(0, 1, 1, 1);

// Each byte is lowered alone. The cast to unsigned char is needed because std::tolower is
// undefined for negative values, which bytes of non-ASCII text can be where char is signed.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The map lives inside the function so that it is built on first use; a RegisterInspector call
// made during static initialisation then still finds it constructed.
std::map<std::string, DebuggerScene::InspectorFactory>& CustomInspectors() {
    static std::map<std::string, DebuggerScene::InspectorFactory> m;
    return m;
}

// The stream's default precision keeps six significant digits, so 1234567 reads as "1.23457e+06",
// and writing that text back stores the rounded value.
std::string Number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string Join(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) out += (out.empty() ? "" : ",") + Number(v);
    return out;
}

// Parses exactly count comma-separated finite numbers, with spaces allowed around them. For count
// 3, "1, 2 ,3" gives 1, 2, 3, while "1,2", "1,2,3,4" and "1,nan,3" are refused. Values read before
// the failing one may already be in out, so a caller with several fields parses into a scratch
// array first.
bool ParseFloats(const std::string& text, float* out, int count) {
    std::string rest = text;
    for (int i = 0; i < count; ++i) {
        const char* begin = rest.c_str();
        char* end = nullptr;
        float v = std::strtof(begin, &end);
        // end == begin means that no number was found. The finite check refuses "inf" and "nan" as
        // well as numbers too large for a float, which strtof returns as infinity.
        if (end == begin || !std::isfinite(v)) return false;
        out[i] = v;
        // end points into the buffer of rest, so the remainder must be copied out before rest is
        // assigned for the next round.
        std::string tail(end);
        auto pos = tail.find_first_not_of(' ');
        tail = pos == std::string::npos ? "" : tail.substr(pos);
        // Between values a comma has to follow; after the last one nothing but spaces may remain.
        if (i + 1 < count) {
            if (tail.empty() || tail[0] != ',') return false;
            rest = tail.substr(1);
        } else if (!tail.empty()) {
            return false;
        }
    }
    return true;
}

// Reads every plain field as text, or writes one named field from text.
class TextFieldVisitor final : public engine::FieldVisitor {
public:
    std::vector<std::pair<std::string, std::string>> read;
    // An empty target puts the visitor in read mode, where Do fills the read list; a non-empty one
    // makes it write text into the field of that name.
    std::string target, text;
    // found records that the name matched, written that the text was also accepted. They differ
    // when the field exists but its text does not parse.
    bool written = false, found = false;

    void Visit(std::string_view name, int& v) override {
        Do(name, std::to_string(v), [&] {
            char* end = nullptr;
            long n = std::strtol(text.c_str(), &end, 10);
            // strtol turns "" into 0 with *end at the terminator, so empty text needs its own
            // test. *end catches trailing characters such as the "a" in "12a", and the range test
            // stops values that the cast to int would change.
            if (text.empty() || *end || n < INT32_MIN || n > INT32_MAX) return false;
            v = static_cast<int>(n);
            return true;
        });
    }
    void Visit(std::string_view name, float& v) override {
        Do(name, Number(v), [&] { return ParseFloats(text, &v, 1); });
    }
    void Visit(std::string_view name, bool& v) override {
        Do(name, v ? "True" : "False", [&] {
            std::string t = Lower(text);
            if (t != "true" && t != "false") return false;
            v = t == "true";
            return true;
        });
    }
    void Visit(std::string_view name, std::string& v) override {
        Do(name, v, [&] {
            v = text;
            return true;
        });
    }
    void Visit(std::string_view name, engine::Vector2& v) override {
        Do(name, Join({v.x, v.y}), [&] { return Floats(&v.x, &v.y); });
    }
    void Visit(std::string_view name, engine::Vector3& v) override {
        Do(name, Join({v.x, v.y, v.z}), [&] { return Floats(&v.x, &v.y, &v.z); });
    }
    void Visit(std::string_view name, engine::Vector4& v) override {
        Do(name, Join({v.x, v.y, v.z, v.w}), [&] { return Floats(&v.x, &v.y, &v.z, &v.w); });
    }
    void Visit(std::string_view name, engine::Quaternion& v) override {
        Do(name, Join({v.x, v.y, v.z, v.w}), [&] { return Floats(&v.x, &v.y, &v.z, &v.w); });
    }
    void Visit(std::string_view name, engine::Color& v) override {
        Do(name, Join({v.r, v.g, v.b, v.a}), [&] { return Floats(&v.r, &v.g, &v.b, &v.a); });
    }
    // References, assets and lists have no text form here: they do not appear in the read list,
    // and an attempt to write one by name leaves written false.
    void VisitRef(std::string_view, engine::RefSlot&) override {}
    void VisitAsset(std::string_view, engine::AssetSlot&) override {}
    void VisitList(std::string_view, engine::ListSlot&) override {}

private:
    template <typename... F>
    bool Floats(F*... fields) {
        // All values go through a scratch array, so text that fails at its third number leaves the
        // first two fields unchanged.
        float values[sizeof...(F)];
        if (!ParseFloats(text, values, static_cast<int>(sizeof...(F)))) return false;
        int i = 0;
        ((*fields = values[i++]), ...);
        return true;
    }
    // The one place that chooses between reading and writing. write runs only for the first field
    // whose name equals target; a later field with the same name is left alone.
    template <typename Write>
    void Do(std::string_view name, std::string current, Write write) {
        if (target.empty()) {
            read.emplace_back(std::string(name), std::move(current));
        } else if (!found && name == target) {
            found = true;
            written = write();
        }
    }
};

// The parameters are copied into the coroutine's frame, so the weak pointer stays usable after the
// caller has returned. The scene may be destroyed during the wait, hence the expiry test before
// the raw pointer is touched.
engine::Routine CollectAtEndOfFrame(std::weak_ptr<bool> alive, DebuggerScene* scene) {
    co_await engine::WaitForEndOfFrame{};
    if (alive.expired()) co_return;
    scene->CollectNow();
}

}  // namespace

// ---- inspectors ---------------------------------------------------------------------

void FieldInspector::OnEnable() { editing_.clear(); }

// Leaves the visitor's target empty, so the visit collects name and text pairs. The values are
// read afresh on each call, and a destroyed component gives an empty list.
std::vector<std::pair<std::string, std::string>> FieldInspector::Fields() const {
    engine::Component* c = Target.get();
    if (!c) return {};
    TextFieldVisitor v;
    c->VisitFields(v);
    return v.read;
}

// An empty name is refused because it would switch the visitor to read mode. The result is false
// too when no plain field has that name or the text does not parse.
bool FieldInspector::SetField(const std::string& name, const std::string& text) {
    engine::Component* c = Target.get();
    if (!c || name.empty()) return false;
    TextFieldVisitor v;
    v.target = name;
    v.text = text;
    c->VisitFields(v);
    return v.written;
}

// editing_ holds text typed but not yet applied, by field name. A field without an entry shows the
// component's live value on each pass; one with an entry keeps showing the typed text until Set
// succeeds.
void FieldInspector::OnDebuggerGUI() {
    for (auto& [name, value] : Fields()) {
        GUI::BeginHorizontal();
        GUI::Label(name, {140, -1});
        auto it = editing_.find(name);
        std::string shown = it == editing_.end() ? value : it->second;
        std::string typed = GUI::TextField(shown, {160, -1});
        if (typed != shown) editing_[name] = typed;
        // The iterator was looked up before this pass's typing was stored, so the button first
        // appears on the pass after the first edit. Later edits overwrite the same entry, so
        // it->second is the latest text.
        if (it != editing_.end() && GUI::Button("Set", {40, -1})) {
            // Refused text stays in editing_, so the user can correct it and press Set again.
            if (SetField(name, it->second)) editing_.erase(name);
        }
        GUI::EndHorizontal();
    }
}

// ---- scene model --------------------------------------------------------------------

void DebuggerScene::RegisterInspector(const std::string& kind, InspectorFactory factory) {
    // Registering a kind a second time replaces its earlier factory.
    CustomInspectors()[kind] = std::move(factory);
}

// The list of kinds is taken once, so the component search offers only kinds registered before
// this object was constructed.
DebuggerScene::DebuggerScene() { _componentTypes = engine::ComponentRegistry::Names(); }

// Any registered kind counts, since SetCurrentComponent falls back to FieldInspector when there is
// no custom factory.
bool DebuggerScene::HasInspector(const std::string& kind) const {
    return CustomInspectors().count(kind) > 0 || engine::ComponentRegistry::IsRegistered(kind);
}

void DebuggerScene::Refresh() { CollectDebuggerSceneObjects(); }

// Rebuilds the snapshot at once outside a frame, but at the end of the frame inside one. The delay
// keeps nodes alive while a GUI pass still walks raw pointers to them.
void DebuggerScene::CollectDebuggerSceneObjects() {
    if (!engine::Application::inFrame()) {
        CollectNow();
        return;
    }
    // Several requests within one frame share a single rebuild; CollectNow clears the flag.
    if (collectPending_) return;
    collectPending_ = true;
    KStore::RoutineRunner::Run(CollectAtEndOfFrame(alive_, this));
}

// Replaces the whole snapshot. The roots and the selection are raw pointers into _sceneObjects, so
// they are dropped before the nodes are freed, and the user's selection and expanded rows do not
// survive a refresh. Raising collections changes the hierarchy key, which makes ScenePage discard
// its cached rows.
void DebuggerScene::CollectNow() {
    collectPending_ = false;
    ++collections;
    SceneObjectRoots.clear();
    _currentSceneObject = nullptr;
    _sceneObjects.clear();
    Debugger::GetRootSceneObjectsInAllScene(_sceneObjectCaches);
    for (engine::SceneObject* root : _sceneObjectCaches) CollectDebuggerSceneObject(root->transform(), nullptr);
    // The raw object pointers are needed only for the walk above and are not kept past it.
    _sceneObjectCaches.clear();
    CollectDebuggerComponents();
    // Search results held by the page point to the freed nodes, so the view has to return to the
    // tree until a new search fills them.
    IsShowSceneObjectFiltrate = false;
}

// Walks depth first, adding each parent before its children. Name and layer are copies that stay
// as they are until the next refresh, while Target follows the live object and reads as null once
// that is destroyed.
void DebuggerScene::CollectDebuggerSceneObject(engine::Transform* transform, DebuggerSceneObject* parent) {
    engine::SceneObject* o = transform->sceneObject();
    auto node = std::make_unique<DebuggerSceneObject>();
    node->Target = engine::Ref<engine::SceneObject>(o);
    node->Name = o->name();
    node->Layer = engine::LayerMask::LayerToName(o->layer());
    node->Parent = parent;
    // _sceneObjects owns the nodes; the links between them are raw pointers. They stay valid when
    // the vector grows, because only the unique_ptr moves and not the node.
    DebuggerSceneObject* raw = node.get();
    _sceneObjects.push_back(std::move(node));
    if (parent)
        parent->Childrens.push_back(raw);
    else
        SceneObjectRoots.push_back(raw);
    for (auto& child : o->children()) CollectDebuggerSceneObject(child->transform(), raw);
}

// Lists the components of the selected object again, and also drops the selected component and
// closes the add panel. With nothing selected, or a destroyed object, the list ends up empty.
void DebuggerScene::CollectDebuggerComponents() {
    Components.clear();
    if (_currentSceneObject && _currentSceneObject->Target)
        for (auto& c : _currentSceneObject->Target->components()) Components.emplace_back(c.get());
    SetCurrentComponent(nullptr);
    IsReadyAddComponent = false;
}

void DebuggerScene::SetCurrentSceneObject(DebuggerSceneObject* node) {
    _currentSceneObject = node;
    CollectDebuggerComponents();
}

void DebuggerScene::SetCurrentComponent(engine::Component* component) {
    // Selecting the same component again must not rebuild its inspector, as that would lose text
    // being edited. The second half covers a selected component that has been destroyed: the
    // reference already reads null, yet its inspector still has to be released.
    if (component == _currentComponent.get() && (component || !CurrentDebuggerComponent_)) return;
    _currentComponent = engine::Ref<engine::Component>(component);
    CurrentDebuggerComponent_.reset();
    if (!component) return;
    std::string kind = engine::ComponentRegistry::NameOf(*component);
    // A custom inspector comes first, then the generic field list for a registered kind. An
    // unregistered kind gets none, and the page shows "No Debugger GUI!" instead.
    auto custom = CustomInspectors().find(kind);
    if (custom != CustomInspectors().end())
        CurrentDebuggerComponent_ = custom->second();
    else if (!kind.empty())
        CurrentDebuggerComponent_ = std::make_unique<FieldInspector>();
    if (!CurrentDebuggerComponent_) return;
    // Target has to be set before OnEnable, so that an inspector can use its component there.
    CurrentDebuggerComponent_->Target = engine::Ref<engine::Component>(component);
    CurrentDebuggerComponent_->OnEnable();
}

// Finds nodes whose name contains the text, ignoring case: "cam" finds "Main Camera". Empty text
// returns to the tree view. The results point into the snapshot and are valid only until the next
// CollectNow.
void DebuggerScene::ExecuteSceneObjectFiltrate(std::vector<DebuggerSceneObject*>& results) {
    results.clear();
    if (SceneObjectFiltrate.empty()) {
        IsShowSceneObjectFiltrate = false;
        return;
    }
    IsShowSceneObjectFiltrate = true;
    std::string needle = Lower(SceneObjectFiltrate);
    for (auto& node : _sceneObjects)
        if (Lower(node->Name).find(needle) != std::string::npos) results.push_back(node.get());
}

namespace {
// A kind's name without its namespace ("Test.InputTest" -> "InputTest").
std::string ShortKindName(const std::string& kind) {
    const auto dot = kind.rfind('.');
    return dot == std::string::npos ? kind : kind.substr(dot + 1);
}
}  // namespace

// Matches the short name but returns the full kind, which AddComponent is given. Typing "input"
// finds "Test.InputTest", while "test." does not, as the namespace is cut off first. Unlike the
// object search, empty text matches every kind.
void DebuggerScene::ExecuteComponentFiltrate(std::vector<std::string>& results) {
    results.clear();
    std::string needle = Lower(ComponentFiltrate);
    for (const std::string& kind : _componentTypes) {
        if (Lower(ShortKindName(kind)).find(needle) != std::string::npos) results.push_back(kind);
    }
}

// ---- scene page ---------------------------------------------------------------------

void Debugger::ScenePage() {
    DebuggerScene& scene = *_debuggerScene;
    GUI::BeginHorizontal();
    if (GUI::Button("Refresh", {80 * scale, 20 * scale})) {
        // The row is closed before the early return, because every Begin call needs its matching
        // End.
        GUI::EndHorizontal();
        scene.Refresh();
        return;
    }
    GUI::EndHorizontal();
    GUI::BeginHorizontal();

    // Hierarchy column.
    GUI::BeginVertical(true, {335 * scale, -1});
    GUI::SetContentColor(Color::yellow());
    GUI::Label("Hierarchy", {-1, 20 * scale});
    GUI::SetContentColor(Color::white());
    GUI::BeginHorizontal();
    GUI::Label("Search:", {60 * scale, -1});
    scene.SceneObjectFiltrate = GUI::TextField(scene.SceneObjectFiltrate, {150 * scale, -1});
    if (GUI::Button("Search", {60 * scale, -1})) scene.ExecuteSceneObjectFiltrate(_debuggerSceneObjects);
    GUI::EndHorizontal();
    _scrollSceneView = GUI::BeginScrollView(_scrollSceneView, {-1, 400 * scale});
    float top = 0, bottom = 0;
    GUI::VisibleContent(top, bottom);
    // The rows that show, in order, with their level and place; kept until the tree, the
    // search or the selection changes, so a pass builds only the rows inside the view.
    const float line = std::round(static_cast<float>(GUI::skin().labelFontSize) * 1.3f) + 4;
    const float step = line + GUI::kSpacing;
    // Taken once for the whole pass. A click in a row changes the scene's selection at once, but
    // the cached heights were computed for this node, so the new selection takes effect in the
    // next pass.
    DebuggerSceneObject* current = scene.CurrentSceneObject();
    // The key gathers what the cached rows are compared by. Whether the selected object still
    // lives is part of it, because a live selection takes a taller row. collections is what keeps
    // rows_ from outliving the nodes it points to.
    const HierarchyKey key{scene.collections, expandVersion_, scene.IsShowSceneObjectFiltrate,
                           _debuggerSceneObjects.size(), current, current && current->Target, step};
    if (!(key == rowsKey_)) {
        rowsKey_ = key;
        rows_.clear();
        float y = 0;
        auto add = [&](DebuggerSceneObject* n, int level) {
            // A selected live object takes four steps, for its own row and the three lines of
            // SelectedObjectBox, plus the box's extra space. A change to that box's content has to
            // be matched here, or the rows below it shift while scrolling.
            float h = n == current && n->Target ? step * 4 + 8 + GUI::kSpacing : step;
            rows_.push_back({n, level, y, h});
            y += h;
        };
        if (scene.IsShowSceneObjectFiltrate) {
            // Level -1 marks a search result, which SceneObjectRow draws without indent or
            // expander.
            for (auto* n : _debuggerSceneObjects) add(n, -1);
        } else {
            std::vector<std::pair<DebuggerSceneObject*, int>> stack;
            // Roots and children are pushed in reverse, so that the stack hands them out in their
            // original order, with a node's children directly after it.
            for (auto it = scene.SceneObjectRoots.rbegin(); it != scene.SceneObjectRoots.rend(); ++it) stack.push_back({*it, 0});
            while (!stack.empty()) {
                auto [n, level] = stack.back();
                stack.pop_back();
                add(n, level);
                if (n->IsExpand)
                    for (auto it = n->Childrens.rbegin(); it != n->Childrens.rend(); ++it) stack.push_back({*it, level + 1});
            }
        }
    }
    hierarchyRows_ = 0;
    // Finds the first row whose bottom edge reaches the view; the binary search works because tops
    // and bottoms only grow. With rows 30 high and top = 100 the bottoms are 30, 60, 90, 120, so
    // the row at 90 comes first and 90 units are skipped above it.
    auto firstShown = std::lower_bound(rows_.begin(), rows_.end(), top,
                                       [](const HierarchyRow& r, float t) { return r.top + r.height < t; });
    // When no row reaches the view, the full content height is skipped, so the scroll range stays
    // the same though nothing is drawn.
    float skipped = firstShown == rows_.end() ? (rows_.empty() ? 0 : rows_.back().top + rows_.back().height)
                                              : firstShown->top;
    for (auto it = firstShown; it != rows_.end(); ++it) {
        if (it->top > bottom) {
            // The rows below the view become one spacer, which is placed after the loop.
            skipped = rows_.back().top + rows_.back().height - it->top;
            break;
        }
        // The summed heights already count a gap after each row, so one gap is taken off the
        // spacer to allow for the one the layout adds after it.
        if (skipped > 0) GUI::Space(skipped - GUI::kSpacing);
        skipped = 0;
        ++hierarchyRows_;
        bool wasExpanded = it->node->IsExpand;
        SceneObjectRow(it->node, it->level);
        // rows_ is left alone during the loop, which is iterating over it; the new version makes
        // the next pass rebuild it with the children shown or hidden.
        if (it->node->IsExpand != wasExpanded) ++expandVersion_;
        if (it->node == current && it->node->Target) SelectedObjectBox(it->node);
    }
    if (skipped > 0) GUI::Space(skipped - GUI::kSpacing);
    GUI::EndScrollView();
    GUI::EndVertical();

    InspectorColumn();
    GUI::EndHorizontal();
}

void Debugger::SceneObjectRow(DebuggerSceneObject* node, int level) {
    DebuggerScene& scene = *_debuggerScene;
    engine::SceneObject* o = node->Target.get();
    // Red marks an object destroyed since the snapshot, cyan an active one and grey an inactive
    // one.
    Color c = !o ? Color::red() : o->activeSelf() ? kCyan : kGray;
    GUI::BeginHorizontal();
    if (level >= 0) {
        if (node->Childrens.empty()) {
            // A leaf has no expander, so its label is 20 wider to bring names roughly into line:
            // at level 2 it takes 60, where a parent has 40 plus a button of 16. The empty space
            // gives both kinds of row the same number of layout items.
            GUI::Space(0);
            GUI::Label("", {static_cast<float>(level * 20 + 20), -1});
        } else {
            GUI::Label("", {static_cast<float>(level * 20), -1});
            if (GUI::LabelButton(node->IsExpand ? "-" : "+", {16, 16})) node->IsExpand = !node->IsExpand;
        }
    }
    GUI::SetContentColor(c);
    bool selected = scene.CurrentSceneObject() == node;
    bool now = GUI::Toggle(selected, node->Name);
    GUI::SetContentColor(Color::white());
    GUI::EndHorizontal();
    // Clicking the selected row again clears the selection.
    if (now != selected) scene.SetCurrentSceneObject(selected ? nullptr : node);
}

void Debugger::SelectedObjectBox(DebuggerSceneObject* node) {
    DebuggerScene& scene = *_debuggerScene;
    engine::SceneObject* o = node->Target.get();
    if (!o) return;
    GUI::BeginVertical(true);
    GUI::SetContentColor(o->activeSelf() ? Color::white() : kGray);
    bool active = GUI::Toggle(o->activeSelf(), "Active");
    GUI::SetContentColor(Color::white());
    if (active != o->activeSelf()) o->SetActive(active);
    if (GUI::Button("Delete")) {
        engine::Destroy(o);
        // Inside a frame this only schedules the rebuild, so node and the rows still to be drawn
        // remain valid for the rest of the pass.
        scene.Refresh();
    }
    GUI::BeginHorizontal();
    GUI::Label("Tag: " + o->tag());
    GUI::Label("Layer: " + node->Layer);
    GUI::EndHorizontal();
    GUI::EndVertical();
}

void Debugger::InspectorColumn() {
    DebuggerScene& scene = *_debuggerScene;
    GUI::BeginVertical(true, {335 * scale, -1});
    GUI::SetContentColor(Color::yellow());
    GUI::Label("Inspector", {-1, 20 * scale});
    GUI::SetContentColor(Color::white());
    DebuggerSceneObject* node = scene.CurrentSceneObject();
    // With nothing selected or the object destroyed, only the title and an empty scroll view are
    // drawn.
    engine::SceneObject* o = node ? node->Target.get() : nullptr;
    if (o) {
        GUI::BeginHorizontal();
        bool add = GUI::Toggle(scene.IsReadyAddComponent, "Add Component", {}, nullptr, true);
        if (add != scene.IsReadyAddComponent) scene.IsReadyAddComponent = add;
        if (scene.CurrentComponent() && GUI::Button("Delete Component")) {
            engine::Destroy(scene.CurrentComponent());
            // Lists the components again and clears the component selection, so the inspector of
            // the deleted one is released.
            scene.CollectDebuggerComponents();
        }
        GUI::EndHorizontal();
    }
    _scrollInspectorView = GUI::BeginScrollView(_scrollInspectorView, {-1, 400 * scale});
    if (o && scene.IsReadyAddComponent) {
        GUI::BeginHorizontal();
        GUI::Label("Search:", {60 * scale, -1});
        scene.ComponentFiltrate = GUI::TextField(scene.ComponentFiltrate, {150 * scale, -1});
        if (GUI::Button("Search", {60 * scale, -1})) scene.ExecuteComponentFiltrate(_addComponents);
        GUI::EndHorizontal();
        for (const std::string& kind : _addComponents)
            if (GUI::LabelButton(kind)) {
                o->AddComponent(kind);
                // This also resets IsReadyAddComponent, so the next pass shows the component list
                // instead of the add panel.
                scene.CollectDebuggerComponents();
                break;
            }
    } else if (o) {
        for (auto& ref : scene.Components) {
            engine::Component* c = ref.get();
            // A component may have been destroyed since the list was collected.
            if (!c) continue;
            std::string kind = engine::ComponentRegistry::NameOf(*c);
            std::string shortName = kind.empty() ? "Component" : ShortKindName(kind);
            GUI::SetContentColor(kCyan);
            bool selected = scene.CurrentComponent() == c;
            bool now = GUI::Toggle(selected, shortName);
            GUI::SetContentColor(Color::white());
            if (now != selected) {
                scene.SetCurrentComponent(selected ? nullptr : c);
                break;
            }
            if (selected) {
                GUI::BeginVertical(true);
                if (auto* inspector = scene.CurrentDebuggerComponent())
                    inspector->OnDebuggerGUI();
                else
                    GUI::Label("No Debugger GUI!");
                GUI::EndVertical();
            }
        }
    }
    GUI::EndScrollView();
    GUI::EndVertical();
}

// ---- information pages --------------------------------------------------------------

void Debugger::Header(const std::string& text) { GUI::Label(text, {}, &biggerFontStyle); }

void Debugger::MemoryPage() {
    Header("内存信息");
    engine::MemoryFigures m = engine::RunInfo::Memory();
    // Counts a megabyte as 1000000 bytes and drops the remainder, so 1999999 bytes show as "1MB".
    auto mb = [](long long bytes) { return std::to_string(bytes / 1000000) + "MB"; };
    GUI::BeginVertical(true);
    GUI::Label("总内存：" + mb(m.reserved), {}, &biggerFontStyle);
    GUI::Label("已占用内存：" + mb(m.allocated), {}, &biggerFontStyle);
    GUI::Label("空闲中内存：" + mb(m.reserved - m.allocated), {}, &biggerFontStyle);
    GUI::Label("分配器堆内存：" + mb(m.heapSize), {}, &biggerFontStyle);
    GUI::Label("分配器已用堆内存：" + mb(m.heapUsed), {}, &biggerFontStyle);
    GUI::EndVertical();
    if (GUI::Button("卸载未使用的资源")) engine::Resources::UnloadUnusedAssets();
    if (GUI::Button("使用GC垃圾回收")) engine::RunInfo::TrimHeap();  // hands the allocator's free memory back
}

void Debugger::DrawCallPage() {
    Header("DrawCall信息");
    // The scroll position is shared with SystemPage, so it carries over between the two pages.
    _scrollSystemView = GUI::BeginScrollView(_scrollSystemView, {-1, 300 * scale});
    GUI::Label("真机无法显示DrawCall信息", {}, &biggerFontStyle);
    GUI::EndScrollView();
}

void Debugger::SystemPage() {
    Header("System Information");
    _scrollSystemView = GUI::BeginScrollView(_scrollSystemView, {-1, 300 * scale});
    auto line = [this](const std::string& text) { GUI::Label(text, {}, &biggerFontStyle); };
    line("操作系统：" + engine::RunInfo::OperatingSystem());
    line("系统内存：" + std::to_string(engine::SystemInfo::systemMemorySize()) + "MB");
    line("处理器：" + engine::RunInfo::ProcessorType());
    line("处理器数量：" + std::to_string(engine::SystemInfo::processorCount()));
    line("显卡：" + engine::RunInfo::graphicsDeviceName());
    line("显卡类型：" + engine::RunInfo::graphicsVersion());
    line("显存：0MB");
    line("显卡标识：0");
    line("显卡供应商：" + engine::RunInfo::graphicsVendor());
    line("显卡供应商标识码：0");
    line("设备模式：" + engine::RunInfo::DeviceModel());
    line("设备名称：" + engine::RunInfo::DeviceName());
    line("设备类型：Handheld");
    line("设备标识：" + engine::RunInfo::DeviceUniqueIdentifier());
    GUI::EndScrollView();
}

void Debugger::ScreenPage() {
    Header("Screen Information");
    GUI::BeginVertical(true);
    GUI::Label("DPI：" + engine::Format("{0}", engine::Screen::dpi()), {}, &biggerFontStyle);
    GUI::Label("分辨率：" + std::to_string(engine::Screen::width()) + " x " + std::to_string(engine::Screen::height()) +
                   " @ 60Hz",
               {}, &biggerFontStyle);
    GUI::EndVertical();
    // Keeps the current width and height and flips only the full-screen state.
    if (GUI::Button("全屏"))
        engine::Screen::SetResolution(engine::Screen::width(), engine::Screen::height(), !engine::Screen::fullScreen());
}

void Debugger::QualityPage() {
    Header("Quality Information");
    const auto& names = engine::QualityLevels::names();
    int level = engine::QualityLevels::current();
    // The lowest level is tested first, so a list with a single level is marked as lowest. The
    // level must be a valid index into names, as it is used unchecked below.
    std::string suffix = level == 0 ? " [最低]" : level == static_cast<int>(names.size()) - 1 ? " [最高]" : "";
    GUI::BeginVertical(true);
    GUI::Label("图形质量：" + names[static_cast<std::size_t>(level)] + suffix, {}, &biggerFontStyle);
    GUI::EndVertical();
    if (GUI::Button("降低一级图形质量")) engine::QualityLevels::DecreaseLevel();
    if (GUI::Button("提升一级图形质量")) engine::QualityLevels::IncreaseLevel();
}

void Debugger::TimePage() {
    Header("时间信息");
    GUI::BeginVertical(true);
    GUI::Label("Current Time: " + engine::DateTime::Now().ToString("yyyy/MM/dd HH:mm:ss"), {}, &biggerFontStyle);
    GUI::Label("Elapse Time: " + std::to_string(static_cast<int>(engine::Time::realtimeSinceStartup())), {},
               &biggerFontStyle);
    GUI::Label("Time Scale: " + engine::Format("{0}", engine::Time::timeScale()), {}, &biggerFontStyle);
    GUI::EndVertical();
    static const std::pair<const char*, float> kMultiples[] = {{"0.1 Multiple", 0.1f}, {"0.2 Multiple", 0.2f},
                                                               {"0.5 Multiple", 0.5f}, {"1 Multiple", 1.0f},
                                                               {"2 Multiple", 2.0f},   {"3 Multiple", 3.0f},
                                                               {"5 Multiple", 5.0f}};
    GUI::BeginHorizontal();
    // The buttons set KStore::TimeUtil::timeMulti; they do not write the engine's time scale shown
    // above directly.
    for (auto& [label, value] : kMultiples)
        if (GUI::Button(label, {-1, 70})) KStore::TimeUtil::timeMulti = value;
    GUI::EndHorizontal();
}

void Debugger::EnvironmentPage() {
    Header("Environment Information");
    GUI::BeginVertical(true);
    GUI::Label("项目名称：pairtable", {}, &biggerFontStyle);
    GUI::Label("项目版本：" + engine::Application::version(), {}, &biggerFontStyle);
    GUI::Label("引擎版本：" + engine::Application::version(), {}, &biggerFontStyle);
    GUI::Label("公司名称：pairtable", {}, &biggerFontStyle);
    GUI::EndVertical();
    if (GUI::Button("退出程序")) engine::Application::Quit();
}
