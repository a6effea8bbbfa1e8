/*
 * Runs the client side of a duel: applying or opening a friend room, polling until an opponent is
 * paired, following the duel's clock, reckoning trophies and reporting the exit. Replies arrive in
 * callbacks that write the shared state, such as both players' data and robotType, and pass it to
 * the matchmaking screen if one exists. An empty player2SelectProp1Name marks the opponent as not
 * yet taken; RoomResetting empties it, so it has to run between duels. The clock methods give
 * nothing until a poll has noted a started room.
 */
#include "pvp/PVPSystem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "core/AppManager.h"
#include "core/Util.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "player/SkinSystem.h"
#include "pvp/UIMatchPVPMarry.h"
#include "pvp/UIMatchPVPPlay.h"
#include "pvp/UIMatchPVPResults.h"
#include "screens/UIMatchShare.h"
#include "tables/CSVTables.h"
#include "ui/UIManager.h"

using engine::Log;
using Reply = PlayerNet::Reply;

namespace PvpText {

// The limit is in bytes, but the cut falls between UTF-8 characters: a byte of the form 10xxxxxx
// continues a character, so end steps back to that character's first byte. With three-byte
// characters and max 4, end moves from 4 to 3 and one whole character stays.
std::string Capped(const std::string& text, size_t max) {
    if (text.size() <= max) return text;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// Accepts a text only if all of it is one number: "12" and "+12" pass, while "12a", "+" and a
// value beyond int64 fail. Twenty characters are enough for a sign and the 19 digits of the
// largest value. Read out only after true, since a failed call may have written to it.
bool ParseWhole(const std::string& text, int64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars does not take a leading plus, so it is stepped over here.
    if (*first == '+') ++first;
    if (first == last) return false;
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

// Reads the number at the start and ignores what follows: "12a" gives 12. A text that starts with
// no number, or with one too large for int, gives 0.
int LenientInt(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    auto [ptr, ec] = std::from_chars(first, first + text.size(), value);
    return ec == std::errc() ? value : 0;
}

std::string Speed(float secondsPerPair) {
    return engine::FormatValue(std::isfinite(secondsPerPair) ? secondsPerPair : 0.0f, "#0.0") + "秒/对";
}

}  // namespace PvpText

namespace {

struct PropName {
    int id;
    const char* name;
};
// Read in both directions by the two lookups below, each of which takes the first match, so ids
// and names must both stay unique.
constexpr PropName kPropNames[] = {
    {1001, "IceboundProp"},        {1002, "MetamorphosisProp"}, {1003, "NightFallsProp"},
    {1004, "FallProp"},            {1005, "BoosterInvalidProp"}, {1006, "HenshinProp"},
    {1007, "JumpProp"},            {1008, "AutoFlyInProp"},      {1009, "GlowProp"},
    {1010, "ImmuneInterferenceProp"}, {1011, "HoodwinkTheTruthProp"},
};

constexpr const char* kStaleDuel = "上一场pvp还没正常结束(需要调用刷新协议)";

// The common reply rules: the overlay off, the expected reply handed on, a server notice
// toasted, anything else toasted as a network failure.
template <typename T>
const T* Expect(const Reply& reply, bool overlay) {
    if (overlay) PlayerNet::HideLoading();
    if (const T* r = PlayerNet::As<T>(reply)) return r;
    if (const auto* push = PlayerNet::Push(reply)) PlayerNet::Toast(push->resultinfo());
    else PlayerNet::Toast(PlayerNet::kNetworkFailText);
    return nullptr;
}

void Post(const google::protobuf::Message& request, bool overlay, std::function<void(Reply)> onReply) {
    if (overlay) PlayerNet::ShowLoading();
    PlayerNet::Post(request, std::move(onReply));
}

int64_t OwnId() { return static_cast<int64_t>(PlayeData::Instance().playerId); }

UIMatchPVPMarry* Marry() { return UIMatchPVPMarry::Instance(); }

// Copies the running match's counters. Without a match it gives nothing, and the score formulas
// then fall back on their flat base of 10 or -10.
std::optional<PvpMatchCounters> LiveCounters() {
    MatchGameController* g = MatchGameController::Instance();
    if (!g) return std::nullopt;
    PvpMatchCounters c;
    c.p1max = g->player1lianjiMax;
    c.p2max = g->player2lianjiMax;
    c.assist = g->useNum_zhuxiao;
    c.interf = g->useNum_ganrao;
    c.p2assist = g->player2UseNum_zhuxiao;
    c.p2interf = g->player2UseNum_ganrao;
    c.resisted = g->successfullyResistedNum;
    c.intercepted = g->successfullyInterceptedNum;
    c.intercepted2 = g->successfullyInterceptedNum2;
    c.p2resisted = g->Player2SuccessfullyResistedNum;
    return c;
}

}  // namespace

std::string PvpPropServerName(int propId) {
    for (const auto& p : kPropNames)
        if (p.id == propId) return p.name;
    return {};
}

int PvpPropIdOfServerName(const std::string& name) {
    for (const auto& p : kPropNames)
        if (name == p.name) return p.id;
    return -1;
}

std::string PVPSystem::httpServerUrl() { return PlayerNet::ServerUrl(); }

// ---- state ---------------------------------------------------------------------------------

void PVPSystem::RoomResetting() {
    usePropData.clear();
    // The match keeps the record it sends; a new duel starts it empty.
    MatchServices::Instance().pvpUsePropData.clear();
    player2FightData.clear();
    player2UsePropData.clear();
    // This empty name is what lets FillOpponentOnce accept the next opponent; if it stayed, the
    // next duel would show the last one's data.
    player2SelectProp1Name.clear();
    player2SelectProp2Name.clear();
    // The cards' pictures belong to one duel: the next loads its players' own.
    myPVPData.sprite.reset();
    player2PVPData.sprite.reset();
    currentPvpStatus = PBNS::UNKNOWN_PVP_STATUS;
    // SendMessage_FightExit builds its report from robotType, so it has to read it before calling
    // this method.
    robotType = 0;
    player2UseProp1Num = player2UseProp2Num = player2UseProp3Num = player2UseProp4Num = 0;
    isGmRobot = false;
}

// The local player at index 0 gives myKey 0 and player2Key 1; otherwise it is the other way round.
// The second entry may not exist, so callers compare a key with players_size before using it. An
// empty list leaves both keys as they were.
void PVPSystem::SetSideIndexes(const PBNS::PvpRoom& room) {
    if (room.players_size() == 0) return;
    const bool first = room.players(0).uid() == OwnId();
    myKey = first ? 0 : 1;
    player2Key = first ? 1 : 0;
}

void PVPSystem::CopySide(const PBNS::PvpPlayer& from, PVPPlayerData& to) {
    to.provinceId = from.provinceid();
    to.playerName = PvpText::Capped(from.showname(), PvpText::kMaxName);
    to.showIconUrl = PvpText::Capped(from.showiconurl(), PvpText::kMaxUrl);
    // The speed goes into the score formulas, so infinity and NaN are stopped here and become 0.
    to.abilitySpeed = std::isfinite(from.abilityspeed()) ? from.abilityspeed() : 0.0f;
    to.pvpStartScore = from.pvpscorestart();
}

// Splits a text such as "JumpProp;GlowProp;12" into the two props and the play count. The loop
// adds a part even for an empty text, so parts[0] exists. If the first part is empty, the opponent
// still counts as not taken and the next poll fills it in again.
void PVPSystem::GetPlayer2SelectProp(const std::string& showData) {
    const std::string text = PvpText::Capped(showData, PvpText::kMaxShowData);
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(';', start);
        parts.push_back(PvpText::Capped(text.substr(start, at == std::string::npos ? std::string::npos : at - start),
                                        PvpText::kMaxPart));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    player2SelectProp1Name = parts[0];
    if (parts.size() >= 2) player2SelectProp2Name = parts[1];
    if (parts.size() >= 3) {
        // Only a count is kept: anything else reads "?".
        int64_t count = 0;
        // The count is printed anew from the parsed number: "007" reads "7", while "-3" and "12a"
        // read "?".
        player2PVPModePlayCount = PvpText::ParseWhole(parts[2], count) && count >= 0 ? std::to_string(count) : "?";
    } else {
        Log::Error("对方匹配信息未上传");
    }
}

// Draws one prop from each group of four. All eight ids have a name in kPropNames, so the first
// name is not empty afterwards and later polls do not draw again.
void PVPSystem::GetRobotSelectProp() {
    static constexpr int kInterference[] = {1001, 1002, 1003, 1004};
    static constexpr int kAssist[] = {1006, 1007, 1008, 1009};
    int a = kInterference[engine::Random::Range(0, 4)];
    int b = kAssist[engine::Random::Range(0, 4)];
    player2SelectProp1Name = PvpPropServerName(a);
    player2PVPData.selectProp1Id = a;
    player2SelectProp2Name = PvpPropServerName(b);
    player2PVPData.selectProp2Id = b;
    Log::Error("机器人道具为：" + player2SelectProp1Name + "~" + player2SelectProp2Name);
}

// Draws the robot's seconds per pair around the player's own value s, with a wider spread for a
// slower player: s = 5 gives 4.5 to 6. Kind 2 drops the lower side, here 5 to 6, so that robot is
// not faster than the player. NaN fails every comparison, takes the last range and ends as 0.
float PVPSystem::RobotSpeed(int kind, float s) {
    float lo, hi;
    if (s >= 0 && s <= 3) lo = -0.5f, hi = 0.5f;
    else if (s > 3 && s <= 7) lo = -0.5f, hi = 1;
    else if (s > 7 && s <= 12) lo = -1, hi = 1.5f;
    else if (s > 12 && s <= 18) lo = -2, hi = 2;
    else lo = -3, hi = 3;
    if (kind == 2) lo = 0;
    float v = s + engine::Random::Range(lo, hi);
    // A negative speed would make the robot finish before it starts: never below 0.
    return std::isfinite(v) ? std::max(0.0f, v) : 0.0f;
}

// True means the data was copied and the caller must now set player2SelectProp1Name, the mark that
// turns later polls away. With needName, a player without a name is refused and the mark stays
// empty, so a later poll can try again.
bool PVPSystem::FillOpponentOnce(const PBNS::PvpPlayer& p2, bool needName) {
    if ((needName && p2.showname().empty()) || !player2SelectProp1Name.empty()) return false;
    CopySide(p2, player2PVPData);
    return true;
}

// ---- the duel's clock ----------------------------------------------------------------------------

void PVPSystem::ForgetRoomClock() {
    // -1 stands for an unknown age, for which ServerDuelSeconds gives 0.
    roomAgeMs_ = -1;
    roomNotedAt_ = 0;
    robotScoreBooked.reset();
}

// Both stamps are the server's, so a wrong device clock does not matter. A room that fails the
// test leaves the earlier note in place.
void PVPSystem::NoteRoomClock(const PBNS::PvpRoom& room) {
    // Only a started room has a duel clock; a day is far beyond any duel.
    const int64_t age = room.nowservertimems() - room.starttimems();
    if (room.roomstatus() != 1 || room.starttimems() <= 0 || age < 0 || age > 86'400'000) return;
    roomAgeMs_ = age;
    roomNotedAt_ = engine::Time::realtimeSinceStartupAsDouble();
}

// Adds the local time since the note to the age noted then and drops the fraction: an age of
// 12,400 ms noted 3.2 s ago gives 15. The age is thus right between polls too.
int PVPSystem::ServerDuelSeconds() const {
    if (roomAgeMs_ < 0) return 0;
    const double since = std::max(0.0, engine::Time::realtimeSinceStartupAsDouble() - roomNotedAt_);
    return static_cast<int>((static_cast<double>(roomAgeMs_) / 1000.0) + since);
}

// Takes the seconds already played off the remaining time: 300 left and 12 played gives 288, and
// never less than 1. Each call takes off the whole age again, so it belongs once at the start, on
// a clock still at its full time.
void PVPSystem::AlignMatchClock(MatchGameController& game) const {
    const int ran = ServerDuelSeconds();
    if (ran <= 0) return;
    game.currentTime = std::max(1, game.currentTime - ran);
    Log::Info(engine::Format("对战已进行{0}秒，剩余{1}秒", ran, game.currentTime));
}

// ---- trophies --------------------------------------------------------------------------------

int PVPSystem::ClampScore(int64_t score) { return static_cast<int>(std::clamp<int64_t>(score, 0, 5000)); }

// With p1max 7, assist 1, interf 2, resisted 1 and intercepted 0 the base is 3 + 10 + 6 + 5 = 24.
// Speeds of 5.2 and 3.9 lie 1.3 apart, which rounds up to 2 and leaves 22. The gap counts against
// the winner whichever side is faster.
int PVPSystem::ScoreOnWin(const PvpMatchCounters* c, float mySpeed, float p2Speed) {
    int base = 10;
    if (c) base = c->p1max / 2 + 10 + 2 * (c->assist + c->interf) + 5 * (c->resisted + c->intercepted);
    const float gap = std::fabs(mySpeed - p2Speed);
    // The cap keeps the value within int, since casting a larger float would be undefined; a gap
    // that is not finite counts as 0.
    const int speedTerm = std::isfinite(gap) ? static_cast<int>(std::ceil(std::min(gap, 1e6f))) : 0;
    // Unbounded: a win over a far slower (or faster) opponent can cost trophies.
    return base - speedTerm;
}

// Reckons from the score at the duel's start, not from the present one, so a second call does not
// take the loss twice. A start of 8 and a loss of 12 ends at 0, the lower bound. Friend rooms
// leave trophies alone.
void PVPSystem::TakeGiveUpLoss(int clearedPairs) const {
    if (isTeam) return;
    PlayeData::Instance().pvpScore = ClampScore(int64_t{myPVPData.pvpStartScore} + LossAsBooked(clearedPairs));
}

int PVPSystem::ClearedPairs() {
    const MatchGameController* g = MatchGameController::Instance();
    return g ? g->levelScore : 0;
}

int PVPSystem::LossAsBooked(int clearedPairs) const {
    // Judged by the match's own count, not a clock, so a bot on the fixed step agrees with
    // the server: a duel left with no pair cleared gains nothing.
    const int loss = SetScoreOnLost();
    // With no pair cleared a result of 4 becomes 0, while -12 stays -12.
    return clearedPairs > 0 ? loss : std::min(loss, 0);
}

// With p1max 8, assist, interf and resisted 1 each, p2max 9, p2assist 1 and the rest 0, the base
// is 8 + 1 + 1 + 2 - 9 - 1 - 10 = -8.
int PVPSystem::ScoreOnLost(const PvpMatchCounters* c, float mySpeed, float p2Speed) {
    int base = -10;
    if (c)
        base = c->p1max + c->assist + c->interf + 2 * (c->resisted + c->intercepted - c->intercepted2 - c->p2resisted) -
               c->p2max - c->p2assist - c->p2interf - 10;
    // Signed, unlike the gap in ScoreOnWin: a slower opponent, with more seconds per pair, raises
    // the result. Speeds of 4 for the player and 5.5 for the opponent add 2, and the reverse adds
    // -1, as ceil rounds towards the larger number.
    const float diff = p2Speed - mySpeed;
    const int speedTerm = std::isfinite(diff) ? static_cast<int>(std::ceil(std::clamp(diff, -1e6f, 1e6f))) : 0;
    // Unbounded: a loss after a much better game can still gain trophies.
    return base + speedTerm;
}

int PVPSystem::SetScoreOnWin() const {
    auto c = LiveCounters();
    return ScoreOnWin(c ? &*c : nullptr, myPVPData.abilitySpeed, player2PVPData.abilitySpeed);
}

int PVPSystem::SetScoreOnLost() const {
    auto c = LiveCounters();
    return ScoreOnLost(c ? &*c : nullptr, myPVPData.abilitySpeed, player2PVPData.abilitySpeed);
}

// ---- apply, cancel and the matchmaking polls ---------------------------------------------------

void PVPSystem::ApplyStaleDuel() {
    Log::Error(kStaleDuel);
    // Only reports the exit, with result 0 and no callback; the request that ran into the old duel
    // is not sent again.
    SendMessage_FightExit(0, 0, 0, nullptr);
}

void PVPSystem::SendMessage_Apply(const std::string& selectProp, Action action) {
    PBNS::C2SApply req;
    req.set_showdata(selectProp);
    // Cleared before sending, so nothing of the last duel is left when the first replies come in.
    // ForgetRoomClock also drops the last booked robot score.
    isGmRobot = isTeam = isOver = pvpEndScoreFromReply = false;
    ForgetRoomClock();
    Post(req, true, [this, action](Reply reply) {
        const auto* r = Expect<PBNS::S2CApply>(reply, true);
        if (!r) return;
        if (r->rs() == 0) {
            Log::Info("匹配成功自己消除速度为" + std::to_string(r->mydata().abilityspeed()));
            CopySide(r->mydata(), myPVPData);
            // The screen may be gone when the reply comes; the player's data is kept all the same
            // and only the labels are passed over.
            if (UIMatchPVPMarry* m = Marry()) {
                if (m->playerAbilitySpeed) m->playerAbilitySpeed->SetText(PvpText::Speed(myPVPData.abilitySpeed));
                if (m->playerPvpScore) m->playerPvpScore->SetText(std::to_string(myPVPData.pvpStartScore));
            }
            Util::Evaluate(action);
        } else if (r->rs() == 1) {
            ApplyStaleDuel();
        }
    });
}

void PVPSystem::SendMessage_ApplyCancel(Action action) {
    Post(PBNS::C2SApplyCancel(), true, [action](Reply reply) {
        const auto* r = Expect<PBNS::S2CApplyCancel>(reply, true);
        if (!r) return;
        // The action runs only if the server took the cancel. With 1 the duel has already begun,
        // and the polls have to carry on to it.
        if (r->rs() == 0) {
            PlayerNet::Toast("取消成功");
            Util::Evaluate(action);
        } else if (r->rs() == 1) {
            PlayerNet::Toast("已经开战了无法取消，继续执行刷新");
        }
    });
}

void PVPSystem::SendMessage_UpdateAndActionInMate(Action) {
    PBNS::C2SUpdateAndAction req;
    req.set_uptype(0);
    Post(req, false, [this](Reply reply) {
        // With the network down the poll fails, and tells so, every second the screen polls.
        const auto* r = PlayerNet::As<PBNS::S2CUpdateAndAction>(reply);
        if (!r) {
            if (const auto* push = PlayerNet::Push(reply)) {
                PlayerNet::Toast(push->resultinfo());
                return;
            }
            Log::Warning("匹配轮询无回复，已提示");
            PlayerNet::Toast(PlayerNet::kNetworkFailText);
            return;
        }
        OnMatePoll(r);
    });
}

// The caller must have checked the message type, as the cast does not. This runs on every poll,
// also several times for the same pairing, so whatever may happen only once needs a guard:
// FillOpponentOnce for the opponent's data, drawn for the robot's speed.
void PVPSystem::OnMatePoll(const google::protobuf::Message* message) {
    const auto& r = static_cast<const PBNS::S2CUpdateAndAction&>(*message);
    currentPvpStatus = r.pvpstatus();
    UIMatchPVPMarry* m = Marry();
    if (m) m->currentPvpStatus = currentPvpStatus;
    const bool hasRoom = r.has_pvproom();
    // Without a room this is protobuf's empty default message, whose player list has no entries.
    const auto& room = r.pvproom();
    if (hasRoom) NoteRoomClock(room);
    switch (r.pvpstatus()) {
        case PBNS::UNKNOWN_PVP_STATUS:
            Log::Error("不处于pvp中,客户端应该去刷新player状态");
            if (UIManager* ui = UIManager::Instance(); ui && ui->IsHasUI(EUIType::UIMatchPVPMarry)) {
                PlayerNet::Toast("匹配失败");
                if (m) m->Close();
            }
            break;
        case PBNS::APPLY: Log::Info("匹配中"); break;
        case PBNS::FIGHT: {
            levelExcelId = room.excelid();
            SetSideIndexes(room);
            // Null when the room lists fewer players than the key needs; the opponent is then left
            // for a later poll.
            const PBNS::PvpPlayer* p2 = player2Key < room.players_size() ? &room.players(player2Key) : nullptr;
            robotType = p2 ? p2->robottype() : 0;
            // The order matters: GetPlayer2SelectProp sets the name that FillOpponentOnce tests,
            // so run first it would keep the opponent's data from being copied.
            if (hasRoom && p2 && FillOpponentOnce(*p2)) {
                GetPlayer2SelectProp(p2->showdata());
                Log::Info("对方选择的道具：" + PvpText::Capped(p2->showdata(), PvpText::kMaxShowData));
            }
            if (m) {
                m->ShowPaired(true);
                m->SetPlayer2Data(player2PVPData.provinceId, player2PVPData.showIconUrl, player2PVPData.playerName,
                                  player2PVPData.abilitySpeed, player2SelectProp1Name, player2SelectProp2Name,
                                  player2PVPModePlayCount);
            }
            // This handler does not pass the room status to the screen; the second poll's reply
            // does that.
            SendMessage_UpdateAndActionInMateAgain(nullptr);
            Log::Info("战斗中");
            if (m) m->robotType = 0;
            break;
        }
        case PBNS::FIGHT_ROBOT: {
            Log::Info("战斗中机器人");
            if (!hasRoom) break;
            SetSideIndexes(room);
            levelExcelId = room.excelid();
            const PBNS::PvpPlayer* p2 = player2Key < room.players_size() ? &room.players(player2Key) : nullptr;
            const PBNS::PvpPlayer* me = myKey < room.players_size() ? &room.players(myKey) : nullptr;
            robotType = p2 ? p2->robottype() : 0;
            float speed = m ? m->robotAbilitySpeed : 0;
            // Drawn once per pairing: a late poll reply keeps the speed the card shows.
            const bool drawn = m && m->isPaired && m->robotType != 0;
            // Only kinds 1 and 2 get a speed drawn. Otherwise the value already on the screen is
            // used, or 0 without a screen.
            if ((robotType == 1 || robotType == 2) && !drawn) {
                speed = RobotSpeed(robotType, me ? me->abilityspeed() : 0);
                if (m) {
                    m->robotType = robotType;
                    m->robotAbilitySpeed = speed;
                }
            }
            Log::Info("战斗中_机器人平均速度为：" + std::to_string(speed));
            if (p2 && FillOpponentOnce(*p2)) {
                // Has to come after FillOpponentOnce, which has just copied the server's speed.
                // The score formulas read this field, so it must be the speed shown on the card.
                player2PVPData.abilitySpeed = speed;
                GetRobotSelectProp();
            }
            if (m) {
                m->ShowPaired(false);
                // Replaces the start score copied from the room with one made from the player's
                // own start score.
                player2PVPData.pvpStartScore = PlayeData::Instance().GetPlayer2PVPScore(myPVPData.pvpStartScore);
                m->SetPlayer2Data(player2PVPData.provinceId, player2PVPData.showIconUrl, player2PVPData.playerName,
                                  player2PVPData.abilitySpeed, player2SelectProp1Name, player2SelectProp2Name,
                                  std::to_string(PlayeData::Instance().GetPlayer2PVPModePlayCount()));
            }
            Log::Info("对方是机器人：" + std::to_string(robotType));
            break;
        }
        default: break;
    }
}

// Fetches the room status for the screen. Failures stay silent, and the action runs only if both a
// room and the screen are there.
void PVPSystem::SendMessage_UpdateAndActionInMateAgain(Action action) {
    PBNS::C2SUpdateAndAction req;
    req.set_uptype(0);
    Post(req, false, [this, action](Reply reply) {
        const auto* r = PlayerNet::As<PBNS::S2CUpdateAndAction>(reply);
        UIMatchPVPMarry* m = Marry();
        if (!r || !r->has_pvproom() || !m) return;  // silent
        NoteRoomClock(r->pvproom());
        Log::Info("房间状态为：" + std::to_string(r->pvproom().roomstatus()));
        m->roomStatus = r->pvproom().roomstatus();
        Util::Evaluate(action);
    });
}

// ---- the exit report ---------------------------------------------------------------------------

void PVPSystem::SendMessage_FightExit(int result, int clearedPairs, int seconds, Action action, Action failed) {
    PBNS::C2SFightExit req;
    // Against a robot the client itself reports result, pairs, time and the score change for
    // either outcome. With robotType 0 the request goes out without any of these.
    if (robotType != 0) {
        req.set_fightwithrobotresult(result);
        req.set_fightwithrobotclearmodelcounttotal(clearedPairs);
        req.set_fightwithrobotplaytimesec(seconds);
        auto* change = req.mutable_fightwithrobotpvpscorechangebyclient();
        change->set_scoreonwin(SetScoreOnWin());
        // The same rule as in TakeGiveUpLoss, so the score set locally on giving up and the change
        // sent here agree.
        change->set_scoreonlost(LossAsBooked(clearedPairs));
    }
    // Worked out before RoomResetting sets robotType to 0, and captured for the reply. Result 0,
    // as ApplyStaleDuel sends it, books no score.
    const bool robotResult = robotType != 0 && (result == 1 || result == 2);
    // Comes after the request is filled, because it wipes the state read above, and before the
    // reply, so a late reply cannot wipe the data of a duel begun meanwhile.
    RoomResetting();
    Post(req, true, [this, robotResult, action, failed](Reply reply) {
        const auto* r = Expect<PBNS::S2CFightExit>(reply, true);
        if (r && r->rs() == 0) {
            Log::Info("取消成功");
            // What the server kept of a robot duel's result: the result screen shows that.
            if (robotResult) {
                // Kept for friend rooms too, though only other duels change the player's trophies.
                // A result screen that is already open is redrawn from it just below.
                robotScoreBooked = ClampScore(r->fightwithrobotpvpscoreend());
                if (!isTeam) PlayeData::Instance().pvpScore = *robotScoreBooked;
                if (UIMatchPVPVictory* v = UIMatchPVPVictory::Instance(); v && !v->IsClose()) v->ShowBookedTrophies();
                if (UIMatchPVPFailure* f = UIMatchPVPFailure::Instance(); f && !f->IsClose()) f->ShowBookedTrophies();
            }
            Util::Evaluate(action);
            return;
        }
        if (r) Log::Error("玩家在匹配成功后主动点击退出取消失败");
        // Reached both when the server refuses and when the expected reply did not come; only the
        // refusal is logged here.
        Util::Evaluate(failed);
    });
}

// ---- friend rooms ------------------------------------------------------------------------------

void PVPSystem::SendMessage_TeamCreateOrJion(const std::string& showData, int64_t roomOwnerUid, Action action) {
    PBNS::C2STeamCreateOrJoin req;
    // An owner id of 0 creates a room, any other joins that owner's room.
    req.set_roomowneruid(roomOwnerUid);
    req.set_showdata(showData);
    // isTeam is left as it stands here, whereas SendMessage_Apply clears it.
    isGmRobot = isOver = pvpEndScoreFromReply = false;
    ForgetRoomClock();
    Post(req, true, [this, roomOwnerUid, action](Reply reply) {
        const auto* r = Expect<PBNS::S2CTeamCreateOrJoin>(reply, true);
        if (!r) return;
        if (r->rs() == 0) {
            CopySide(r->mydata(), myPVPData);
            const std::string speed = PvpText::Speed(myPVPData.abilitySpeed);
            const std::string score = std::to_string(myPVPData.pvpStartScore);
            UIMatchPVPMarry* m = Marry();
            // Someone who joins sees their own figures in the second place of the screen, the
            // owner in the first. In both cases myPVPData holds the local player's data.
            if (roomOwnerUid != 0) {
                Log::Info("加入成功自己消除速度为" + std::to_string(myPVPData.abilitySpeed));
                if (m && m->player2AbilitySpeed) m->player2AbilitySpeed->SetText(speed);
                if (m && m->player2PvpScore) m->player2PvpScore->SetText(score);
            } else {
                Log::Info("创建成功自己消除速度为" + std::to_string(myPVPData.abilitySpeed));
                if (m && m->playerAbilitySpeed) m->playerAbilitySpeed->SetText(speed);
                if (m && m->playerPvpScore) m->playerPvpScore->SetText(score);
            }
            Util::Evaluate(action);
        } else if (r->rs() == 1) {
            ApplyStaleDuel();
        }
    });
}

void PVPSystem::SendMessage_TeamSearch(int64_t roomOwnerUid, std::function<void(bool)> action) {
    PBNS::C2STeamSearch req;
    req.set_roomowneruid(roomOwnerUid);
    // Empties the mark that FillOpponentOnce tests, so the owner found now replaces one left by an
    // earlier search.
    player2SelectProp1Name.clear();
    Post(req, true, [this, action](Reply reply) {
        const auto* r = Expect<PBNS::S2CTeamSearch>(reply, true);
        if (!r) return;
        bool found = false;
        // The list holds the room's members: one means that the owner is waiting alone, none that
        // there is no such room, and more that it is full. Only the first case tells the action
        // true.
        if (r->pvproomowners_size() == 1) {
            const auto& owner = r->pvproomowners(0);
            // A player who searches for their own room still finds it but is not entered as their
            // own opponent. An owner without a name is accepted here, unlike in the polls.
            if (owner.uid() != OwnId() && FillOpponentOnce(owner, false)) {
                GetPlayer2SelectProp(owner.showdata());
                Log::Info("对方选择的道具：" + PvpText::Capped(owner.showdata(), PvpText::kMaxShowData));
            }
            found = true;
        } else if (r->pvproomowners_size() == 0) {
            PlayerNet::Toast("无该房间号，可能房间已解散");
        } else {
            PlayerNet::Toast("房间已满人");
        }
        if (action) action(found);
        std::string members;
        for (const auto& p : r->pvproomowners())
            members += std::to_string(p.uid()) + ":" + PvpText::Capped(p.showname(), PvpText::kMaxName) + " ";
        Log::Info(engine::Format("所有pvp房间的房主信息:{0}", members));
    });
}

void PVPSystem::SendMessage_TeamCancel(Action action) {
    Post(PBNS::C2STeamCancel(), true, [action](Reply reply) {
        const auto* r = Expect<PBNS::S2CTeamCancel>(reply, true);
        if (!r) return;
        if (r->rs() == 0) {
            Util::Evaluate(action);
        } else if (r->rs() == 1) {
            Log::Info("已开战，无法取消");
        }
    });
}

void PVPSystem::SendMessage_TeamStartFight(Action action) {
    Post(PBNS::C2STeamStartFight(), true, [action](Reply reply) {
        const auto* r = Expect<PBNS::S2CTeamStartFight>(reply, true);
        if (r && r->rs() == 0 && action) action();
    });
}

// As in SendMessage_TeamStartFight, a reply with any rs but 0 ends silently, without the action.
void PVPSystem::SendMessage_TeamReadyJoin(int64_t roomOwnerUid, Action action) {
    PBNS::C2STeamReadyJoin req;
    req.set_roomowneruid(roomOwnerUid);
    Post(req, true, [action](Reply reply) {
        const auto* r = Expect<PBNS::S2CTeamReadyJoin>(reply, true);
        if (r && r->rs() == 0 && action) action();
    });
}

void PVPSystem::SendMessage_UpdateAndActionTeam(Action action) {
    PBNS::C2SUpdateAndAction req;
    req.set_uptype(0);
    Post(req, false, [this, action](Reply reply) {
        const auto* r = PlayerNet::As<PBNS::S2CUpdateAndAction>(reply);
        if (r) OnTeamPoll(r, action);  // anything else is ignored
    });
}

void PVPSystem::OnTeamPoll(const google::protobuf::Message* message, Action action) {
    const auto& r = static_cast<const PBNS::S2CUpdateAndAction&>(*message);
    UIMatchPVPMarry* m = Marry();
    // Set once and then left alone, so the screen is told of the other player's preparation a
    // single time, however many polls repeat it. This part needs no room in the reply.
    if (m && !m->player2InPreparation) {
        m->player2InPreparation = r.teammemberready();
        if (m->player2InPreparation) m->Player2InPreparation();
    }
    // Without a room or a screen the action does not run either, unlike at the end of this method.
    if (!r.has_pvproom() || !m) return;
    const auto& room = r.pvproom();
    NoteRoomClock(room);
    Log::Info("房间状态为：" + std::to_string(room.roomstatus()));
    m->roomStatus = room.roomstatus();
    m->currentPvpStatus = currentPvpStatus = r.pvpstatus();
    if (r.pvpstatus() == PBNS::FIGHT) {
        levelExcelId = room.excelid();
        SetSideIndexes(room);
        const PBNS::PvpPlayer* p2 = player2Key < room.players_size() ? &room.players(player2Key) : nullptr;
        robotType = p2 ? p2->robottype() : 0;
        // A player who joined usually has the owner's data from SendMessage_TeamSearch, so this
        // declines; for the owner it is where the other player's data comes in.
        if (p2 && FillOpponentOnce(*p2)) {
            GetPlayer2SelectProp(p2->showdata());
            Log::Info("对方选择的道具：" + PvpText::Capped(p2->showdata(), PvpText::kMaxShowData));
        }
        m->robotType = 0;
        // FIGHT comes back on every later poll too; the flag lets the screen's start steps run
        // only once.
        if (!m->player2IsReady) {
            m->player2IsReady = true;
            m->Player2IsReady();
            if (m->isRoomOwner)
                m->Player2JoinRoom(player2PVPData.provinceId, player2PVPData.showIconUrl, player2PVPData.playerName,
                                   player2PVPData.abilitySpeed, player2SelectProp1Name, player2SelectProp2Name,
                                   player2PVPModePlayCount);
        }
        SendMessage_UpdateAndActionInMateAgain(nullptr);
        Log::Info("战斗中");
    }
    Util::Evaluate(action);
}

// ---- invites -------------------------------------------------------------------------------------

void PVPSystem::CheckTeamInvite(const std::string& code) {
    // Cleared before the checks, so an invite that fails one of them does not stay behind.
    AppManager::joinRoomNumber = 0;
    const std::string shown = PvpText::Capped(code, PvpText::kMaxPart);
    Log::Info("竞技模式邀请 :  code : " + shown);
    if (code.empty()) {
        Log::Info("CheckTeamInvite func - code is null");
        return;
    }
    int64_t room = 0;
    // The code must be one whole positive number: "0", "-5" and "12a" are refused with a toast.
    if (!PvpText::ParseWhole(code, room) || room <= 0) {
        PlayerNet::Toast("解析错误:code:" + shown);
        Log::Error("竞技模式邀请解析错误:code:" + shown);
        return;
    }
    const PlayeData& p = PlayeData::Instance();
    // One of the three is enough. hasSkin20001 is set from SkinSystem's replies, so before those
    // arrive the other two decide.
    if (!(p.CompleteTheNoviceGuide || p.TodayPassCountCommon > 0 || SkinSystem::hasSkin20001)) {
        PlayerNet::Toast("竞技模式未解锁");
        return;
    }
    // The room is searched first and joined only if it is open. UIManager is fetched in the reply
    // rather than captured, because the screens may have changed while waiting.
    SendMessage_TeamSearch(room, [room](bool found) {
        if (!found) return;
        UIManager* ui = UIManager::Instance();
        if (!ui) return;
        // During a match the player is not pulled out: the invite is handed to UIMatchShare and no
        // join is sent from here.
        if (ui->IsHasUI(EUIType::UIMatchGame)) {
            Log::Info("退出玩法后才可接受邀请");
            UIMatchShare::OpenInvite(room);
            return;
        }
        PVPSystem::Instance().SendMessage_TeamReadyJoin(room, nullptr);
        UIMatchPVPPlay::OpenForRoom(room);
        if (UIMatchPVPMarry* m = Marry()) m->DismantleTheRoomBtnFunc();
        ui->CloseUI(EUIType::UIMatchGM);
    });
}
