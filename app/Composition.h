#pragma once
// The client's composition: every link between the game's subsystems whose owner exists is
// connected here, in one place, before the start scene loads. The client and the whole-game
// tests call the same `ConnectLinks`; a test may still replace a single link afterwards.
#include <string>
#include <vector>

namespace app {

void ConnectLinks();

// The links still at their unconnected default ("<Struct>.<link>"), and the screens the game
// opens by name that no screen class answers ("MatchServices.openUI(<screen>)").
std::vector<std::string> UnconnectedLinks();

// Whether a screen of that class name can be opened by name.
bool HasScreen(const std::string& name);

}  // namespace app
