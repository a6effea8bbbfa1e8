// The duel session during the fight: the in-fight report and its reply (the opponent's
// progress, pace, combo and props, the report times and the result), and the replay of the
// opponent's props on the player's table.
#include <algorithm>

#include "core/AudioCtr.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "match/UIMatchGame.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "pvp/PVPSystem.h"
#include "pvp/PVPUICtr.h"
#include "pvp/UIMatchPVPResults.h"

using engine::Log;

namespace {

using engine::Split;

// The uses one reply may replay: a record holds at most this many words.
constexpr size_t kMaxWords = 256;

}  // namespace

// Maps the room's fight result to the number given to the fight's action: 1 for the three wins, 0
// for LOSE and LOSE_BY_EXIT, 3 for LOSE_BY_TIME_OUT, 2 for DOGFALL. Any other input gives -1,
// including the -1 that OnFightReply passes when the own player is not in the room, and that
// caller then leaves the fight running.
int PVPSystem::FightResultValue(int r) {
    switch (r) {
        case PBNS::WIN: case PBNS::WIN_BY_TIME_OUT: case PBNS::WIN_BY_EXIT: return 1;
        case PBNS::LOSE: case PBNS::LOSE_BY_EXIT: return 0;
        case PBNS::LOSE_BY_TIME_OUT: return 3;
        case PBNS::DOGFALL: return 2;
        default: return -1;
    }
}

// Sorts the words of a use record into four slots and ignores words that match none. The first
// pick is tested before the second, so two equal picks would both count in slot 0. With picks
// NightFallsProp and JumpProp, the record "IceboundProp;;JumpProp;JumpProp" gives 1, 2, 0, 0.
PVPSystem::SlotCounts PVPSystem::CountUses(const std::string& record, const std::string& p1, const std::string& p2) {
    SlotCounts c;
    for (const std::string& w : Split(PvpText::Capped(record, kMaxFightData), ';', kMaxWords)) {
        // Skipping empty words also keeps a pick whose name is empty from matching the gaps
        // between separators.
        if (w.empty()) continue;
        if (w == p1 || w == "IceboundProp") ++c.n[0];
        else if (w == p2 || w == "HenshinProp") ++c.n[1];
        else if (w == "ImmuneInterferenceProp") ++c.n[2];
        else if (w == "BoosterInvalidProp") ++c.n[3];
    }
    return c;
}

void PVPSystem::SendMessage_UpdateAndAction(int modelCount, int cleared, std::function<void(int)> action) {
    if (isOver) return;
    MatchServices& s = MatchServices::Instance();
    usePropData = s.pvpUsePropData;
    playerEliminationNumIn10s = s.pvpPlayerEliminationNumIn10s;
    playerlianji = s.pvpPlayerlianji;
    PBNS::C2SUpdateAndAction req;
    req.set_uptype(1);
    req.set_modelcount(modelCount);
    req.set_clearmodelcounttotal(cleared);
    // The '~' order here (uses, pace, combo) is the order in which AnalisiPlayer2FightData splits
    // the opponent's record, so the two must change together.
    req.set_fightdata(usePropData + "~" + playerEliminationNumIn10s + "~" + playerlianji);
    auto* change = req.mutable_pvpscorechangebyclient();
    change->set_scoreonwin(SetScoreOnWin());
    change->set_scoreonlost(SetScoreOnLost());
    PlayerNet::Post(req, [this, action](PlayerNet::Reply reply) {
        if (const auto* r = PlayerNet::As<PBNS::S2CUpdateAndAction>(reply)) {
            OnFightReply(*r, action);
            return;
        }
        // A push instead of the typed reply still proves the connection works, so the notice
        // closes and the text is shown. The fight is not ended and action is not called.
        if (const auto* push = PlayerNet::Push(reply)) {
            PvpResults::PoorNetworkClose();
            PlayerNet::Toast(push->resultinfo());
            return;
        }
        Log::Warning("对战刷新无回复");
        PvpResults::PoorNetworkWait();
    });
}

