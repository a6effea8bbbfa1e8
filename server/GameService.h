#pragma once
// The game server's request path: one package in, one package out. Checks the session,
// decodes the request under its command code, runs the command against the store and the
// duel hub, and answers with the command's reply or a 501 refusal. Safe to call from many
// threads: each request runs in one database transaction on a connection of its own (one per
// thread that calls at once, kept for the next request); readers run beside each other and
// beside one writer, writers take turns, and one player's requests run in order. A reply is
// a success only when its transaction committed; a failed commit is rolled back and answered
// with a 501 refusal.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Common.pb.h"
#include "DeliverGoods.pb.h"
#include "Game.pb.h"
#include "GeneraldutyRank.pb.h"
#include "Player.pb.h"
#include "Pvp.pb.h"
#include "Rank.pb.h"
#include "Skin.pb.h"
#include "Topic.pb.h"
#include "User.pb.h"
#include "server/Database.h"
#include "server/Package.h"
#include "server/PvpHub.h"
#include "server/RateRing.h"
#include "server/ServerClock.h"
#include "server/ServerTables.h"
#include "server/Store.h"

namespace gameserver {

struct ServiceOptions {
    std::filesystem::path dbFile;
    bool dev = false;                 // enables the GM command and the user-name login
    // Open ids whose accounts may use the GM command on a development server, besides the
    // accounts of the user-name login.
    std::vector<std::string> gmTesters;
    std::string tokenSecret;          // the publisher's login token secret; empty: no token verifies
    int64_t tokenLifetimeMs = 24 * 3'600'000;  // a token logs in this long after its issue time
    int64_t robotAfterMs = 5000;
    int64_t pvpSilenceMs = 15000;
    uint64_t seed = 0;                // 0: seeded from the system's random source
    int busyTimeoutMs = 2000;         // wait for another program's lock on the file, at most
    // What strangers' requests may grow, per server: new accounts (and, each on its own, new
    // install keys) in any minute, and the database file's size, beyond which no new account
    // or young account's value is taken; the reserve above it, up to the hard limit, is for
    // the saves of accounts past their young stage.
    int newAccountsPerMinute = 1200;
    int64_t maxDatabaseBytes = int64_t{5} << 30;
    int64_t hardDatabaseBytes = 0;  // 0: the cap and a quarter more
    // Per account: match starts and duel applications in any minute, main-level passes a day
    // that count for the region ranking, room searches and joins in any minute.
    int battleStartsPerMinute = 60;
    int duelAppliesPerMinute = 60;
    int regionPassesPerDay = 300;
    int roomActionsPerMinute = 20;
    ServerTables tables;              // the package's tables (ServerTables::FromPackage)
};

class GameService {
public:
    static std::unique_ptr<GameService> Create(ServiceOptions options, std::string* error);
    ~GameService();

    // `sessionId` is the request's "sessionId" header.
    std::string Handle(std::string_view package, std::string_view sessionId);

    ServerClock& Clock() { return clock_; }

    // Runs `fn` with the store in one write transaction (tests, seeding); true when it
    // committed.
    bool WithStore(const std::function<void(Store&)>& fn);
    // Whether one more new account, or install key bound by the token service, may be made
    // now (run inside a write transaction, as WithStore's): "" and counted, or the refusal
    // text (logged). Both count against the new-account rate, each on its own, and stop once
    // the database is full.
    enum class NewKind { Account, InstallKey };
    std::string AdmitNew(Store& store, NewKind kind);
    // Books a goods delivery for a player; its gift count comes from the JSON text.
    bool AddDelivery(int64_t uid, const std::string& id, const std::string& goodsJson);

    struct Context;
    using Handler = std::function<std::string(GameService&, Context&, std::string_view body)>;

private:
    struct Binding {
        Handler handler;
        bool needsSession = true;
        bool write = true;
    };
    // The turn of one session's requests: held while a request of that session runs.
    struct Turn {
        std::mutex mutex;
        int users = 0;  // requests running or waiting (under turnsMutex_)
    };
    // Looked up by the request's session id as it stands (no copy of it).
    struct TurnHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Turns = std::unordered_map<std::string, std::unique_ptr<Turn>, TurnHash, std::equal_to<>>;
    class PlayerTurn {
    public:
        PlayerTurn(GameService& service, std::string_view sessionId);
        ~PlayerTurn();
        PlayerTurn(const PlayerTurn&) = delete;
        PlayerTurn& operator=(const PlayerTurn&) = delete;

    private:
        GameService& service_;
        Turns::value_type* entry_ = nullptr;  // the session's entry (entries never move)
    };

