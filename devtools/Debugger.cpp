/*
 * Captures engine log messages, measures the frame rate and draws both in a window that switches
 * between a small and an expanded form. Awake must run with AllowDebugging on, since it subscribes
 * the log handler and sets created_, without which Update and OnGUI do nothing. LogHandler fills
 * the bounded message list and the counters; ConsolePage reads them back, filters them and keeps
 * the selection as an index into that list. A GUI pass runs from OnGUI through DrawWindow to the
 * shrunk or expanded view, and the frame-rate button hands its new window size back to OnGUI
 * through resize_.
 */
#include "devtools/Debugger.h"

#include <cmath>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/RunInfo.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/render/Screen.h"

using engine::Color;
using engine::GUI;
using engine::GuiOptions;

namespace {

const Color kGray(0.5f, 0.5f, 0.5f, 1);

int Truncate(float v) { return static_cast<int>(v); }

}  // namespace

void Debugger::Awake() {
    // Sizes are laid out for a screen 720 wide and multiplied by this factor: a width of 1440
    // gives 2 and a starting window of 200 by 120.
    scale = static_cast<float>(engine::Screen::width()) / 720.0f;
    _windowRect = {30, 200, 100 * scale, 60 * scale};
    if (!AllowDebugging) return;
    created_ = true;
    logHandle_ = engine::LogMessages::Subscribe(
        [this](const std::string& condition, const std::string& stackTrace, engine::LogType type) {
            LogHandler(condition, stackTrace, type);
        });
    _debuggerScene = std::make_unique<DebuggerScene>();
    engine::Log::Info("GPU name:" + engine::RunInfo::graphicsDeviceName());
    biggerFontStyle.fontSize = Truncate(20 * scale);
    biggerFontStyle.alignment = engine::GuiAnchor::MiddleLeft;
}

// The subscribed callback holds a bare `this`, so it has to be removed before the object goes
// away. Zero marks "not subscribed", which makes a second call harmless.
void Debugger::OnDestroy() {
    if (logHandle_) engine::LogMessages::Unsubscribe(logHandle_);
    logHandle_ = 0;
}

void Debugger::Update() {
    if (!AllowDebugging || !created_) return;
    _frameNumber += 1;
    float now = engine::Time::realtimeSinceStartup();
    float elapsed = now - _lastShowFPSTime;
    // The figure is an average over at least one second, cut to a whole number: 61 frames in 1.02
    // seconds show as 59.
    if (elapsed >= 1.0f) {
        _fps = Truncate(static_cast<float>(_frameNumber) / elapsed);
        _frameNumber = 0;
        _lastShowFPSTime = now;
    }
}

void Debugger::LogHandler(const std::string& condition, const std::string& stackTrace, engine::LogType type) {
    // The subscription outlives a later switch-off, so messages that arrive while debugging is off
    // are dropped here and not counted.
    if (!AllowDebugging) return;
    LogData data;
    data.time = engine::DateTime::Now().ToString("HH:mm:ss");
    switch (type) {
        case engine::LogType::Error:
        case engine::LogType::Exception:
            data.type = "Error";
            ++_errorLogCount;
            break;
        case engine::LogType::Assert:
            data.type = "Fatal";
            ++_fatalLogCount;
            break;
        case engine::LogType::Warning:
            data.type = "Warning";
            ++_warningLogCount;
            break;
        case engine::LogType::Log:
            data.type = "Info";
            ++_infoLogCount;
            break;
    }
    data.message = condition;
    data.stackTrace = stackTrace;
    _logInformations.push_back(std::move(data));
    if (_logInformations.size() > kMaxLogEntries) {
        _logInformations.pop_front();
        // Dropping the oldest entry moves the others down by one, so the index follows to stay on
        // the same message. If the dropped entry was the selected one, 0 becomes -1, which means
        // no selection.
        if (_currentLogIndex >= 0) --_currentLogIndex;
    }
    // Red is tested last so that an error outranks a warning. The colour stays until the console
    // is cleared, because the counters do not fall when old entries drop out.
    if (_warningLogCount > 0) _fpsColor = Color::yellow();
    if (_errorLogCount > 0) _fpsColor = Color::red();
}

void Debugger::OnGUI() {
    if (!AllowDebugging || !created_) return;
    // Emptied before each pass so that a size is applied once, in the pass where the button was
    // pressed, and later passes keep the window's own rectangle.
    resize_.reset();
    _windowRect = GUI::Window(0, _windowRect, [this](int id) { DrawWindow(id); }, "DEBUGGER");
    // A size set by the frame-rate button holds over the rectangle the window answers.
    if (resize_) {
        _windowRect.width = resize_->x;
        _windowRect.height = resize_->y;
    }
}

