#include "devtools/DevEntry.h"

#include "core/AppManager.h"
#include "devtools/Debugger.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace devtools {

bool EnterDevMode() {
    AppManager* app = AppManager::Instance();
    if (!app || !app->sceneObject()) {
        engine::Log::Error("devtools: the start scene has no persistent object for the debugger");
        return false;
    }
    engine::SceneObject* host = app->sceneObject();
    if (!host->GetComponent<Debugger>()) host->AddComponent<Debugger>()->AllowDebugging = true;
    return true;
}

}  // namespace devtools
