/*
 * Turns a command-line option into a start scene name, null for others, and switches windowed runs
 * to mouse input.
 */
#include "app/SideGames.h"

#include "farm/GameInputManager.h"

namespace app {

const char* SideGameStartScene(std::string_view option) {
    if (option == "--farm") return "FarmStart";
    if (option == "--cooking") return "CookingStart";
    return nullptr;
}

void PrepareSideGame(bool window) {
    if (window) GameInputManager::Instance().UseMouseInput();
}

}  // namespace app