void Debugger::DrawWindow(int) {
    GUI::DragWindow({0, 0, 10000 * scale, 20 * scale});
    if (_expansion)
        DrawExpanded();
    else
        DrawShrunk();
}

// Flips the view and requests the matching size; at a width of 1440 the expanded window is 1320
// wide and half the screen high. DrawWindow has already chosen its branch by then, so the other
// view appears on the next pass. The content colour is left at _fpsColor, and both callers set it
// anew afterwards.
void Debugger::FpsButton() {
    GUI::SetContentColor(_fpsColor);
    GUI::skin().buttonFontSize = Truncate(20 * scale);
    if (GUI::Button("FPS:" + std::to_string(_fps), {80 * scale, 30 * scale})) {
        _expansion = !_expansion;
        if (_expansion)
            resize_ = engine::Vector2(static_cast<float>(engine::Screen::width()) - 60 * scale,
                                      static_cast<float>(engine::Screen::height() / 2));
        else
            resize_ = engine::Vector2(100 * scale, 60 * scale);
    }
}

void Debugger::DrawShrunk() {
    FpsButton();
    GUI::SetContentColor(Color::white());
}

void Debugger::DrawExpanded() {
    static const char* const kPages[] = {"日志", "内存", "场景", "DrawCall", "System", "Screen", "Quality", "Time", "Environment"};
    GUI::BeginHorizontal();
    FpsButton();
    // The page row is set a size smaller than the figure so that all nine fit the window.
    engine::GuiStyle pageStyle;
    pageStyle.fontSize = Truncate(14 * scale);
    pageStyle.alignment = engine::GuiAnchor::MiddleCenter;
    for (int i = 0; i < 9; ++i) {
        GUI::SetContentColor(static_cast<int>(_debugType) == i ? Color::white() : kGray);
        if (GUI::Button(kPages[i], {-1, 30 * scale}, &pageStyle)) {
            // The button's position becomes the enum value, so the order of kPages must match
            // DebugType. The page switch comes after this row, so a press shows its page in the
            // same pass. Pressing the scene button again takes a fresh snapshot.
            _debugType = static_cast<DebugType>(i);
            if (_debugType == DebugType::Scene && _debuggerScene) _debuggerScene->Refresh();
        }
    }
    GUI::EndHorizontal();
    GUI::SetContentColor(Color::white());
    switch (_debugType) {
        case DebugType::Console: ConsolePage(); break;
        case DebugType::Memory: MemoryPage(); break;
        case DebugType::Scene: ScenePage(); break;
        case DebugType::DrawCall: DrawCallPage(); break;
        case DebugType::System: SystemPage(); break;
        case DebugType::Screen: ScreenPage(); break;
        case DebugType::Quality: QualityPage(); break;
        case DebugType::Time: TimePage(); break;
        case DebugType::Environment: EnvironmentPage(); break;
    }
}

// Line height plus padding: a font size of 20 gives 26 + 4 = 30. Console rows are drawn at exactly
// this height, which is what lets a scroll offset be turned into a row number.
float Debugger::RowHeight() const { return std::round(static_cast<float>(biggerFontStyle.fontSize) * 1.3f) + 4; }

