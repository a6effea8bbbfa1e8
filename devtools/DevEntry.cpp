/*
 * Attaches the debugger and the GM hotkey to the persistent object of AppManager and opens the GM
 * panel through ScreenOpeners. EnterDevMode comes first and can be repeated, since it adds only
 * the components that are absent. From then on GMHotkey::Update checks the key each frame and, if
 * asked, waits for the main state.
 */
#include "devtools/DevEntry.h"

#include "core/AppManager.h"
#include "core/StateManager.h"
#include "devtools/Debugger.h"
#include "devtools/UIMatchGM.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "screens/ScreenOpeners.h"

namespace devtools {

namespace {
void RegisterPanel() {
    if (!ScreenOpeners::Has("UIMatchGM")) ScreenOpeners::Register("UIMatchGM", EUIType::UIMatchGM, OpenerOf<UIMatchGM>());
}
}  // namespace

void OpenGMPanel() {
    RegisterPanel();
    ScreenOpeners::Open("UIMatchGM");
}

void GMHotkey::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::F10)) OpenGMPanel();
    if (!openAtMainState || !KStore::StateManager::HasInstance()) return;
    auto& states = KStore::StateManager::Instance();
    // Waits until the transition has finished as well, then clears the flag before opening, so
    // this happens once per request.
    if (states.GetStateType() == KStore::StateDefine::MAIN_STATE && !KStore::StateTransform::IsTransform()) {
        openAtMainState = false;
        OpenGMPanel();
    }
}

bool EnterDevMode(bool openGmAtMainState) {
    AppManager* app = AppManager::Instance();
    if (!app || !app->sceneObject()) {
        engine::Log::Error("devtools: the start scene has no persistent object for the debugger");
        return false;
    }
    engine::SceneObject* host = app->sceneObject();
    if (!host->GetComponent<Debugger>()) host->AddComponent<Debugger>()->AllowDebugging = true;
    auto* hotkey = host->GetComponent<GMHotkey>();
    if (!hotkey) hotkey = host->AddComponent<GMHotkey>();
    // A later call without the request does not cancel one still waiting.
    hotkey->openAtMainState = hotkey->openAtMainState || openGmAtMainState;
    RegisterPanel();
    return true;
}

}  // namespace devtools
