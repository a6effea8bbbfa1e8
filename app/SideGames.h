#pragma once
// The side games the client can start in place of the main game: `--farm` starts the
// farm's start scene, `--cooking` the cooking start scene; neither runs the main game's
// start-up object, login, server, hot update or save.
#include <string_view>

namespace app {

// The start scene of a side-game option, or null when the option names none.
const char* SideGameStartScene(std::string_view option);
// Before the side game's first frame: in a window the side games play with the mouse.
void PrepareSideGame(bool window);

}  // namespace app
