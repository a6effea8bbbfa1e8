#pragma once
// Whether there is a mouse to track: true once a mouse position or button has come in
// through Input (never on a phone, nor in a headless run that injects none). Kept beside
// Input's state, cleared with it by Runtime::Reset.
namespace engine {

bool MousePresent();

}  // namespace engine
