#pragma once
// The in-game debugger for testers: a small draggable window with the frame rate that
// expands into nine pages (log console, memory, scene hierarchy with an inspector, draw
// calls, system, screen, quality, time, environment), drawn in the engine's GUI pass over
// everything else. It is a scene component; with `AllowDebugging` off it captures,
// counts and draws nothing.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Gui.h"
#include "engine/LogMessages.h"
#include "engine/Ref.h"

namespace engine {
class Component;
class SceneObject;
class Transform;
}  // namespace engine

enum class DebugType { Console = 0, Memory = 1, Scene = 2, DrawCall = 3, System = 4, Screen = 5, Quality = 6, Time = 7, Environment = 8 };

struct LogData {
    std::string time;
    std::string type;
    std::string message;
    std::string stackTrace;
};

// One node of the hierarchy snapshot: it keeps standing for its object after the object
// is destroyed (its handle then reads empty).
struct DebuggerSceneObject {
    engine::Ref<engine::SceneObject> Target;
    std::string Name;
    std::string Layer;
    bool IsExpand = false;
    DebuggerSceneObject* Parent = nullptr;
    std::vector<DebuggerSceneObject*> Childrens;
};

// A per-kind component inspector: made when its component is selected, enabled once,
// drawn on every GUI pass.
class DebuggerComponentBase {
public:
    virtual ~DebuggerComponentBase() = default;
    engine::Ref<engine::Component> Target;
    virtual void OnEnable() {}
    virtual void OnDebuggerGUI() = 0;
};

// The inspector every registered kind gets: the kind's own fields through the registry's
// field visitor (ints, floats, bools, strings, vectors, colours), edited in text fields.
class FieldInspector : public DebuggerComponentBase {
public:
    void OnEnable() override;
    void OnDebuggerGUI() override;
    // The fields as text (vectors and colours as comma-separated numbers), in visiting order.
    std::vector<std::pair<std::string, std::string>> Fields() const;
    // Sets a field from its text form; false (nothing changed) when it does not parse.
    bool SetField(const std::string& name, const std::string& text);

private:
    std::map<std::string, std::string> editing_;
};

class DebuggerScene {
public:
    using InspectorFactory = std::function<std::unique_ptr<DebuggerComponentBase>()>;
    DebuggerScene();

    // Kinds that need an inspector of their own register it here (the rest get FieldInspector).
    static void RegisterInspector(const std::string& kind, InspectorFactory factory);

    void Refresh();
    // Collects at the end of the frame (at once outside a frame).
    void CollectDebuggerSceneObjects();
    void CollectNow();
    void CollectDebuggerComponents();

    DebuggerSceneObject* CurrentSceneObject() const { return _currentSceneObject; }
    void SetCurrentSceneObject(DebuggerSceneObject* node);
    engine::Component* CurrentComponent() const { return _currentComponent.get(); }
    void SetCurrentComponent(engine::Component* component);
    DebuggerComponentBase* CurrentDebuggerComponent() const { return CurrentDebuggerComponent_.get(); }

    void ExecuteSceneObjectFiltrate(std::vector<DebuggerSceneObject*>& results);
    void ExecuteComponentFiltrate(std::vector<std::string>& results);

    const std::vector<std::unique_ptr<DebuggerSceneObject>>& sceneObjects() const { return _sceneObjects; }
    const std::vector<std::string>& componentTypes() const { return _componentTypes; }
    bool HasInspector(const std::string& kind) const;

    std::vector<DebuggerSceneObject*> SceneObjectRoots;
    std::vector<engine::Ref<engine::Component>> Components;
    bool IsReadyAddComponent = false;
    bool IsShowSceneObjectFiltrate = false;
    std::string SceneObjectFiltrate;
    std::string ComponentFiltrate;
    int collections = 0;

private:
    void CollectDebuggerSceneObject(engine::Transform* transform, DebuggerSceneObject* parent);

    std::vector<std::string> _componentTypes;
    std::vector<std::unique_ptr<DebuggerSceneObject>> _sceneObjects;
    DebuggerSceneObject* _currentSceneObject = nullptr;
    engine::Ref<engine::Component> _currentComponent;
    std::vector<engine::SceneObject*> _sceneObjectCaches;
    std::unique_ptr<DebuggerComponentBase> CurrentDebuggerComponent_;
    bool collectPending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class Debugger : public engine::GuiBehaviour {
public:
    // The newest entries kept by the console (the counters go on counting every message).
    static constexpr std::size_t kMaxLogEntries = 5000;

    bool AllowDebugging = true;
    DebugType _debugType = DebugType::Console;
    std::deque<LogData> _logInformations;
    int _currentLogIndex = -1;
    int _infoLogCount = 0, _warningLogCount = 0, _errorLogCount = 0, _fatalLogCount = 0;
    bool _showInfoLog = true, _showWarningLog = true, _showErrorLog = true, _showFatalLog = true;
    std::unique_ptr<DebuggerScene> _debuggerScene;
    std::vector<DebuggerSceneObject*> _debuggerSceneObjects;
    std::vector<std::string> _addComponents;
    engine::Vector2 _scrollSceneView, _scrollInspectorView, _scrollLogView, _scrollCurrentLogView, _scrollSystemView;
    bool _expansion = false;
    engine::Rect _windowRect;
    int _fps = 0;
    engine::Color _fpsColor = engine::Color::white();
    int _frameNumber = 0;
    float _lastShowFPSTime = 0;
    engine::GuiStyle biggerFontStyle;
    float scale = 1;  // screen width / 720

    void Awake() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

    void LogHandler(const std::string& condition, const std::string& stackTrace, engine::LogType type);
    bool subscribed() const { return logHandle_ != 0; }
    // The console's scroll view lays out only the rows that show; how many the last pass built.
    int consoleRowsBuilt() const { return consoleRows_; }
    int hierarchyRowsBuilt() const { return hierarchyRows_; }

    static void GetRootSceneObjectsInAllScene(std::vector<engine::SceneObject*>& list);

private:
    void DrawWindow(int id);
    void DrawShrunk();
    void DrawExpanded();
    void FpsButton();
    void ConsolePage();
    void ScenePage();
    void SceneObjectRow(DebuggerSceneObject* node, int level);
    void SelectedObjectBox(DebuggerSceneObject* node);
    void InspectorColumn();
    void MemoryPage();
    void DrawCallPage();
    void SystemPage();
    void ScreenPage();
    void QualityPage();
    void TimePage();
    void EnvironmentPage();
    void Header(const std::string& text);
    float RowHeight() const;

    struct HierarchyRow {
        DebuggerSceneObject* node;
        int level;
        float top, height;
    };
    struct HierarchyKey {
        int collections = -1;
        int expandVersion = 0;
        bool searching = false;
        std::size_t results = 0;
        DebuggerSceneObject* selected = nullptr;
        bool selectedAlive = false;
        float step = 0;
        bool operator==(const HierarchyKey&) const = default;
    };
    std::vector<HierarchyRow> rows_;
    HierarchyKey rowsKey_;
    int expandVersion_ = 0;
    std::optional<engine::Vector2> resize_;
    int logHandle_ = 0;
    int consoleRows_ = 0;
    int hierarchyRows_ = 0;
    bool created_ = false;
};
