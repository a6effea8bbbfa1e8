// The rules of accounts and keys: how many new accounts and install keys in any minute, when
// an account is past its young stage or of long standing, and the database file's cap with the
// reserve above it that only players of long standing use.
#include <algorithm>

#include "engine/Log.h"
#include "server/ServiceContext.h"

namespace gameserver {

std::string GameService::AdmitNew(Store& store, NewKind kind) {
    // None once the file is full, and at most so many in any minute on this server.
    RateRing& budget = kind == NewKind::Account ? newAccounts_ : newInstallKeys_;
    const char* what = kind == NewKind::Account ? "new account" : "new install key";
    if (DatabaseFull(store, what, false)) return kStorageFull;
    // The time is read here, under the write lock: callers in turn count in order.
    if (!budget.Take(clock_.RateNowMs())) {
        engine::Log::Warning(std::string("[server] ") + what + " refused: " +
                             std::to_string(options_.newAccountsPerMinute) + " made in the last minute");
        return "注册人数过多，请稍后再试";
    }
    return {};
}

bool GameService::PastYoungStage(const PlayerRow& p) { return p.playedMs >= kYoungPlayMs; }

bool GameService::OfLongStanding(const PlayerRow& p, int64_t nowMs) {
    // Past the young stage, and what a flood cannot make in minutes: play on a few server
    // days, or an account a week old.
    return PastYoungStage(p) && (p.playDays >= kLongStandingPlayDays || nowMs - p.createdMs >= kLongStandingAgeMs);
}

bool GameService::DatabaseFull(Store& store, const char* what, bool grown) {
    // Strangers (new accounts, young ones) stop at the cap; the reserve above it, up to the
    // hard limit, keeps the saves of players of long standing going.
    const int64_t hard = options_.hardDatabaseBytes > 0 ? options_.hardDatabaseBytes
                                                        : options_.maxDatabaseBytes + options_.maxDatabaseBytes / 4;
    const int64_t cap = grown ? std::max(options_.maxDatabaseBytes, hard) : options_.maxDatabaseBytes;
    const int64_t bytes = store.DatabaseBytes();
    if (bytes < cap) return false;
    engine::Log::Warning(std::string("[server] ") + what + " refused: the database holds " + std::to_string(bytes) +
                         " bytes, its " + (grown ? "hard limit" : "cap") + " is " + std::to_string(cap));
    return true;
}

}  // namespace gameserver
