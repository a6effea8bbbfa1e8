#pragma once
// What the duel asks of parts the client connects at start-up: the PVP part of the HUD,
// the robot opponent of the match and the prop-choice analytics event. An entry nothing
// connected logs once, at warning level, its name and what it was asked, and does nothing.
#include <functional>
#include <string>
#include <vector>

struct PvpLinks {
    // PVPUICtr.pvpInit(interference, 1005, 1010, assist) on the open HUD.
    std::function<void(int left, int fixed1, int fixed2, int right)> pvpInit;
    // MatchGameController.RobotInit(interference name, assist name).
    std::function<void(const std::string& prop1, const std::string& prop2)> robotInit;
    // OVSDKManager.SendV3_PK_different_prop_choice(attack index, help index).
    std::function<void(int attack, int help)> sendPropChoice;

    static PvpLinks& Get();
    // Puts the loud defaults back (tests, and the client before it connects).
    static void Reset();
    // The names of the links still at their unconnected default.
    void UnconnectedLinks(std::vector<std::string>& out) const;
};

namespace PvpLinksInstall {
// Connects the duel to the client: the match's exit report and duel fields, the start-up's
// invite check and the main menu's PVP button.
void Install();
}