    GameService(ServiceOptions options, std::unique_ptr<Database> db);
    void BindCommands();
    template <class Req, class Resp>
    void Bind(int cmd, std::string (GameService::*fn)(Context&, const Req&, Resp&), bool needsSession = true);
    std::string Run(Database& db, const Binding& binding, const PackageHead& head, std::string_view package,
                    std::string_view sessionId);
    // Opens the request's transaction and checks its session; a refusal, or "" to go on.
    std::string Open(Context& ctx);
    std::unique_ptr<Database> AcquireConnection();
    void ReleaseConnection(std::unique_ptr<Database> db);
    // Runs `fn` on the duel hub under its lock and hands the request the outcomes to book.
    template <class F>
    auto WithPvp(Context& ctx, F&& fn);

    // The rules, each file an area of them beside the handlers they bound.
    // Accounts and keys (AccountRules.cpp): AdmitNew (public), the young stage, the
    // database file's cap and its reserve for players of long standing (`grown`).
    static bool PastYoungStage(const PlayerRow& p);
    static bool OfLongStanding(const PlayerRow& p, int64_t nowMs);
    bool DatabaseFull(Store& store, const char* what, bool grown);
    // Matches and duels (MatchRules.cpp).
    // "" when the player may start one more match now (counted), else the refusal.
    std::string AdmitMatchStart(Context& ctx);
    // The same for a duel application.
    std::string AdmitDuelApply(Context& ctx);
    // Believed play from `startMs` to `nowMs` (at most `atMostMs`), each stretch of time
    // credited once, and the server day it falls on.
    static void CreditPlay(PlayerRow& p, int64_t startMs, int64_t nowMs, int64_t atMostMs);
    // That of a reported match: none for a score of 0, at most so much a point.
    static void CreditMatch(PlayerRow& p, const BattleRow& battle, int score, int64_t nowMs);
    // Whether a match's reported score is one the time since its start allows.
    bool ScoreBelievable(Context& ctx, const BattleRow& battle, int score);
    static PvpProfile ProfileOf(const PlayerRow& p);
    void Settle(Store& store, const PvpSettlement& s, int64_t nowMs);
    static std::string RoomActionsRefused(int64_t uid);
    // Economy and store (EconomyRules.cpp).
    // A gold (or diamond) edit "amount_reason" applied to the player's row; "" or the refusal.
    std::string ApplyAmountEdit(Context& ctx, PlayerRow& p, bool gold, const std::string& text);
    // "" when the player may gain `amount` gold (or diamonds), else the refusal.
    std::string BoundGain(Context& ctx, const PlayerRow& p, bool gold, int64_t amount);
    // Books the skins and gold of a granted award (gift code, delivery) for their reports.
    void BookAwardGrants(Context& ctx, const std::vector<std::pair<int, int64_t>>& items);
    // A skin reported obtained by way `way`: "" when booked (or booked before), else the refusal.
    std::string BookSkin(Context& ctx, int id, int way);
    // Whether a save of `value` under `key` repeats a segment reward claim: every item it
    // claims was claimed before. Otherwise adds the row's claimed items (row score, item) to
    // `toRecord`, for RecordClaims once the save is kept.
    using ClaimRecords = std::vector<std::pair<int, int>>;
    bool ClaimRepeated(Context& ctx, const std::string& key, const std::string& value, ClaimRecords* toRecord);
    void RecordClaims(Context& ctx, const ClaimRecords& records);
    // Counts a save against the player's share of the key-value store; the refusal once over
    // it (the request's values are then rolled back).
    std::string ChargeStoreQuota(Context& ctx, const PBNS::C2SPlayerDataSave& req);

#define PAIRTABLE_SERVER_COMMAND(code, name, Req, Resp) std::string name(Context& ctx, const Req& req, Resp& reply);
#include "server/Commands.inc"
#undef PAIRTABLE_SERVER_COMMAND

    ServiceOptions options_;
    ServerClock clock_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Database>> idle_;  // connections between requests
    std::mutex writeMutex_;
    std::mutex turnsMutex_;
    Turns turns_;
    // Entries of sessions with no request left, kept for the next ones (a few at most), so a
    // request allocates no entry of its own.
    std::vector<Turns::node_type> spareTurns_;
    std::mutex pvpMutex_;
    std::unique_ptr<PvpHub> pvp_;
    std::vector<PvpSettlement> unbooked_;  // duel outcomes not yet booked (under pvpMutex_)
    std::map<int, Binding> commands_;
    // Per player, an upper bound of the key-value store's use (under writeMutex_).
    std::unordered_map<int64_t, KvUsage> usageBound_;
    // New accounts and install keys, match starts and duel applications in the last minute
    // (under writeMutex_).
    RateRing newAccounts_, newInstallKeys_;
    RateRings matchStarts_, duelApplies_;
};

}  // namespace gameserver
