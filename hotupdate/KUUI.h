#pragma once
// A self-contained way to run the hot update without the game's front end: KUExampleHost
// prepares the settings and steps the manager; KUUI hooks the update states' reports and
// shows progress, two status lines, a notice panel and a question panel, answering the
// address steps with fixed test addresses (settings pointing at loopback servers).
#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace KStore::HotUpdate {

class KUUI : public engine::Behaviour {
public:
    // The sample's test addresses: a resource server whose path is "/creatorres/" and a CDN.
    static inline std::string testResUrl = "http://127.0.0.1:8081/creatorres/";
    static inline std::string testCdnUrl = "http://127.0.0.2:8082";

    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> ProgressText, state, stateInfo;
    engine::Ref<engine::SceneObject> ask, tip;
    engine::Ref<engine::Button> ok, cancle, tipButton;
    engine::Ref<engine::Text> OkText, CancleText, AskText, TipText, TipButtonText;
    float curProgress = 0;
    // Opens an address in the system browser, and quits; the client connects them (until
    // then each logs once and does nothing; a runtime reset restores that).
    static std::function<void(const std::string&)> openUrl;
    static std::function<void()> quit;
    // The names of the two still at their unconnected default.
    static void UnconnectedLinks(std::vector<std::string>& out);

    void Awake() override { Setup(); }
    void Setup();
    void Tip(std::function<void()> action, const std::string& text, const std::string& buttonText, bool isAutoClose);
    void Ask(std::function<void()> okAction, std::function<void()> cancleAction, const std::string& okStr,
             const std::string& cancleStr, const std::string& info, bool isAutoClose);
    void AskForDown(std::function<void()> callBack);
    void ShowNewVersion(std::function<void()> action);
    void SetProgress(float p);
    void SetState(const std::string& text);
    void SetStateInfo(const std::string& text);
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Notice(const std::string& text);
    void Progress(float p) {
        SetProgress(p);
        curProgress = p;
    }
    engine::EventHandle okHandle_ = 0, cancleHandle_ = 0, tipHandle_ = 0;
};

class KUExampleHost : public engine::Behaviour {
public:
    static inline KUExampleHost* main = nullptr;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    // The routine helpers run on `main`; without one nothing starts (logged) and the handle is empty.
    static engine::RoutineHandle DoStartRoutine(engine::Routine routine);
    static void DoStopRoutine(engine::RoutineHandle routine);
    // Starts `routine` on `main` and runs `callback` once after it has finished.
    static engine::RoutineHandle DoStartRoutineCallBack(engine::Routine routine, std::function<void()> callback);
};

}  // namespace KStore::HotUpdate
