#pragma once
// The tester's way in: with the developer switch on, the start scene's persistent object
// carries the debugger (its switch on) and F10 opens the GM panel. Without it nothing of
// the developer tools is made, so no log subscription exists and nothing is drawn.
namespace devtools {

// Once the start scene is loaded; false (logged) when the scene has no persistent object.
bool EnterDevMode();

}  // namespace devtools
