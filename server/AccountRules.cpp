// The rules of accounts and keys: how many new accounts and install keys a minute, and the
// database file's cap beyond which no stranger's request grows it.
#include "engine/Log.h"
#include "server/ServiceContext.h"

namespace gameserver {

std::string GameService::AdmitNew(Store& store, int64_t nowMs, NewKind kind) {
    // At most so many a minute on this server, and none once the file is full.
    MinuteBudget& budget = kind == NewKind::Account ? newAccounts_ : newInstallKeys_;
    const char* what = kind == NewKind::Account ? "new account" : "new install key";
    const int64_t minute = nowMs / 60'000;
    if (minute != budget.minute) {
        budget.minute = minute;
        budget.used = 0;
    }
    if (budget.used >= options_.newAccountsPerMinute) {
        engine::Log::Warning(std::string("[server] ") + what + " refused: " +
                             std::to_string(options_.newAccountsPerMinute) + " made this minute");
        return "注册人数过多，请稍后再试";
    }
    if (DatabaseFull(store, what)) return "服务器存储已满，请稍后再试";
    ++budget.used;
    return {};
}

bool GameService::DatabaseFull(Store& store, const char* what) {
    const int64_t bytes = store.DatabaseBytes();
    if (bytes < options_.maxDatabaseBytes) return false;
    engine::Log::Warning(std::string("[server] ") + what + " refused: the database holds " + std::to_string(bytes) +
                         " bytes, its cap is " + std::to_string(options_.maxDatabaseBytes));
    return true;
}

}  // namespace gameserver
