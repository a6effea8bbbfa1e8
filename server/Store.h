#pragma once
// Everything the game server keeps between runs, on top of one SQLite connection. Not
// locked and opens no transaction of its own: the caller (GameService) runs each request in
// one transaction on a connection of its own.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Database.h"

namespace gameserver {

// Play types of match start and result reports.
enum PlayType : int {
    kPlayMain = 1,
    kPlayTopic = 2,
    kPlayUnlimitedTime = 3,
    kPlayFruits = 4,
    kPlayHell = 5,
    kPlayShoes = 6,
    kPlayLipstick = 7,
    kPlayWFood = 9,
};
bool IsPlayType(int type);

struct PlayerRow {
    int64_t uid = 0;
    std::string name;
    std::string iconUrl;
    int skinId = 20001;
    int provinceId = 0;
    int nextProvinceId = -1;  // -1: no change pending
    int64_t provinceChangeDay = 0;
    int64_t gold = 0;
    int64_t diamond = 0;
    int64_t createdMs = 0;
    int pvpScore = 0;
    int pvpPlay = 0;
    int pvpWin = 0;
    double pvpSpeed = 0;
    int utMaxScore = 0;
    int utInRankCount = 0;
    int bestPvpScore = 0;  // the highest trophy score a duel booked
    int64_t playedMs = 0;  // play the server believes: matches and duels on its own clock
    int64_t creditedUntilMs = 0;  // believed play is credited up to this time (each stretch once)
    int playDays = 0;             // server days with believed play
    int64_t lastPlayDay = -1;     // the last of them
};

struct DayCount {
    int plays = 0;
    int passes = 0;
};

struct BattleRow {
    int64_t uid = 0;
    int playType = 0;
    bool finished = false;
    int64_t startedMs = 0;
};

struct KvUsage {
    int64_t keys = 0;
    int64_t bytes = 0;  // keys and values, in bytes
};

struct DeliveryRow {
    std::string id;
    std::string goodsJson;
    int giftCount = 0;
    int received = 0;
};

struct RankedPlayer {
    int64_t uid = 0;
    int score = 0;
    std::string name;
    std::string iconUrl;
    int skinId = 0;
};

struct CampStats {
    int playerCount = 0;
    int plays = 0;
    int passes = 0;
    std::vector<std::pair<int, int>> skins;  // skin id, passes
    std::vector<RankedPlayer> top;           // by today's topic passes
};

class Store {
public:
    // A read-only store never writes, not even the region change that is due on load.
    explicit Store(Database& db, bool readOnly = false) : db_(db), readOnly_(readOnly) {}

    // Accounts and sessions.
    std::optional<int64_t> FindOrCreateAccount(const std::string& loginKey, int loginType, int64_t nowMs);
    std::optional<int64_t> FindAccount(const std::string& loginKey);
    // Bytes the database takes on disk: its file and its write-ahead log.
    int64_t DatabaseBytes();
    // The login key of an account ("0:<user name>", "1:<open id>"); none for an unknown uid.
    std::optional<std::string> LoginKey(int64_t uid);
    // Gives the account under `from` the key `to`, unless `to` already names one.
    void RenameAccount(const std::string& from, const std::string& to);
    // Whether an account has the login key.
    bool HasAccount(const std::string& loginKey);
    // The login keys whose part past the last ':' is `openId` (none of a "0:" key), in key order.
    std::vector<std::string> LoginKeysOfOpenId(std::string_view openId);
    // The issue time of the newest token that logged the account in (0: none yet).
    int64_t NewestTokenMs(int64_t uid);
    void SetNewestTokenMs(int64_t uid, int64_t issuedMs);
    // The install key an open id is bound to (hex of the public key) and the time of its
    // newest token request.
    struct PublisherKey {
        std::string publicKeyHex;
        int64_t lastRequestMs = 0;
    };
    std::optional<PublisherKey> PublisherKeyOf(const std::string& openId);
    void SavePublisherKey(const std::string& openId, const PublisherKey& key);
    void SetSession(int64_t uid, const std::string& sessionId);  // replaces the player's old one
    std::optional<int64_t> SessionUid(std::string_view sessionId);

    // Player record; a region change that is due by `today` takes effect on load.
    std::optional<PlayerRow> LoadPlayer(int64_t uid, int64_t today);
    void SavePlayer(const PlayerRow& p);

    DayCount Day(int64_t uid, int64_t day, int playType);
    void AddDay(int64_t uid, int64_t day, int playType, int plays, int passes);
    std::map<int, int> TotalPasses(int64_t uid);
    void AddTotalPass(int64_t uid, int playType);

