#pragma once
// The screens by class name and screen id, as the match and the buttons of the menu open
// them. Every screen of the client registers its opener here; a name that has none (a screen
// of another subsystem not built yet) is logged at warning level and opens nothing.
#include <functional>
#include <string>
#include <vector>

#include "ui/UIBase.h"
#include "ui/UIManager.h"

namespace ScreenOpeners {
using Done = std::function<void(UIBase*)>;
using Opener = std::function<void(Done)>;

void Register(const std::string& className, EUIType type, Opener open);
bool Has(const std::string& className);
// Opens the screen (UIManager.OpenUIAsync); `done` gets the open screen, or none. False when
// no screen of that name is registered.
bool Open(const std::string& className, Done done = nullptr);
bool Open(EUIType type, Done done = nullptr);
// The class name registered for a screen id, or empty.
std::string NameOf(EUIType type);
// Every registered class name, in name order.
std::vector<std::string> Names();

// Registers the client's screens and connects the links that open them (the match's
// openUI, the SDK's result-screen reset and level-start video offer). Called by the client's
// start-up once, before its start scene.
void Install();
}  // namespace ScreenOpeners

// Opens the singleton screen T through the screen manager.
template <typename T>
ScreenOpeners::Opener OpenerOf() {
    return [](ScreenOpeners::Done done) {
        UIManager* ui = UIManager::Instance();
        if (!ui) {
            if (done) done(nullptr);
            return;
        }
        ui->OpenUIAsync<T>([done](T* screen) {
            if (done) done(screen);
        });
    };
}