void Debugger::ConsolePage() {
    GUI::BeginHorizontal();
    if (GUI::Button("Clear", {}, &biggerFontStyle)) {
        _logInformations.clear();
        _infoLogCount = _warningLogCount = _errorLogCount = _fatalLogCount = 0;
        // The index would otherwise point into an emptied list, and a later message could appear
        // selected.
        _currentLogIndex = -1;
        _fpsColor = Color::white();
    }
    auto toggle = [this](bool& flag, const std::string& text) {
        GUI::SetContentColor(flag ? Color::white() : kGray);
        flag = GUI::Toggle(flag, text, {}, &biggerFontStyle);
    };
    toggle(_showInfoLog, "Info [" + std::to_string(_infoLogCount) + "]");
    toggle(_showWarningLog, "Warning [" + std::to_string(_warningLogCount) + "]");
    toggle(_showErrorLog, "Error [" + std::to_string(_errorLogCount) + "]");
    toggle(_showFatalLog, "Fatal [" + std::to_string(_fatalLogCount) + "]");
    GUI::SetContentColor(Color::white());
    GUI::EndHorizontal();

    auto& skin = GUI::skin();
    skin.verticalScrollbarWidth = 40 * scale;
    skin.verticalScrollbarThumbWidth = 60 * scale;
    skin.horizontalScrollbarHeight = 40 * scale;
    skin.horizontalScrollbarThumbHeight = 40 * scale;

    // Compares against the type names LogHandler writes, so a name changed there must change here
    // too.
    auto shown = [this](const LogData& d) {
        return (d.type == "Info" && _showInfoLog) || (d.type == "Warning" && _showWarningLog) ||
               (d.type == "Error" && _showErrorLog) || (d.type == "Fatal" && _showFatalLog);
    };
    const float row = RowHeight();
    // The distance from one row's top to the next. With a step of 34, a view from 340 to 700 gives
    // first = 10 and last = 21.
    const float step = row + GUI::kSpacing;
    _scrollLogView = GUI::BeginScrollView(_scrollLogView, {-1, 400 * scale});
    float top = 0, bottom = 0;
    GUI::VisibleContent(top, bottom);
    // Only the rows inside the view are laid out; the rest stand as blank space.
    const int first = std::max(0, static_cast<int>(std::floor(top / step)));
    const int last = static_cast<int>(std::ceil(bottom / step));
    consoleRows_ = 0;
    // Takes the index in the full list, not the position among shown rows, so a selection stays on
    // its message when the filters change.
    auto drawRow = [&](std::size_t i) {
        const LogData& d = _logInformations[i];
        ++consoleRows_;
        GUI::BeginHorizontal();
        GUI::SetContentColor(Color::white());
        bool selected = _currentLogIndex == static_cast<int>(i);
        // Works like a radio button: pressing another row moves the selection, pressing the
        // selected one leaves it.
        if (GUI::Toggle(selected, "", {row, row}) && !selected) _currentLogIndex = static_cast<int>(i);
        Color c = d.type == "Warning" ? Color::yellow() : d.type == "Info" ? Color::white() : Color::red();
        GUI::SetContentColor(c);
        GUI::Label("[" + d.type + "] [" + d.time + "] " + d.message, {-1, row}, &biggerFontStyle);
        GUI::EndHorizontal();
    };
    float skipped = 0;
    if (_showInfoLog && _showWarningLog && _showErrorLog && _showFatalLog) {
        // Every entry shows: the rows in view are known by their index.
        const std::size_t n = _logInformations.size();
        // Clamped because the scroll offset can lie beyond the end, for instance just after Clear.
        // With 100 entries, first = 10 and last = 21, rows 10 to 21 are drawn and 78 remain for
        // the blank space below.
        const std::size_t from = std::min(n, static_cast<std::size_t>(first));
        const std::size_t to = std::min(n, static_cast<std::size_t>(std::max(0, last)) + 1);
        // The layout adds its own gap after the blank, so one spacing is taken off to keep the
        // next row at from * step.
        if (from > 0) GUI::Space(static_cast<float>(from) * step - GUI::kSpacing);
        for (std::size_t i = from; i < to; ++i) drawRow(i);
        skipped = static_cast<float>(n - std::max(from, to)) * step;
    } else {
        // Filtered rows have no fixed relation to list indices, so the whole list is walked and
        // the shown entries counted. `skipped` gathers the height above the view, is spent before
        // the first drawn row, then gathers the height below it for the Space after the loop.
        int index = 0;  // among shown entries
        for (std::size_t i = 0; i < _logInformations.size(); ++i) {
            if (!shown(_logInformations[i])) continue;
            int at = index++;
            if (at < first || at > last) {
                skipped += step;
                continue;
            }
            if (skipped > 0) GUI::Space(skipped - GUI::kSpacing);
            skipped = 0;
            drawRow(i);
        }
    }
    if (skipped > 0) GUI::Space(skipped - GUI::kSpacing);
    GUI::SetContentColor(Color::white());
    GUI::EndScrollView();

    _scrollCurrentLogView = GUI::BeginScrollView(_scrollCurrentLogView, {-1, 400 * scale});
    if (_currentLogIndex >= 0 && _currentLogIndex < static_cast<int>(_logInformations.size())) {
        const LogData& d = _logInformations[static_cast<std::size_t>(_currentLogIndex)];
        std::string text = d.message + "\r\n\r\n" + d.stackTrace;
        std::size_t start = 0;
        // One label per line, with the carriage return cut off: "a\r\n\r\nb" gives "a", an empty
        // label and "b". Text ending in a line feed yields a last empty label, since substr
        // accepts a start equal to the size.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            GUI::Label(line, {}, &biggerFontStyle);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    GUI::EndScrollView();
}

// Replaces the list's contents with the root objects of the loaded scenes, scene by scene, without
// their children. The pointers are borrowed from the scenes and must not be used after a root is
// destroyed.
void Debugger::GetRootSceneObjectsInAllScene(std::vector<engine::SceneObject*>& list) {
    list.clear();
    for (auto* scene : engine::detail::World::Get().LoadedScenes())
        for (auto& root : scene->roots) list.push_back(root.get());
}
