/*
 * Reports the start and the result of a match to the server. A result can only be sent with the id
 * that a successful start stored, so the start must be answered first. Both calls show the loading
 * sign until their reply, and an accepted result also refreshes the player's id and counters from
 * the answer.
 */
#include "player/GameSystem.h"

#include "Common.pb.h"
#include "Game.pb.h"
#include "engine/Log.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "player/PlayerSystem.h"

std::string GameSystem::httpServerUrl() { return PlayerNet::ServerUrl(); }

void GameSystem::SendMessage_GameStart(int type, std::function<void(const std::optional<std::string>&)> callback) {
    // The old id goes before the request is sent, so a result reported meanwhile is not sent and a
    // failed start hands the callback no id.
    battleId.reset();
    PBNS::C2SGameStart start;
    start.set_type(type);
    PlayerNet::ShowLoading();
    PlayerNet::Post(start, [this, callback](PlayerNet::Reply reply) {
        PlayerNet::HideLoading();
        if (const auto* ok = PlayerNet::As<PBNS::S2CGameStart>(reply)) {
            battleId = ok->battleid();
            engine::Log::Info("协议对:挑战开始:" + ok->battleid());
        } else if (const auto* push = PlayerNet::Push(reply)) {
            PlayerNet::Toast(push->resultinfo());
        } else {
            PlayerNet::Toast(PlayerNet::kNetworkFailText);
        }
        if (callback) callback(battleId);
    });
}

void GameSystem::SendMessage_GamePass(bool isWin, int useTimeMs, int score, std::function<void(bool)> action) {
    if (!battleId) {
        engine::Log::Error("挑战结果未上报: 没有挑战id");
        if (action) action(false);
        return;
    }
    PBNS::C2SGamePass pass;
    pass.set_battleid(*battleId);
    pass.set_usetimems(useTimeMs);
    pass.set_score(score);
    pass.set_iswin(isWin);
    PlayerNet::ShowLoading();
    ++passesInFlight;
    PlayerNet::Post(pass, [action](PlayerNet::Reply reply) {
        PlayerNet::HideLoading();
        const auto* ok = PlayerNet::As<PBNS::S2CGamePass>(reply);
        GameSystem& self = GameSystem::Instance();
        if (self.passesInFlight > 0) --self.passesInFlight;
        self.lastPassAccepted = ok != nullptr;
        const auto* refused = PlayerNet::As<PBNS::S2CCommonMsgPush>(reply);
        // Stays empty after an acceptance, and also when the reply is neither an acceptance nor a
        // push.
        self.lastPassRefusal = !ok && refused ? refused->resultinfo() : std::string();
        if (ok) {
            const auto& base = ok->playerinfobase();
            // Keeps the low 32 bits: a uid of 3,000,000,000 is stored as -1,294,967,296.
            PlayeData::Instance().playerId = static_cast<int>(static_cast<uint32_t>(base.uid()));
            PlayerSystem::CopyBaseCounters(base, false);
        }
        if (action) action(ok != nullptr);
    });
}
