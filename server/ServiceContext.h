#pragma once
// What the game server's handlers and the rules beside them share: the request's context and
// the texts and bounds both use. Included by GameService's own files only.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "server/GameService.h"

namespace gameserver {

inline constexpr char kBadRequest[] = "请求数据错误";
inline constexpr char kAlreadyClaimed[] = "奖励已领取";
inline constexpr char kTooOften[] = "操作过于频繁，请稍后再试";
inline constexpr char kStorageFull[] = "服务器存储已满，请稍后再试";
inline constexpr int kFirstSkin = 20001;
// The per-player key-value store: the game keeps a few dozen short values there.
inline constexpr int64_t kMaxStoreKeys = 512;
// An account is young until the server believes it played this long (matches and duels on
// the server's clock): a young account's passes count for no region, its store quota is
// small, and it stops at the database cap.
inline constexpr int64_t kYoungPlayMs = 30 * 60'000;
// The reserve above the database's cap is for players past the young stage whose believed
// play fell on this many server days, or whose account is this old.
inline constexpr int kLongStandingPlayDays = 3;
inline constexpr int64_t kLongStandingAgeMs = 7 * 86'400'000LL;

struct GameService::Context {
    int32_t cmd = 0;
    int64_t uid = 0;
    int64_t nowMs = 0;
    int64_t today = 0;
    Store* store = nullptr;
    Database* db = nullptr;
    bool write = true;
    bool needsSession = true;
    std::string_view sessionId;
    std::unique_lock<std::mutex> writeLock;     // held by a writer from Open() to the end
    std::optional<Database::Transaction> tx;  // opened by Open(), after the request decoded
    std::optional<PlayerRow> player;  // loaded on first use
    std::vector<PvpSettlement> settlements;  // duel outcomes to book with this request
    bool rollback = false;  // the handler refused after writing: keep none of it

    PlayerRow& Player() {
        if (!player) player = store->LoadPlayer(uid, today);
        if (!player) {
            player.emplace();
            player->uid = uid;
        }
        return *player;
    }
};

}  // namespace gameserver
