#pragma once
// The tester's way in: with the developer switch on, the start scene's persistent object
// carries the debugger (its switch on) and the GM panel's opener (F10 in the window, or once
// the main state is reached when asked). Without it nothing of the developer tools is made,
// so no log subscription exists and nothing is drawn.
#include "engine/Object.h"

namespace devtools {

// Opens the GM panel on F10, and once when the main state is first reached if asked.
class GMHotkey : public engine::Behaviour {
public:
    bool openAtMainState = false;
    void Update() override;
};

// Once the start scene is loaded; false (logged) when the scene has no persistent object.
bool EnterDevMode(bool openGmAtMainState = false);

// Opens the GM panel through the screen manager.
void OpenGMPanel();

}  // namespace devtools