void PVPSystem::OnFightReply(const PBNS::S2CUpdateAndAction& r, const std::function<void(int)>& action) {
    if (r.has_pvproom()) {
        const auto& players = r.pvproom().players();
        // Lost by time-out, whatever the room's status: the notice stays for its game-over form.
        const bool timedOut = myKey < players.size() && players[myKey].fightresult() == PBNS::LOSE_BY_TIME_OUT;
        if (!timedOut) PvpResults::PoorNetworkClose();
    }
    // Checked after the notice is handled, so a reply arriving once the fight is over can still
    // close it but changes nothing else.
    if (isOver) return;
    MatchGameController* g = MatchGameController::Instance();
    // A reply without a room ends the fight with 0, the same value as a plain loss.
    if (!r.has_pvproom()) {
        if (action) action(0);
        isOver = true;
        return;
    }
    const auto& room = r.pvproom();
    const int64_t own = static_cast<int64_t>(PlayeData::Instance().playerId);
    const PBNS::PvpPlayer* me = myKey < room.players_size() ? &room.players(myKey) : nullptr;
    if (me) {
        myPVPData.pvpStartScore = me->pvpscorestart();
        myPVPData.pvpEndScore = me->pvpscoreend();
        pvpEndScoreFromReply = true;
    }
    // The opponent is whichever of the first two entries is not the own id: if entry 0 is the own
    // player the key is 1, otherwise 0.
    if (room.players_size() > 0) player2Key = room.players(0).uid() == own ? 1 : 0;
    currentPvpStatus = r.pvpstatus();
    const PBNS::PvpPlayer* p2 = player2Key < room.players_size() ? &room.players(player2Key) : nullptr;
    UIMatchGame* hud = UIMatchGame::Instance();
    PVPUICtr* ctr = hud && !hud->IsClose() ? PVPUICtr::Instance() : nullptr;
    if (ctr) {
        if (p2 && p2->has_pvpplayerserverdata())
            ctr->netPlayer_levelScore = p2->pvpplayerserverdata().serverclearmodelcounttotal();
        // Pace and combo are still those parsed from an earlier reply here, because this reply's
        // record is read at the end of the method.
        ctr->modifySliderColor(1, player2EliminationNumIn10s);
        ctr->PVPUpLianji(player2lianji);
    }
    if (room.roomstatus() == 2) {
        const int result = me ? me->fightresult() : -1;
        Log::Info("我的战斗结果" + std::to_string(result));
        const int value = FightResultValue(result);
        // Only a recognised result calls action and ends the fight; the refresh below is stopped
        // for this room status either way.
        if (value >= 0) {
            if (action) action(value);
            isOver = true;
        }
        if (g) g->stopRefresh = true;
    }
    if (p2) {
        player2FightData = PvpText::Capped(p2->fightdata(), kMaxFightData);
        // The stored time is the reply's figure divided by 1000, so 90000 is kept as 90; the own
        // time below is scaled the same way.
        player2PVPData.lastUpTimeMs = p2->lastuptimems() / 1000;
    }
    if (me) myPVPData.lastUpTimeMs = me->lastuptimems() / 1000;
    AnalisiPlayer2FightData();
}

void PVPSystem::AnalisiPlayer2FightData() {
    // A record with fewer than three parts is dropped whole, leaving the previous values in place.
    // "JumpProp;GlowProp~8~3" gives two uses, pace 8 and combo 3.
    const std::vector<std::string> parts = Split(PvpText::Capped(player2FightData, kMaxFightData), '~', 3);
    if (parts.size() < 3) return;
    player2UsePropData = parts[0];
    player2EliminationNumIn10s = PvpText::LenientInt(parts[1]);
    player2lianji = PvpText::LenientInt(parts[2]);
    if (MatchGameController* g = MatchGameController::Instance(); g && player2lianji > g->player2lianjiMax)
        g->player2lianjiMax = player2lianji;
    AnalisiPlayer2UseProp();
}

// The record is compared as running totals against the counts already seen, so receiving the same
// record again replays nothing. With 1 seen and 3 reported, the effect plays once and 3 becomes
// the new mark.
void PVPSystem::AnalisiPlayer2UseProp() {
    const SlotCounts c = CountUses(player2UsePropData, player2SelectProp1Name, player2SelectProp2Name);
    int* seen[4] = {&player2UseProp1Num, &player2UseProp2Num, &player2UseProp3Num, &player2UseProp4Num};
    MatchGameController* g = MatchGameController::Instance();
    for (int slot = 0; slot < 4; ++slot) {
        if (c.n[slot] <= *seen[slot]) continue;
        // Several uses that came in one reply are replayed once.
        *seen[slot] = c.n[slot];
        if (!g) continue;
        // The icon's flight delays the effect, so the callback holds a Ref and looks the
        // controller up again when it lands.
        engine::Ref<MatchGameController> game = g;
        switch (slot) {
            case 0: {
                const std::string& name = player2SelectProp1Name;
                // With the match HUD closed only the counter moves: no sound, nothing on the table.
                UIMatchGame* hud = UIMatchGame::Instance();
                if (name.empty() || !hud || hud->IsClose()) break;
                // The effect follows the picked prop's name, not the word that was counted; a pick
                // not listed below gets the Icebound effect and icon 1001.
                int icon = 1001;
                void (MatchGameController::*effect)() = &MatchGameController::IceboundPropEffectuate;
                if (name == "HoodwinkTheTruthProp") icon = 1011, effect = &MatchGameController::HoodwinkTheTruthPropEffectuate;
                else if (name == "MetamorphosisProp") icon = 1002, effect = &MatchGameController::MetamorphosisPropEffectuate;
                else if (name == "NightFallsProp") icon = 1003, effect = &MatchGameController::NightFallsEffectuate;
                else if (name == "FallProp") icon = 1004, effect = &MatchGameController::AnUnexpectedGladnessEffectuate;
                if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetSoundEffect(26);
                auto land = [game, effect] {
                    if (MatchGameController* m = game.get()) (m->*effect)();
                };
                // With the PVP HUD present the effect waits for the icon to arrive; without it the
                // effect is applied at once.
                if (PVPUICtr* ctr = PVPUICtr::Instance()) ctr->CreatePlayer2GanRaoVfx(icon, land);
                else land();
                break;
            }
            case 1: {
                const std::string& name = player2SelectProp2Name;
                if (name.empty()) break;
                if (name == "AutoFlyInProp") g->Player2UseAutoFlyInProp();
                else if (name == "JumpProp") g->Player2UseJumpProp();
                else if (name == "GlowProp") g->Player2UseGlowProp();
                else g->Player2UseHenshinProp();
                break;
            }
            case 2: g->RobotImmuneInterferencePropEffectuate(); break;
            case 3: g->BoosterInvalidEffectuate(); break;
        }
    }
}
