#include "pvp/PvpLinks.h"

#include <memory>
#include <set>

#include "core/AppManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "match/MatchServices.h"
#include "pvp/PVPSystem.h"

namespace {

// A link nothing connected: the first call logs its name and what it was asked.
void Unconnected(const std::string& name, const std::string& asked) {
    static std::set<std::string> logged;
    static const bool hooked = (engine::Runtime::AddResetHook([] { logged.clear(); }), true);
    (void)hooked;
    if (logged.insert(name).second) engine::Log::Warning("[links] " + name + " not connected (asked: " + asked + ")");
}

PvpLinks Defaults() {
    PvpLinks l;
    l.pvpInit = [](int a, int b, int c, int d) {
        Unconnected("PvpLinks.pvpInit", std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
                                            std::to_string(d));
    };
    l.robotInit = [](const std::string& a, const std::string& b) { Unconnected("PvpLinks.robotInit", a + "," + b); };
    l.sendPropChoice = [](int a, int b) {
        Unconnected("PvpLinks.sendPropChoice", std::to_string(a) + "," + std::to_string(b));
    };
    return l;
}

}  // namespace

PvpLinks& PvpLinks::Get() {
    static PvpLinks links = Defaults();
    static const bool hooked = (engine::Runtime::AddResetHook([] { links = Defaults(); }), true);
    (void)hooked;
    return links;
}

void PvpLinks::Reset() { Get() = Defaults(); }

void PvpLinksInstall::Install() {
    PvpLinks::Get();
    MatchServices::Instance().sendFightExit = [](int result, int levelScore, int seconds) {
        PVPSystem::Instance().SendMessage_FightExit(result, levelScore, seconds, nullptr);
    };
    AppManager::Links::Get().checkTeamInvite = [](const std::string& code) {
        PVPSystem::Instance().CheckTeamInvite(code);
    };
}
