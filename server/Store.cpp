/*
 * Keeps the server's lasting state in SQLite: accounts, sessions, players, counters, battles,
 * skins, claims, deliveries and rankings. Each method prepares its own statement, binds by number
 * and returns plain values, so nothing but the database handle and the read-only flag is shared
 * between calls. No method here opens a transaction, so those that write in several steps depend
 * on the caller's to be all or nothing. Rewards that may be taken once are guarded inside the
 * write itself, and the count of changed rows tells the caller whether the write took effect.
 */
#include "server/Store.h"

#include <algorithm>

namespace gameserver {

bool IsPlayType(int type) { return (type >= kPlayMain && type <= kPlayLipstick) || type == kPlayWFood; }

std::optional<std::string> Store::LoginKey(int64_t uid) {
    Statement s = db_.Prepare("SELECT login_key FROM accounts WHERE uid = ?1");
    s.Bind(1, uid);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

// Returns the uid the key already has, or inserts an account and its player row. An empty result
// can come after the account row was written, so the caller has to roll back its transaction;
// otherwise a later call would find an account that has no player.
std::optional<int64_t> Store::FindOrCreateAccount(const std::string& loginKey, int loginType, int64_t nowMs) {
    {
        Statement s = db_.Prepare("SELECT uid FROM accounts WHERE login_key = ?1");
        s.Bind(1, loginKey);
        if (s.Step()) return s.Int(0);
    }
    Statement ins = db_.Prepare(
        "INSERT INTO accounts (login_key, login_type, created_ms, open_id) VALUES (?1, ?2, ?3, ?4)");
    ins.Bind(1, loginKey).Bind(2, loginType).Bind(3, nowMs);
    // The open id is what follows the last colon, so "1:a:xyz" stores "xyz"; a key without a colon
    // is stored whole. Keys starting with "0:" leave the parameter unbound, which SQLite stores as
    // NULL, and LoginKeysOfOpenId() cannot match those.
    if (!loginKey.starts_with("0:")) ins.Bind(4, std::string_view(loginKey).substr(loginKey.rfind(':') + 1));
    if (!ins.Run()) return std::nullopt;
    // Read before the next insert, which would replace the connection's last inserted id.
    int64_t uid = db_.LastInsertId();
    if (uid <= 0 || uid >= (int64_t{1} << 31)) return std::nullopt;  // ids stay 32-bit
    Statement p = db_.Prepare("INSERT INTO players (uid, created_ms) VALUES (?1, ?2)");
    if (!p.Bind(1, uid).Bind(2, nowMs).Run()) return std::nullopt;
    return uid;
}

std::optional<int64_t> Store::FindAccount(const std::string& loginKey) {
    Statement s = db_.Prepare("SELECT uid FROM accounts WHERE login_key = ?1");
    s.Bind(1, loginKey);
    if (s.Step()) return s.Int(0);
    return std::nullopt;
}

int64_t Store::DatabaseBytes() { return db_.FileBytes(); }

// Does nothing when `from` is unknown or `to` is already taken, so two accounts are never merged
// or overwritten. The caller is not told which of these happened and has to look the key up if it
// matters.
void Store::RenameAccount(const std::string& from, const std::string& to) {
    db_.Prepare(
           "UPDATE accounts SET login_key = ?2 WHERE login_key = ?1 AND NOT EXISTS "
           "(SELECT 1 FROM accounts WHERE login_key = ?2)")
        .Bind(1, from)
        .Bind(2, to)
        .Run();
}

bool Store::HasAccount(const std::string& loginKey) {
    Statement s = db_.Prepare("SELECT 1 FROM accounts WHERE login_key = ?1");
    s.Bind(1, loginKey);
    return s.Step();
}

// Several accounts can share an open id, since the part of the key before the last colon is not in
// it: "1:abc" and "2:abc" are both found by "abc". Sorting by key keeps the order the same between
// calls.
std::vector<std::string> Store::LoginKeysOfOpenId(std::string_view openId) {
    Statement s = db_.Prepare("SELECT login_key FROM accounts WHERE open_id = ?1 ORDER BY login_key");
    s.BindUncopied(1, openId);
    std::vector<std::string> keys;
    while (s.Step()) keys.push_back(s.Text(0));
    return keys;
}

int64_t Store::NewestTokenMs(int64_t uid) {
    Statement s = db_.Prepare("SELECT newest_token_ms FROM accounts WHERE uid = ?1");
    s.Bind(1, uid);
    return s.Step() ? s.Int(0) : 0;
}

// Stores the time as given, even one older than the stored value; keeping it from going back is up
// to the caller, who can compare with NewestTokenMs(). That method returns 0 for an unknown
// account.
void Store::SetNewestTokenMs(int64_t uid, int64_t issuedMs) {
    db_.Prepare("UPDATE accounts SET newest_token_ms = ?2 WHERE uid = ?1").Bind(1, uid).Bind(2, issuedMs).Run();
}

std::optional<Store::PublisherKey> Store::PublisherKeyOf(const std::string& openId) {
    Statement s = db_.Prepare("SELECT public_key, last_request_ms FROM publisher_keys WHERE open_id = ?1");
    s.Bind(1, openId);
    if (!s.Step()) return std::nullopt;
    return PublisherKey{s.Text(0), s.Int(1)};
}

// Replaces the key and the last request time together, so a caller that wants to change only one
// must pass the other as PublisherKeyOf() returned it.
void Store::SavePublisherKey(const std::string& openId, const PublisherKey& key) {
    db_.Prepare(
           "INSERT INTO publisher_keys (open_id, public_key, last_request_ms) VALUES (?1, ?2, ?3) "
           "ON CONFLICT (open_id) DO UPDATE SET public_key = excluded.public_key, "
           "last_request_ms = excluded.last_request_ms")
        .Bind(1, openId)
        .Bind(2, key.publicKeyHex)
        .Bind(3, key.lastRequestMs)
        .Run();
}

// Leaves a player with one session: the delete comes first, so SessionUid() no longer finds the
// earlier id. If the insert fails outside a transaction, the player is left with no session at
// all.
void Store::SetSession(int64_t uid, const std::string& sessionId) {
    db_.Prepare("DELETE FROM sessions WHERE uid = ?1").Bind(1, uid).Run();
    db_.Prepare("INSERT INTO sessions (session_id, uid) VALUES (?1, ?2)").Bind(1, sessionId).Bind(2, uid).Run();
}

std::optional<int64_t> Store::SessionUid(std::string_view sessionId) {
    Statement s = db_.Prepare("SELECT uid FROM sessions WHERE session_id = ?1");
    s.BindUncopied(1, sessionId);
    if (s.Step()) return s.Int(0);
    return std::nullopt;
}

std::optional<PlayerRow> Store::LoadPlayer(int64_t uid, int64_t today) {
    // The reads below go by position in this list. Add a new column at the end, or every index
    // after it shifts and fields silently take each other's values.
    Statement s = db_.Prepare(
        "SELECT name, icon_url, skin_id, province_id, next_province_id, province_change_day, gold, diamond,"
        " created_ms, pvp_score, pvp_play, pvp_win, pvp_speed, ut_max_score, ut_in_rank_count, best_pvp_score,"
        " played_ms, credited_until_ms, play_days, last_play_day FROM players WHERE uid = ?1");
    s.Bind(1, uid);
    if (!s.Step()) return std::nullopt;
    PlayerRow p;
    p.uid = uid;
    p.name = s.Text(0);
    p.iconUrl = s.Text(1);
    p.skinId = static_cast<int>(s.Int(2));
    p.provinceId = static_cast<int>(s.Int(3));
    p.nextProvinceId = static_cast<int>(s.Int(4));
    p.provinceChangeDay = s.Int(5);
    p.gold = s.Int(6);
    p.diamond = s.Int(7);
    p.createdMs = s.Int(8);
    p.pvpScore = static_cast<int>(s.Int(9));
    p.pvpPlay = static_cast<int>(s.Int(10));
    p.pvpWin = static_cast<int>(s.Int(11));
    p.pvpSpeed = s.Real(12);
    p.utMaxScore = static_cast<int>(s.Int(13));
    p.utInRankCount = static_cast<int>(s.Int(14));
    p.bestPvpScore = static_cast<int>(s.Int(15));
    p.playedMs = s.Int(16);
    p.creditedUntilMs = s.Int(17);
    p.playDays = static_cast<int>(s.Int(18));
    p.lastPlayDay = s.Int(19);
    // A chosen region waits until the day after the change: with provinceChangeDay 20000 it still
    // waits on day 20000 and applies on the first load from 20001 on. Region 0 is a valid target,
    // so "nothing pending" is a negative number.
    if (p.nextProvinceId >= 0 && today > p.provinceChangeDay) {
        p.provinceId = p.nextProvinceId;
        p.nextProvinceId = -1;
        // A read-only store returns the new region without saving it. Until a writable store loads
        // the player, queries that read province_id directly, such as RegionPasses(), still count
        // the old region.
        if (!readOnly_) SavePlayer(p);
    }
    return p;
}

// Writes every column listed from `p`, not only what changed, so `p` must come from a load in the
// same transaction or changes made in between are lost. The creation time is not written. A uid
// without a row updates nothing and reports nothing, as with the blank player that
// Context::Player() makes.
void Store::SavePlayer(const PlayerRow& p) {
    db_.Prepare(
           "UPDATE players SET name = ?2, icon_url = ?3, skin_id = ?4, province_id = ?5, next_province_id = ?6,"
           " province_change_day = ?7, gold = ?8, diamond = ?9, pvp_score = ?10, pvp_play = ?11, pvp_win = ?12,"
           " pvp_speed = ?13, ut_max_score = ?14, ut_in_rank_count = ?15, best_pvp_score = ?16, played_ms = ?17,"
           " credited_until_ms = ?18, play_days = ?19, last_play_day = ?20 WHERE uid = ?1")
        .Bind(1, p.uid)
        .Bind(2, p.name)
        .Bind(3, p.iconUrl)
        .Bind(4, p.skinId)
        .Bind(5, p.provinceId)
        .Bind(6, p.nextProvinceId)
        .Bind(7, p.provinceChangeDay)
        .Bind(8, p.gold)
        .Bind(9, p.diamond)
        .Bind(10, p.pvpScore)
        .Bind(11, p.pvpPlay)
        .Bind(12, p.pvpWin)
        .Bind(13, p.pvpSpeed)
        .Bind(14, p.utMaxScore)
        .Bind(15, p.utInRankCount)
        .Bind(16, p.bestPvpScore)
        .Bind(17, p.playedMs)
        .Bind(18, p.creditedUntilMs)
        .Bind(19, static_cast<int64_t>(p.playDays))
        .Bind(20, p.lastPlayDay)
        .Run();
}

DayCount Store::Day(int64_t uid, int64_t day, int playType) {
    Statement s = db_.Prepare("SELECT plays, passes FROM daily_counts WHERE uid = ?1 AND day = ?2 AND play_type = ?3");
    s.Bind(1, uid).Bind(2, day).Bind(3, playType);
    DayCount c;
    if (s.Step()) {
        c.plays = static_cast<int>(s.Int(0));
        c.passes = static_cast<int>(s.Int(1));
    }
    return c;
}

// Adds to the day's counts and creates the row on first use. In the update `plays` means the
// stored value: 3 stored and 1 passed give 4. The conflict clause needs a unique key on exactly
// these three columns.
void Store::AddDay(int64_t uid, int64_t day, int playType, int plays, int passes) {
    db_.Prepare(
           "INSERT INTO daily_counts (uid, day, play_type, plays, passes) VALUES (?1, ?2, ?3, ?4, ?5)"
           " ON CONFLICT (uid, day, play_type) DO UPDATE SET plays = plays + ?4, passes = passes + ?5")
        .Bind(1, uid)
        .Bind(2, day)
        .Bind(3, playType)
        .Bind(4, plays)
        .Bind(5, passes)
        .Run();
}

std::map<int, int> Store::TotalPasses(int64_t uid) {
    std::map<int, int> out;
    Statement s = db_.Prepare("SELECT play_type, passes FROM total_passes WHERE uid = ?1");
    s.Bind(1, uid);
    while (s.Step()) out[static_cast<int>(s.Int(0))] = static_cast<int>(s.Int(1));
    return out;
}

void Store::AddTotalPass(int64_t uid, int playType) {
    db_.Prepare(
           "INSERT INTO total_passes (uid, play_type, passes) VALUES (?1, ?2, 1)"
           " ON CONFLICT (uid, play_type) DO UPDATE SET passes = passes + 1")
        .Bind(1, uid)
        .Bind(2, playType)
        .Run();
}

// Overwrites an existing value and checks no quota; the caller measures with KvUsageOf() before it
// writes.
void Store::KvSet(int64_t uid, const std::string& key, const std::string& value) {
    db_.Prepare("INSERT INTO kv (uid, key, value) VALUES (?1, ?2, ?3) ON CONFLICT (uid, key) DO UPDATE SET value = ?3")
        .Bind(1, uid)
        .Bind(2, key)
        .Bind(3, value)
        .Run();
}

std::string Store::KvGet(int64_t uid, const std::string& key) {
    Statement s = db_.Prepare("SELECT value FROM kv WHERE uid = ?1 AND key = ?2");
    s.Bind(1, uid).BindUncopied(2, key);
    // An absent key and a stored empty value look the same to the caller.
    return s.Step() ? s.Text(0) : std::string();
}

KvUsage Store::KvUsageOf(int64_t uid) {
    // length() of text counts characters, so both columns are cast to BLOB to count bytes: in a
    // UTF-8 database a Chinese character counts 3, not 1. SUM over no rows is NULL, which COALESCE
    // turns into 0.
    Statement s = db_.Prepare(
        "SELECT COUNT(*), COALESCE(SUM(length(CAST(key AS BLOB)) + length(CAST(value AS BLOB))), 0)"
        " FROM kv WHERE uid = ?1");
    s.Bind(1, uid);
    if (!s.Step()) return {};
    return KvUsage{s.Int(0), s.Int(1)};
}

void Store::CreateBattle(const std::string& battleId, int64_t uid, int playType, int64_t nowMs) {
    db_.Prepare("INSERT INTO battles (battle_id, uid, play_type, started_ms) VALUES (?1, ?2, ?3, ?4)")
        .Bind(1, battleId)
        .Bind(2, uid)
        .Bind(3, playType)
        .Bind(4, nowMs)
        .Run();
}

std::optional<BattleRow> Store::Battle(const std::string& battleId) {
    Statement s = db_.Prepare("SELECT uid, play_type, finished, started_ms FROM battles WHERE battle_id = ?1");
    s.Bind(1, battleId);
    if (!s.Step()) return std::nullopt;
    // `finished` holds 0 for open, 1 for ended and 2 for abandoned, and the last two both read as
    // finished here.
    return BattleRow{s.Int(0), static_cast<int>(s.Int(1)), s.Int(2) != 0, s.Int(3)};
}

// Sets the result whatever the state was, so the caller checks with Battle() that the battle is
// still open and belongs to the player.
void Store::FinishBattle(const std::string& battleId, bool won) {
    db_.Prepare("UPDATE battles SET finished = 1, won = ?2 WHERE battle_id = ?1").Bind(1, battleId).Bind(2, won ? 1 : 0).Run();
}

// Uses up the player's oldest won battle that has not been booked yet, so one win backs one
// booking. When none is left the subquery yields NULL, no row matches and the result is false.
bool Store::TakeWonBattle(int64_t uid) {
    db_.Prepare(
           "UPDATE battles SET skin_booked = 1 WHERE rowid = (SELECT rowid FROM battles WHERE uid = ?1 AND "
           "finished = 1 AND won = 1 AND skin_booked = 0 ORDER BY rowid LIMIT 1)")
        .Bind(1, uid)
        .Run();
    return db_.Changes() > 0;
}

// Ends the player's oldest open battles beyond `keepOpen`, then deletes the oldest ended ones
// beyond `keepEnded`. The first step feeds the second: with battles 1 to 5 open, none ended, and
// limits 2 and 1, battles 1 to 3 become abandoned, then 1 and 2 are deleted and 3 stays.
void Store::AbandonBattles(int64_t uid, int keepOpen, int keepEnded) {
    db_.Prepare(
           "UPDATE battles SET finished = 2 WHERE uid = ?1 AND finished = 0 AND rowid NOT IN "
           "(SELECT rowid FROM battles WHERE uid = ?1 AND finished = 0 ORDER BY rowid DESC LIMIT ?2)")
        .Bind(1, uid)
        .Bind(2, static_cast<int64_t>(std::max(0, keepOpen)))
        .Run();
    db_.Prepare(
           "DELETE FROM battles WHERE uid = ?1 AND finished <> 0 AND rowid NOT IN "
           "(SELECT rowid FROM battles WHERE uid = ?1 AND finished <> 0 ORDER BY rowid DESC LIMIT ?2)")
        .Bind(1, uid)
        .Bind(2, static_cast<int64_t>(std::max(0, keepEnded)))
        .Run();
}

// A skin already owned keeps its first way and time, and with that its place in the order Skins()
// returns.
void Store::AddSkin(int64_t uid, int skinId, int getWay, int64_t nowMs) {
    db_.Prepare("INSERT OR IGNORE INTO skins (uid, skin_id, get_way, got_ms) VALUES (?1, ?2, ?3, ?4)")
        .Bind(1, uid)
        .Bind(2, skinId)
        .Bind(3, getWay)
        .Bind(4, nowMs)
        .Run();
}

std::vector<int> Store::Skins(int64_t uid) {
    std::vector<int> out;
    Statement s = db_.Prepare("SELECT skin_id FROM skins WHERE uid = ?1 ORDER BY got_ms, skin_id");
    s.Bind(1, uid);
    while (s.Step()) out.push_back(static_cast<int>(s.Int(0)));
    return out;
}

bool Store::HasSkin(int64_t uid, int skinId) {
    Statement s = db_.Prepare("SELECT 1 FROM skins WHERE uid = ?1 AND skin_id = ?2");
    s.Bind(1, uid).Bind(2, skinId);
    return s.Step();
}

// A grant that shares the table's key with an older one replaces it; the amounts are not added up.
void Store::AddSkinGrant(int64_t uid, int skinId, int kind, int64_t amount, int64_t nowMs) {
    db_.Prepare("INSERT OR REPLACE INTO skin_grants (uid, skin_id, kind, amount, made_ms) VALUES (?1, ?2, ?3, ?4, ?5)")
        .Bind(1, uid)
        .Bind(2, skinId)
        .Bind(3, kind)
        .Bind(4, amount)
        .Bind(5, nowMs)
        .Run();
}

std::optional<int64_t> Store::SkinGrant(int64_t uid, int skinId, int kind) {
    Statement s = db_.Prepare("SELECT amount FROM skin_grants WHERE uid = ?1 AND skin_id = ?2 AND kind = ?3");
    s.Bind(1, uid).Bind(2, skinId).Bind(3, kind);
    if (s.Step()) return s.Int(0);
    return std::nullopt;
}

std::optional<int> Store::PaidSkinOfPrice(int64_t uid, int64_t price) {
    // Matches the amount exactly and takes the oldest such payment when several skins cost the
    // same.
    Statement s = db_.Prepare(
        "SELECT skin_id FROM skin_grants WHERE uid = ?1 AND kind = ?2 AND amount = ?3 ORDER BY made_ms LIMIT 1");
    s.Bind(1, uid).Bind(2, kGrantPaid).Bind(3, price);
    if (s.Step()) return static_cast<int>(s.Int(0));
    return std::nullopt;
}

void Store::DropSkinGrant(int64_t uid, int skinId, int kind) {
    db_.Prepare("DELETE FROM skin_grants WHERE uid = ?1 AND skin_id = ?2 AND kind = ?3")
        .Bind(1, uid)
        .Bind(2, skinId)
        .Bind(3, kind)
        .Run();
}

// Replaces a stored spend rather than adding to it, and Prepaid() returns the amount first and the
// time second.
void Store::SetPrepaid(int64_t uid, int64_t amount, int64_t nowMs) {
    db_.Prepare("INSERT OR REPLACE INTO prepaid_spends (uid, amount, made_ms) VALUES (?1, ?2, ?3)")
        .Bind(1, uid)
        .Bind(2, amount)
        .Bind(3, nowMs)
        .Run();
}

std::optional<std::pair<int64_t, int64_t>> Store::Prepaid(int64_t uid) {
    Statement s = db_.Prepare("SELECT amount, made_ms FROM prepaid_spends WHERE uid = ?1");
    s.Bind(1, uid);
    if (s.Step()) return std::make_pair(s.Int(0), s.Int(1));
    return std::nullopt;
}

void Store::DropPrepaid(int64_t uid) { db_.Prepare("DELETE FROM prepaid_spends WHERE uid = ?1").Bind(1, uid).Run(); }

std::vector<int> Store::SegmentClaims(int64_t uid, int classScore) {
    std::vector<int> out;
    Statement s = db_.Prepare("SELECT item FROM segment_claims WHERE uid = ?1 AND class_score = ?2");
    s.Bind(1, uid).Bind(2, classScore);
    while (s.Step()) out.push_back(static_cast<int>(s.Int(0)));
    return out;
}

// A repeated claim is ignored without a sign to the caller, so whether the item may still be
// granted has to be decided from SegmentClaims() beforehand.
void Store::AddSegmentClaim(int64_t uid, int classScore, int item) {
    db_.Prepare("INSERT OR IGNORE INTO segment_claims (uid, class_score, item) VALUES (?1, ?2, ?3)")
        .Bind(1, uid)
        .Bind(2, classScore)
        .Bind(3, item)
        .Run();
}

int64_t Store::DailyTotal(int64_t uid, int64_t day, int kind) {
    Statement s = db_.Prepare("SELECT amount FROM daily_totals WHERE uid = ?1 AND day = ?2 AND kind = ?3");
    s.Bind(1, uid).Bind(2, day).Bind(3, kind);
    return s.Step() ? s.Int(0) : 0;
}

// Accumulates per day and kind: 500 stored and 200 passed give 700. DailyTotal() reads 0 before
// the first addition.
void Store::AddDailyTotal(int64_t uid, int64_t day, int kind, int64_t amount) {
    db_.Prepare(
           "INSERT INTO daily_totals (uid, day, kind, amount) VALUES (?1, ?2, ?3, ?4)"
           " ON CONFLICT (uid, day, kind) DO UPDATE SET amount = amount + ?4")
        .Bind(1, uid)
        .Bind(2, day)
        .Bind(3, kind)
        .Bind(4, amount)
        .Run();
}

std::optional<std::string> Store::CdkAward(const std::string& code) {
    Statement s = db_.Prepare("SELECT award FROM cdk_codes WHERE code = ?1");
    s.Bind(1, code);
    if (s.Step()) return s.Text(0);
    return std::nullopt;
}

// Inserting the row is itself the test: a code already marked is ignored, changes no row and gives
// false. Grant the award only on true.
bool Store::MarkCdkUsed(int64_t uid, const std::string& code, int64_t nowMs) {
    db_.Prepare("INSERT OR IGNORE INTO cdk_used (uid, code, used_ms) VALUES (?1, ?2, ?3)")
        .Bind(1, uid)
        .Bind(2, code)
        .Bind(3, nowMs)
        .Run();
    return db_.Changes() == 1;
}

// Starts with no gift received. Reusing an id replaces the older row and its count of received
// gifts, so each delivery needs an id of its own.
void Store::AddDelivery(int64_t uid, const std::string& id, const std::string& goodsJson, int giftCount) {
    db_.Prepare("INSERT OR REPLACE INTO deliveries (id, uid, goods_json, gift_count, received) VALUES (?1, ?2, ?3, ?4, 0)")
        .Bind(1, id)
        .Bind(2, uid)
        .Bind(3, goodsJson)
        .Bind(4, giftCount)
        .Run();
}

std::vector<DeliveryRow> Store::OpenDeliveries(int64_t uid) {
    std::vector<DeliveryRow> out;
    Statement s = db_.Prepare(
        "SELECT id, goods_json, gift_count, received FROM deliveries WHERE uid = ?1 AND received < gift_count"
        " ORDER BY rowid");
    s.Bind(1, uid);
    while (s.Step())
        out.push_back({s.Text(0), s.Text(1), static_cast<int>(s.Int(2)), static_cast<int>(s.Int(3))});
    return out;
}

// Takes one gift per call, with the limit inside the update: with gift_count 3 and received 2 the
// call gives true, and the next one false. Matching the uid as well keeps one player from taking
// another's delivery.
bool Store::ReceiveGift(int64_t uid, const std::string& id) {
    db_.Prepare("UPDATE deliveries SET received = received + 1 WHERE id = ?1 AND uid = ?2 AND received < gift_count")
        .Bind(1, id)
        .Bind(2, uid)
        .Run();
    return db_.Changes() == 1;
}

// 0 means the player has not joined that day, so no real team can have the number 0.
int Store::TopicTeam(int64_t uid, int64_t day) {
    Statement s = db_.Prepare("SELECT team FROM topic_joins WHERE uid = ?1 AND day = ?2");
    s.Bind(1, uid).Bind(2, day);
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

// The first choice of the day stands; a second join changes nothing and returns false, even for
// the same team.
bool Store::JoinTopic(int64_t uid, int64_t day, int team) {
    db_.Prepare("INSERT OR IGNORE INTO topic_joins (uid, day, team) VALUES (?1, ?2, ?3)")
        .Bind(1, uid)
        .Bind(2, day)
        .Bind(3, team)
        .Run();
    return db_.Changes() == 1;
}

void Store::AddTopicDish(int64_t uid, int64_t day, int skinId) {
    db_.Prepare(
           "INSERT INTO topic_dishes (uid, day, skin_id, passes) VALUES (?1, ?2, ?3, 1)"
           " ON CONFLICT (uid, day, skin_id) DO UPDATE SET passes = passes + 1")
        .Bind(1, uid)
        .Bind(2, day)
        .Bind(3, skinId)
        .Run();
}

// Gathers one team's day in three queries: totals, passes by skin and a slice of the player
// ranking. `topFrom` and `topTo` are ranks counted from 1, both included; an invalid range leaves
// the ranking empty but still fills the rest.
CampStats Store::Camp(int64_t day, int team, int topFrom, int topTo) {
    CampStats c;
    {
        // The left join keeps members who have no topic play that day; they count as players with
        // 0 plays and 0 passes.
        Statement s = db_.Prepare(
            "SELECT COUNT(*), COALESCE(SUM(d.plays), 0), COALESCE(SUM(d.passes), 0) FROM topic_joins j"
            " LEFT JOIN daily_counts d ON d.uid = j.uid AND d.day = j.day AND d.play_type = ?3"
            " WHERE j.day = ?1 AND j.team = ?2");
        s.Bind(1, day).Bind(2, team).Bind(3, static_cast<int>(kPlayTopic));
        if (s.Step()) {
            c.playerCount = static_cast<int>(s.Int(0));
            c.plays = static_cast<int>(s.Int(1));
            c.passes = static_cast<int>(s.Int(2));
        }
    }
    {
        // Each pass counts for the skin it was played with, not the player's skin of now.
        Statement s = db_.Prepare(
            "SELECT t.skin_id, SUM(t.passes) AS n FROM topic_joins j"
            " JOIN topic_dishes t ON t.uid = j.uid AND t.day = j.day"
            " WHERE j.day = ?1 AND j.team = ?2 AND t.passes > 0"
            " GROUP BY t.skin_id ORDER BY n DESC, t.skin_id");
        s.Bind(1, day).Bind(2, team);
        while (s.Step()) c.skins.emplace_back(static_cast<int>(s.Int(0)), static_cast<int>(s.Int(1)));
    }
    if (topFrom >= 1 && topTo >= topFrom) {
        Statement s = db_.Prepare(
            "SELECT j.uid, COALESCE(d.passes, 0) AS n, p.name, p.icon_url, p.skin_id FROM topic_joins j"
            " JOIN players p ON p.uid = j.uid"
            " LEFT JOIN daily_counts d ON d.uid = j.uid AND d.day = j.day AND d.play_type = ?3"
            " WHERE j.day = ?1 AND j.team = ?2 ORDER BY n DESC, j.uid LIMIT ?5 OFFSET ?4");
        // Ranks 11 to 20 become OFFSET 10 and LIMIT 10. The uid breaks ties in the order, so
        // neighbouring slices neither repeat nor skip a player while the counts stand still.
        s.Bind(1, day).Bind(2, team).Bind(3, static_cast<int>(kPlayTopic)).Bind(4, topFrom - 1).Bind(5, topTo - topFrom + 1);
        while (s.Step())
            c.top.push_back({s.Int(0), static_cast<int>(s.Int(1)), s.Text(2), s.Text(3), static_cast<int>(s.Int(4))});
    }
    return c;
}

std::map<int, int> Store::RegionPasses(int64_t day, int perPlayerCap, int64_t minPlayedMs) {
    std::map<int, int> out;
    // MIN with two arguments is SQLite's per-row minimum, so the cap applies to each player before
    // the sum: with a cap of 10, passes of 25 and 4 add up to 14. Players below `minPlayedMs` are
    // left out.
    Statement s = db_.Prepare(
        "SELECT p.province_id, SUM(MIN(d.passes, ?3)) FROM daily_counts d JOIN players p ON p.uid = d.uid"
        " WHERE d.day = ?1 AND d.play_type = ?2 AND p.played_ms >= ?4 GROUP BY p.province_id");
    s.Bind(1, day).Bind(2, static_cast<int>(kPlayMain)).Bind(3, perPlayerCap).Bind(4, minPlayedMs);
    while (s.Step()) out[static_cast<int>(s.Int(0))] = static_cast<int>(s.Int(1));
    return out;
}

std::vector<std::pair<int, int>> Store::RegionSkins(int64_t day, int region) {
    std::vector<std::pair<int, int>> out;
    // Counts passes under the skin the player wears now, unlike Camp(), and applies neither the
    // cap nor the play-time bound of RegionPasses().
    Statement s = db_.Prepare(
        "SELECT p.skin_id, SUM(d.passes) AS n FROM daily_counts d JOIN players p ON p.uid = d.uid"
        " WHERE d.day = ?1 AND d.play_type = ?2 AND p.province_id = ?3 AND d.passes > 0"
        " GROUP BY p.skin_id ORDER BY n DESC, p.skin_id");
    s.Bind(1, day).Bind(2, static_cast<int>(kPlayMain)).Bind(3, region);
    while (s.Step()) out.emplace_back(static_cast<int>(s.Int(0)), static_cast<int>(s.Int(1)));
    return out;
}

std::vector<RankedPlayer> Store::UnlimitedTimeRanking(int limit) {
    std::vector<RankedPlayer> out;
    Statement s = db_.Prepare(
        "SELECT uid, ut_max_score, name, icon_url, skin_id FROM players WHERE ut_max_score > 0"
        " ORDER BY ut_max_score DESC, uid LIMIT ?1");
    s.Bind(1, limit);
    while (s.Step())
        out.push_back({s.Int(0), static_cast<int>(s.Int(1)), s.Text(2), s.Text(3), static_cast<int>(s.Int(4))});
    return out;
}

int Store::UnlimitedTimeRankOf(int64_t uid) {
    // The rank is one more than the number of players ahead, with ties going to the lower uid as
    // in UnlimitedTimeRanking(), so both agree: scores 50, 40 and 40 rank 1, 2 and 3.
    Statement s = db_.Prepare(
        "SELECT (SELECT COUNT(*) FROM players o WHERE o.ut_max_score > p.ut_max_score"
        " OR (o.ut_max_score = p.ut_max_score AND o.uid < p.uid)) + 1, p.ut_max_score FROM players p WHERE p.uid = ?1");
    s.Bind(1, uid);
    // 0 means unranked: either there is no such player or the best score is not above zero.
    if (!s.Step() || s.Int(1) <= 0) return 0;
    return static_cast<int>(s.Int(0));
}

}  // namespace gameserver