    // Per-player key-value store.
    void KvSet(int64_t uid, const std::string& key, const std::string& value);
    std::string KvGet(int64_t uid, const std::string& key);  // "" when missing
    KvUsage KvUsageOf(int64_t uid);

    // Matches.
    void CreateBattle(const std::string& battleId, int64_t uid, int playType, int64_t nowMs);
    std::optional<BattleRow> Battle(const std::string& battleId);
    void FinishBattle(const std::string& battleId, bool won);
    // Marks one won match of the player, not yet used so, as the one a challenge skin was
    // booked against; false when there is none.
    bool TakeWonBattle(int64_t uid);
    // Keeps the player's `keepOpen` newest open battles open and ends the older ones as
    // abandoned (finished 2); of the ended ones only the `keepEnded` newest are kept.
    void AbandonBattles(int64_t uid, int keepOpen, int keepEnded);

    // Skins.
    void AddSkin(int64_t uid, int skinId, int getWay, int64_t nowMs);  // keeps the first booking
    std::vector<int> Skins(int64_t uid);
    bool HasSkin(int64_t uid, int skinId);
    // Skins a player may report without paying at the report: kGrantPaid, a gold purchase
    // (its price in `amount`); kGrantGift, a gift code or a delivery.
    static constexpr int kGrantPaid = 1, kGrantGift = 2;
    // A gold gain the server granted (gift code, delivery): kept under the amount as its id.
    static constexpr int kGrantGold = 3;
    static constexpr int kGrantDiamonds = 4;  // the same for diamonds
    void AddSkinGrant(int64_t uid, int skinId, int kind, int64_t amount, int64_t nowMs);
    std::optional<int64_t> SkinGrant(int64_t uid, int skinId, int kind);  // its amount
    // A purchase paid `price` whose gold edit has not come yet; none when there is none.
    std::optional<int> PaidSkinOfPrice(int64_t uid, int64_t price);
    void DropSkinGrant(int64_t uid, int skinId, int kind);
    // A gold spend that came before its skin's report (the client's older order): one per
    // player, the newest; a record of its own, never taken for a paid grant.
    void SetPrepaid(int64_t uid, int64_t amount, int64_t nowMs);
    std::optional<std::pair<int64_t, int64_t>> Prepaid(int64_t uid);  // amount, when
    void DropPrepaid(int64_t uid);

    // Segment reward items claimed, per reward row (its score).
    std::vector<int> SegmentClaims(int64_t uid, int classScore);
    void AddSegmentClaim(int64_t uid, int classScore, int item);

    // Per-day totals of one kind (gold granted, ...).
    static constexpr int kDailyGoldGrants = 1, kDailyDiamondGrants = 2;
    int64_t DailyTotal(int64_t uid, int64_t day, int kind);
    void AddDailyTotal(int64_t uid, int64_t day, int kind, int64_t amount);

    // Gift codes: the award text, or none for an unknown code.
    std::optional<std::string> CdkAward(const std::string& code);
    bool MarkCdkUsed(int64_t uid, const std::string& code, int64_t nowMs);  // false when used before

    // Goods deliveries.
    void AddDelivery(int64_t uid, const std::string& id, const std::string& goodsJson, int giftCount);
    std::vector<DeliveryRow> OpenDeliveries(int64_t uid);
    bool ReceiveGift(int64_t uid, const std::string& id);  // false when none is left

    // Topic camps.
    int TopicTeam(int64_t uid, int64_t day);  // 0 when not joined
    bool JoinTopic(int64_t uid, int64_t day, int team);  // false when already joined today
    // A topic pass counted for the skin it was played with.
    void AddTopicDish(int64_t uid, int64_t day, int skinId);
    CampStats Camp(int64_t day, int team, int topFrom, int topTo);

    // Rankings.
    // Region id -> today's main-level passes, each player's counted up to `perPlayerCap`;
    // only players with at least `minPlayedMs` of believed play count.
    std::map<int, int> RegionPasses(int64_t day, int perPlayerCap, int64_t minPlayedMs);
    std::vector<std::pair<int, int>> RegionSkins(int64_t day, int region);
    std::vector<RankedPlayer> UnlimitedTimeRanking(int limit);
    int UnlimitedTimeRankOf(int64_t uid);  // 0 when not ranked

    Database& Db() { return db_; }

private:
    Database& db_;
    bool readOnly_ = false;
};

}  // namespace gameserver
