#include "pvp/PvpLinks.h"

#include "core/AppManager.h"
#include "core/Links.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "match/MatchServices.h"
#include "pvp/PVPSystem.h"

namespace {

PvpLinks Defaults() {
    PvpLinks l;
    l.pvpInit = links::Missing<void(int, int, int, int)>("PvpLinks.pvpInit");
    l.robotInit = links::Missing<void(const std::string&, const std::string&)>("PvpLinks.robotInit");
    l.sendPropChoice = links::Missing<void(int, int)>("PvpLinks.sendPropChoice");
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

void PvpLinks::UnconnectedLinks(std::vector<std::string>& out) const {
    links::CollectUnconnected(out, pvpInit, robotInit, sendPropChoice);
}

void PvpLinksInstall::Install() {
    PvpLinks::Get();
    MatchServices::Instance().sendFightExit = [](int result, int levelScore, int seconds) {
        PVPSystem::Instance().SendMessage_FightExit(result, levelScore, seconds, nullptr);
    };
    MatchServices::Instance().pvpGaveUp = [] { PVPSystem::Instance().TakeGiveUpLoss(); };
    AppManager::Links::Get().checkTeamInvite = [](const std::string& code) {
        PVPSystem::Instance().CheckTeamInvite(code);
    };
}
