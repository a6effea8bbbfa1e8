#pragma once
// The game server's request path: one package in, one package out. Checks the session,
// decodes the request under its command code, runs the command against the store and the
// duel hub, and answers with the command's reply or a 501 refusal. Safe to call from many
// threads: requests are handled one at a time, each in one database transaction.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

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
#include "server/PvpHub.h"
#include "server/ServerClock.h"
#include "server/ServerTables.h"
#include "server/Store.h"

namespace gameserver {

struct ServiceOptions {
    std::filesystem::path dbFile;
    bool dev = false;                 // enables the GM command
    int64_t robotAfterMs = 5000;
    int64_t pvpSilenceMs = 15000;
    uint64_t seed = 0;                // 0: seeded from the system's random source
    ServerTables tables = ServerTables::Defaults();
};

class GameService {
public:
    static std::unique_ptr<GameService> Create(ServiceOptions options, std::string* error);
    ~GameService();

    // `sessionId` is the request's "sessionId" header.
    std::string Handle(std::string_view package, std::string_view sessionId);

    ServerClock& Clock() { return clock_; }

    // Runs `fn` with the store under the request lock, in one transaction (tests, seeding).
    void WithStore(const std::function<void(Store&)>& fn);
    // Books a goods delivery for a player; its gift count comes from the JSON text.
    void AddDelivery(int64_t uid, const std::string& id, const std::string& goodsJson);

    struct Context;
    using Handler = std::function<std::string(GameService&, Context&, std::string_view body)>;

private:
    GameService(ServiceOptions options, std::unique_ptr<Database> db);
    void BindCommands();
    template <class Req, class Resp>
    void Bind(int cmd, std::string (GameService::*fn)(Context&, const Req&, Resp&), bool needsSession = true);
    void Settle(const PvpSettlement& s);

#define PAIRTABLE_SERVER_COMMAND(code, name, Req, Resp) std::string name(Context& ctx, const Req& req, Resp& reply);
#include "server/Commands.inc"
#undef PAIRTABLE_SERVER_COMMAND

    ServiceOptions options_;
    std::unique_ptr<Database> db_;
    Store store_;
    ServerClock clock_;
    std::unique_ptr<PvpHub> pvp_;
    std::mutex mutex_;
    struct Binding {
        Handler handler;
        bool needsSession = true;
    };
    std::map<int, Binding> commands_;
};

}  // namespace gameserver
