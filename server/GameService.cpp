/*
 * Answers one client package at a time: finds the command's handler, decodes the protobuf body,
 * runs the handler inside a database transaction and frames the reply. Handle takes the player's
 * turn and a pooled connection, Run builds the Context, Open starts the transaction and resolves
 * the session, then the handler works through ctx. A handler returns an empty string for success
 * or the refusal text to send. Duel state lives in one shared hub behind pvpMutex_; outcomes it
 * produces wait in unbooked_ until a request books them with its own commit. Locks are taken in
 * the order player turn, writeMutex_, pvpMutex_.
 */
#include "server/GameService.h"

#include <sys/random.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "CmdCode.pb.h"
#include "engine/Log.h"
#include "engine/codec/Digest.h"
#include "server/LoginToken.h"
#include "server/Package.h"
#include "server/ServiceContext.h"

namespace gameserver {
namespace {

const char kRelogin[] = "请重新登录";
const char kLoginRefused[] = "登录验证失败，请重新登录!";

// The limits here count bytes, not characters: a name of Chinese characters, three bytes each in
// UTF-8, reaches 64 after 21 of them.
constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxUrlBytes = 512;
constexpr size_t kMaxKeyBytes = 128;
constexpr size_t kMaxValueBytes = 16 * 1024;
constexpr size_t kMaxLoginIdBytes = 128;
// Upper bounds of what one ranking or camp request may ask for; the handlers clamp the client's
// indexes to them instead of refusing the request.
constexpr int kRankPlaces = 35;
constexpr int kGeneraldutyPlaces = 200;
constexpr int kCampTopPlayers = 200;

// The "item=count" entries of an award text (entries that do not read are skipped).
std::vector<std::pair<int, int64_t>> AwardItems(const std::string& award) {
    // "3=10,x,7=2" gives {3,10} and {7,2}: "x" has no number and is dropped without ending the
    // walk.
    std::vector<std::pair<int, int64_t>> out;
    size_t start = 0;
    while (start < award.size()) {
        // Without a further comma find returns npos, which min turns into the end of the text, so
        // the last entry needs no comma after it.
        size_t end = std::min(award.find(',', start), award.size());
        std::string_view part(award.data() + start, end - start);
        int item = 0;
        int64_t count = 0;
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), item);
        if (ec == std::errc() && p < part.data() + part.size() && *p == '=') {
            auto [q, ec2] = std::from_chars(p + 1, part.data() + part.size(), count);
            // The count must reach the end of the entry, so "5=1x" is skipped and not read as one.
            if (ec2 == std::errc() && q == part.data() + part.size()) out.emplace_back(item, count);
        }
        start = end + 1;
    }
    return out;
}

// The "Id" and "Num" of each gift of a delivery's goods text.
std::vector<std::pair<int, int64_t>> DeliveryItems(const std::string& goodsJson) {
    std::vector<std::pair<int, int64_t>> out;
    // With exceptions switched off, unreadable text comes back as a discarded value, which the
    // next line turns into an empty list.
    auto doc = nlohmann::json::parse(goodsJson, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return out;
    auto mini = doc.find("MiniGame");
    if (mini == doc.end() || !mini->is_object()) return out;
    auto list = mini->find("GoodsList");
    if (list == mini->end() || !list->is_array()) return out;
    // Ids and counts may be written as JSON integers or as strings of digits. A string has to be a
    // number as a whole: "12" is read, "12a" and "" are not.
    auto number = [](const nlohmann::json& v) -> std::optional<int64_t> {
        if (v.is_number_integer()) return v.get<int64_t>();
        if (!v.is_string()) return std::nullopt;
        const std::string& t = v.get_ref<const std::string&>();
        int64_t n = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
        if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
        return n;
    };
    for (const auto& gift : *list) {
        // Both members are checked first because operator[] on a const JSON object requires the
        // key to exist.
        if (!gift.is_object() || !gift.contains("Id") || !gift.contains("Num")) continue;
        auto id = number(gift["Id"]), num = number(gift["Num"]);
        // The id is narrowed to int, so its range is checked while it still has 64 bits; an entry
        // outside it is left out.
        if (id && num && *id > 0 && *id < std::numeric_limits<int>::max()) out.emplace_back(static_cast<int>(*id), *num);
    }
    return out;
}

// Hex text of `bytes` bytes from the kernel's random source.
std::string RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    size_t got = 0;
    while (got < bytes) {
        // getrandom may return fewer bytes than asked or fail when a signal interrupts it.
        // Progress is kept in got and the loop goes on until the buffer is full, so no byte stays
        // at its initial zero.
        ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char c : raw) {
        // Two digits for each byte, high half first: RandomHex(16) gives 32 characters and
        // RandomHex(24) gives 48.
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

// Fills all eight bytes in one call or tries again, so a seed is not made from a partial read.
uint64_t RandomSeed() {
    uint64_t seed = 0;
    while (getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed)) {
    }
    return seed;
}

// Reads a speed from 0 to 100 inclusive; the text must be a number as a whole, so "12x" gives
// nullopt.
std::optional<float> ParseSpeed(const std::string& text) {
    char* end = nullptr;
    // strtod reports overflow through errno but does not clear it on success, so an older value
    // would make a good number look bad.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // Empty text needs its own test: strtod stops at the start, which is also the end, and the
    // result 0 would pass as a speed. The finite test turns away "nan".
    if (text.empty() || errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0 || v > 100)
        return std::nullopt;
    return static_cast<float>(v);
}

// "y-M-d H:m:s" as UTC+8 wall-clock time, in UTC milliseconds.
std::optional<int64_t> ParseGmDate(const std::string& text) {
    int y, mo, d, h, mi, s;
    char tail;
    // The trailing %c is there to fail. Six conversions mean that nothing but white space followed
    // the seconds; with "12:00:00 x" the seventh succeeds and the date is refused.
    if (std::sscanf(text.c_str(), " %d-%d-%d %d:%d:%d %c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return std::nullopt;
    // Rewritten with slashes to hand the date to the server tables' own time parser, which also
    // decides on what is not a real date.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%d:%d", y, mo, d, h, mi, s);
    return ServerTables::ParseUtc8Time(buf);
}

// Shifts the time by eight hours and then does the calendar arithmetic by hand, so the result
// depends on neither the process's time zone nor the C library's time functions.
std::string FormatUtc8(int64_t utcMs) {
    int64_t local = utcMs / 1000 + 8 * 3600;
    int64_t days = local / 86400, rem = local % 86400;
    // Division rounds toward zero, so a time before 1970 leaves a negative remainder. Local second
    // -1 becomes day -1, second 86399, which is 23:59:59 of the day before.
    if (rem < 0) rem += 86400, --days;
    // Civil date from days since 1970-01-01.
    int64_t z = days + 719468;
    // Counts in eras of 400 years, 146097 days each, whose years start on 1 March so that a leap
    // day falls at the year's end. For utcMs 0: z is 719468, era 4, doe 135080, yoe 369, y 1969,
    // doy 306, mp 10, d 1, m 1. With the correction below the text is "1970-01-01 08:00:00".
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next civil
    // year; this turns 1969 into 1970 in the example above.
    if (m <= 2) ++y;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rem / 3600),
                  static_cast<long long>(rem / 60 % 60), static_cast<long long>(rem % 60));
    return buf;
}

// An award text "item=count[,item=count...]" whose every item is in the item table.
bool AwardItemsKnown(const std::string& award, const ServerTables& tables) {
    size_t start = 0;
    // The <= makes the text after the last comma count as an entry too. Empty text and "3=10,"
    // therefore both end in an empty entry and are refused, while AwardItems would simply stop
    // there.
    while (start <= award.size()) {
        size_t end = std::min(award.find(',', start), award.size());
        std::string_view part(award.data() + start, end - start);
        int item = 0;
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), item);
        if (ec != std::errc() || p == part.data() + part.size() || *p != '=' || !tables.IsItem(item)) return false;
        start = end + 1;
    }
    return true;
}

// The length of the goods list as it stands in the text; text without a readable
// MiniGame.GoodsList array counts as 0 gifts.
int GiftCount(const std::string& goodsJson) {
    auto doc = nlohmann::json::parse(goodsJson, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    auto mini = doc.find("MiniGame");
    if (mini == doc.end() || !mini->is_object()) return 0;
    auto list = mini->find("GoodsList");
    if (list == mini->end() || !list->is_array()) return 0;
    return static_cast<int>(list->size());
}

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, C2 80 to C2 9F in UTF-8).
bool HasControlCharacter(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // U+0080 to U+009F are two bytes in UTF-8, the first being C2, so the pair has to be
        // looked at together. C2 A0 and above are ordinary characters and pass.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    }
    return false;
}

// What a player's icon may be: none, one of the built-in pictures "1" to "6", or an http(s)
// address of bounded length without control characters or spaces.
bool IsIconAddress(std::string_view text) {
    if (text.empty() || (text.size() == 1 && text[0] >= '1' && text[0] <= '6')) return true;
    if (text.size() > kMaxUrlBytes || HasControlCharacter(text) || text.find(' ') != std::string_view::npos) return false;
    auto lower = [](std::string_view s, std::string_view head) {
        if (s.size() <= head.size()) return false;
        for (size_t i = 0; i < head.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(s[i])) != head[i]) return false;
        return true;
    };
    return lower(text, "http://") || lower(text, "https://");
}

// Gold and diamond are 64 bits in the player row but int in the messages; a balance beyond the int
// range is sent as the nearest limit instead of wrapping to a wrong sign.
int ToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

namespace {

void FillShow(const RankedPlayer& p, PBNS::PlayerInfoShow* show) {
    show->set_uid(p.uid);
    show->set_showname(p.name);
    show->set_skinid(p.skinId);
    show->set_showiconurl(p.iconUrl);
}

// Brings a player row into the form the rankings use, so FillShow and FillRanked serve both stored
// rankings and the asking player.
RankedPlayer Card(const PlayerRow& p, int score) { return RankedPlayer{p.uid, score, p.name, p.iconUrl, p.skinId}; }

// Reads the day's counts from the store at the moment of the call, so a handler that changes them
// calls this afterwards to have its own change in the reply.
void FillBase(Store& store, const PlayerRow& p, int64_t today, PBNS::PlayerInfoBase* base) {
    base->set_uid(p.uid);
    base->set_provinceid(p.provinceId);
    DayCount main = store.Day(p.uid, today, kPlayMain);
    DayCount topic = store.Day(p.uid, today, kPlayTopic);
    DayCount unlimited = store.Day(p.uid, today, kPlayUnlimitedTime);
    base->set_todayplaycountcommon(main.plays);
    base->set_todaypasscountcommon(main.passes);
    base->set_todayplaycounttopic(topic.plays);
    base->set_todaypasscounttopic(topic.passes);
    base->set_todayplaycountunlimitedtime(unlimited.plays);
    base->set_todaypasscountunlimitedtime(unlimited.passes);
}

void FillInfo(Store& store, const PlayerRow& p, int64_t today, PBNS::PlayerInfo* info) {
    FillBase(store, p, today, info->mutable_playerinfobase());
    // The score 0 is a filler: FillShow does not read it.
    FillShow(Card(p, 0), info->mutable_showinfo());
    info->set_createtime(FormatUtc8(p.createdMs));
    std::map<int, int> totals = store.TotalPasses(p.uid);
    // Play types the player has not passed yet are missing from the map and are sent as 0.
    auto total = [&](int type) { return totals.count(type) ? totals[type] : 0; };
    info->set_passcountcommon(total(kPlayMain));
    info->set_passcounttopic(total(kPlayTopic));
    // A value of 0 or more is a region change already asked for; PlayerEdit refuses a second one
    // while it stands.
    info->set_canchangeprovince(p.nextProvinceId < 0);
    info->set_gold(ToInt(p.gold));
    info->set_passcountunlimitedtime(total(kPlayUnlimitedTime));
    info->set_passcountfruits(total(kPlayFruits));
    info->set_passcounthell(total(kPlayHell));
    info->set_pvpnumallplay(p.pvpPlay);
    info->set_pvpnumallwin(p.pvpWin);
    info->set_pvpscore(p.pvpScore);
    info->set_pvpabilityspeed(static_cast<float>(p.pvpSpeed));
    info->set_unlimitedtimeinrankcount(p.utInRankCount);
    info->set_unlimitedtimemaxscore(p.utMaxScore);
    info->set_passcountshoes(total(kPlayShoes));
    info->set_passcountlipstick(total(kPlayLipstick));
    info->set_diamond(ToInt(p.diamond));
    (*info->mutable_passcountother())[9] = total(kPlayWFood);
}

}  // namespace

namespace {

// Sent when no connection could be had, the transaction did not begin or the commit failed. In
// these cases nothing of the request was stored.
const char kBusy[] = "服务器繁忙，请稍后再试";

// Commands that only read: they run beside each other and beside one writer.
bool IsReadOnly(int cmd) {
    switch (cmd) {
        case PBNS::COMMON_HEARTBEAT_AND_SERVER_TIME:
        case PBNS::PLAYER_DATA_GET:
        case PBNS::RANK_LIST:
        case PBNS::RANK_INFO:
        case PBNS::RANK_INFO_GENERALDUTY:
        case PBNS::TOPIC_MAIN:
        case PBNS::TOPIC_CAMP_MAIN:
        case PBNS::SKIN_MY_LIST:
        case PBNS::PVP_TEAM_SEARCH:
        case PBNS::DELIVER_GOODS_NEW_LIST:
            return true;
        // A command not listed counts as a writer. Before one is added above, its handler must
        // write nothing, and must also stay out of WithPvp, because Run writes the duel outcomes
        // collected there in the same transaction.
        default:
            return false;
    }
}

}  // namespace

// Opens the database before the service exists; on failure it returns null and Database::Open has
// the caller's error text to fill in. The connection opened here becomes the first of the pool.
std::unique_ptr<GameService> GameService::Create(ServiceOptions options, std::string* error) {
    std::error_code ec;
    // The error code overload keeps a failed directory from throwing; the open that follows then
    // decides whether the file can be used.
    if (options.dbFile.has_parent_path()) std::filesystem::create_directories(options.dbFile.parent_path(), ec);
    auto db = Database::Open(options.dbFile, error, DatabaseOptions{options.busyTimeoutMs});
    if (!db) return nullptr;
    return std::unique_ptr<GameService>(new GameService(std::move(options), std::move(db)));
}

// The argument is moved into options_ first, so everything after it reads options_ and not the
// emptied parameter. That relies on options_ being declared before the other members listed here.
GameService::GameService(ServiceOptions options, std::unique_ptr<Database> db)
    : options_(std::move(options)),
      newAccounts_(options_.newAccountsPerMinute),
      newInstallKeys_(options_.newAccountsPerMinute),
      matchStarts_(options_.battleStartsPerMinute),
      duelApplies_(options_.duelAppliesPerMinute) {
    idle_.push_back(std::move(db));
    PvpConfig config;
    config.robotAfterMs = options_.robotAfterMs;
    config.silenceMs = options_.pvpSilenceMs;
    config.roomActionsPerMinute = options_.roomActionsPerMinute;
    // A configured seed of 0 means none: the hub then gets a random one. Any other value is passed
    // on as it is.
    uint64_t seed = options_.seed ? options_.seed : RandomSeed();
    // The hub hands over a finished duel through this callback, which only queues it. It touches
    // unbooked_ without locking, so calls that can step the hub have to be made with pvpMutex_
    // held, as WithPvp does.
    pvp_ = std::make_unique<PvpHub>(options_.tables, config, seed,
                                    [this](const PvpSettlement& s) { unbooked_.push_back(s); });
    BindCommands();
}

GameService::~GameService() = default;

// Takes the connection returned last or opens a new one when none is idle, so the pool grows to
// the largest number of requests that ran at once. Returns null if opening fails.
std::unique_ptr<Database> GameService::AcquireConnection() {
    {
        std::lock_guard lock(poolMutex_);
        if (!idle_.empty()) {
            auto db = std::move(idle_.back());
            idle_.pop_back();
            return db;
        }
    }
    std::string error;
    // Opened after the pool lock is released, so a slow open does not hold up requests that find
    // an idle connection.
    auto db = Database::Connect(options_.dbFile, &error, DatabaseOptions{options_.busyTimeoutMs});
    if (!db) engine::Log::Error("[server] cannot open another database connection: " + error);
    return db;
}

// The connection must have no transaction left on it; both callers let the transaction go out of
// scope before they come here.
void GameService::ReleaseConnection(std::unique_ptr<Database> db) {
    std::lock_guard lock(poolMutex_);
    idle_.push_back(std::move(db));
}

template <class Req, class Resp>
void GameService::Bind(int cmd, std::string (GameService::*fn)(Context&, const Req&, Resp&), bool needsSession) {
    commands_[cmd] = Binding{[fn](GameService& self, Context& ctx, std::string_view body) -> std::string {
                                 // Wraps a typed handler in one signature for the command table:
                                 // decode, Open, handler, frame. The reply is framed before the
                                 // commit, and Run replaces it if the commit fails.
                                 Req req;
                                 if (!req.ParseFromArray(body.data(), static_cast<int>(body.size())))
                                     return Refusal(ctx.cmd, kBadRequest);
                                 // Decoded outside the transaction, so writers hold the file
                                 // only for the work on it.
                                 if (std::string refused = self.Open(ctx); !refused.empty()) return refused;
                                 // A refusal drops whatever the handler had already put into
                                 // reply; the client gets the refusal text alone.
                                 Resp reply;
                                 std::string refused = (self.*fn)(ctx, req, reply);
                                 if (!refused.empty()) return Refusal(ctx.cmd, refused);
                                 return Frame(ctx.cmd, reply);
                             },
                             needsSession, !IsReadOnly(cmd)};
}

void GameService::BindCommands() {
// Each entry of the list becomes one Bind call, so a command's code, handler and message types are
// named in one place. Login is the one command that runs without a session, since it is what
// creates one.
#define PAIRTABLE_SERVER_COMMAND(code, name, Req, Resp) Bind(PBNS::code, &GameService::name, PBNS::code != PBNS::USER_LOGIN);
#include "server/Commands.inc"
#undef PAIRTABLE_SERVER_COMMAND
}

std::string GameService::Handle(std::string_view package, std::string_view sessionId) {
    // Without a readable head there is no command to answer to, so the refusal carries 0.
    auto head = ReadHead(package);
    if (!head) return Refusal(0, kBadRequest);
    auto it = commands_.find(head->cmd);
    if (it == commands_.end()) return Refusal(head->cmd, "未知命令");
    const Binding& binding = it->second;

    // One player's requests run one after another; other players' beside them.
    PlayerTurn turn(*this, sessionId);
    std::unique_ptr<Database> db = AcquireConnection();
    if (!db) return Refusal(head->cmd, kBusy);
    std::string reply = Run(*db, binding, *head, package, sessionId);
    ReleaseConnection(std::move(db));
    return reply;
}

// Joins the queue of one session id. A request without a session, such as a first login, has
// nothing to queue behind and leaves entry_ null.
GameService::PlayerTurn::PlayerTurn(GameService& service, std::string_view sessionId) : service_(service) {
    if (sessionId.empty()) return;
    {
        std::lock_guard lock(service_.turnsMutex_);
        Turns& turns = service_.turns_;
        auto it = turns.find(sessionId);
        if (it == turns.end()) {
            if (service_.spareTurns_.empty()) {
                it = turns.emplace(std::string(sessionId), std::make_unique<Turn>()).first;
            } else {
                // Reuses a parked map node together with its Turn; only the key is replaced, which
                // saves allocating both anew.
                Turns::node_type node = std::move(service_.spareTurns_.back());
                service_.spareTurns_.pop_back();
                node.key() = sessionId;
                it = turns.insert(std::move(node)).position;
            }
        }
        // Counted while turnsMutex_ is held and before waiting, so the entry cannot be removed
        // between being found here and being locked below.
        ++it->second->users;
        // A pointer to the element stays valid while other sessions are added to or removed from
        // the map.
        entry_ = &*it;
    }
    // Waits outside turnsMutex_; otherwise one player's long request would stop the turns of all
    // the others.
    entry_->second->mutex.lock();
}

GameService::PlayerTurn::~PlayerTurn() {
    if (!entry_) return;
    // Unlocked before the count drops: as long as this request is still counted, nobody else can
    // remove the entry and the mutex in it.
    entry_->second->mutex.unlock();
    std::lock_guard lock(service_.turnsMutex_);
    if (--entry_->second->users > 0) return;
    constexpr size_t kSpareTurns = 64;
    // The last user takes the entry out, so the map holds just the sessions with requests under
    // way. Up to 64 nodes are parked for reuse and the rest are freed.
    Turns::node_type node = service_.turns_.extract(service_.turns_.find(entry_->first));
    if (service_.spareTurns_.size() < kSpareTurns) service_.spareTurns_.push_back(std::move(node));
}

std::string GameService::Run(Database& db, const Binding& binding, const PackageHead& head, std::string_view package,
                             std::string_view sessionId) {
    // Declared before ctx, so it outlives the transaction that ctx holds.
    Store store(db, !binding.write);
    Context ctx;
    ctx.cmd = head.cmd;
    // Read once, so that everything in this request sees the same time and the same day, even
    // across a day boundary.
    ctx.nowMs = clock_.NowMs();
    ctx.today = ServerClock::DayIndex(ctx.nowMs);
    ctx.store = &store;
    ctx.db = &db;
    ctx.write = binding.write;
    ctx.needsSession = binding.needsSession;
    ctx.sessionId = sessionId;
    std::string reply = binding.handler(*this, ctx, Body(package));
    if (!ctx.tx) return reply;  // refused before the transaction
    // Duel outcomes are written in the same transaction as the request's own changes, so both are
    // stored or neither is. They may belong to players other than the one asking.
    for (const auto& s : ctx.settlements) Settle(store, s, ctx.nowMs);
    // A refusal text alone undoes nothing: unless ctx.rollback is set, the commit below still
    // runs. A handler that refuses after writing has to set it if its writes are not to stay.
    if (ctx.rollback) return reply;  // only handlers that never touch the duel hub refuse so
    if (!ctx.tx->Commit()) {
        // Nothing of this request reached the file: answer so, and keep the duel outcomes for
        // the next request to book.
        if (!ctx.settlements.empty()) {
            std::lock_guard lock(pvpMutex_);
            unbooked_.insert(unbooked_.end(), ctx.settlements.begin(), ctx.settlements.end());
        }
        // Replaces the handler's reply, which may already report success.
        return Refusal(head.cmd, kBusy);
    }
    return reply;
}

// Returns an empty string once the transaction runs and, where the command needs it, ctx.uid is
// known. Otherwise it returns the framed refusal, which Bind passes on without calling the
// handler.
std::string GameService::Open(Context& ctx) {
    // In-process writers take turns here, so only an outside writer is ever waited for.
    if (ctx.write) ctx.writeLock = std::unique_lock(writeMutex_);
    ctx.tx.emplace(*ctx.db, ctx.write);
    if (!ctx.tx->Began()) return Refusal(ctx.cmd, kBusy);
    if (ctx.needsSession) {
        auto uid = ctx.sessionId.empty() ? std::nullopt : ctx.store->SessionUid(ctx.sessionId);
        // A failed read also yields no uid. It is told apart from an unknown session so that a
        // database error does not send a logged-in player back to the login.
        if (!uid) return ctx.db->Failed() ? Refusal(ctx.cmd, kBusy) : Refusal(ctx.cmd, kRelogin);
        ctx.uid = *uid;
    }
    return {};
}

// Runs work that does not come from a client package in a write transaction of its own. Returns
// true only if the commit succeeded; fn is not called at all when there is no connection or the
// transaction did not begin. A writing handler already holds writeMutex_ and works through
// ctx.store instead.
bool GameService::WithStore(const std::function<void(Store&)>& fn) {
    std::unique_ptr<Database> db = AcquireConnection();
    if (!db) return false;
    bool ok = false;
    {
        std::lock_guard lock(writeMutex_);
        Store store(*db);
        Database::Transaction tx(*db);
        if (tx.Began()) {
            fn(store);
            ok = tx.Commit();
        }
    }
    ReleaseConnection(std::move(db));
    return ok;
}

bool GameService::AddDelivery(int64_t uid, const std::string& id, const std::string& goodsJson) {
    // Parsed before WithStore, so the write lock is not held while the JSON is read.
    int gifts = GiftCount(goodsJson);
    return WithStore([&](Store& s) { s.AddDelivery(uid, id, goodsJson, gifts); });
}

template <class F>
auto GameService::WithPvp(Context& ctx, F&& fn) {
    std::lock_guard lock(pvpMutex_);
    // The hub is used by one request at a time. The value of fn is stored and returned, so fn has
    // to return something, even where the caller ignores it.
    auto result = fn(*pvp_);
    // Takes over all waiting outcomes, including those left by a commit that failed earlier. From
    // here on this request is responsible for them, and Run puts them back if it cannot commit.
    ctx.settlements.insert(ctx.settlements.end(), unbooked_.begin(), unbooked_.end());
    unbooked_.clear();
    return result;
}

// ---- common ----

std::string GameService::ServerTime(Context& ctx, const PBNS::C2SGetServerTime&, PBNS::S2CGetServerTime& reply) {
    reply.set_timevalue(ctx.nowMs);
    reply.set_timestr(FormatUtc8(ctx.nowMs));
    reply.set_timezone("UTC+8");
    return {};
}

std::string GameService::Gm(Context& ctx, const PBNS::C2SGm& req, PBNS::S2CGm& reply) {
    if (!options_.dev) return "GM未开启";
    // Only testers: the user-name login's accounts and the open ids of the tester list.
    auto key = ctx.store->LoginKey(ctx.Player().uid);
    // Keys start with the login kind: "0:" for a user name, "1:" for an open id. For the latter,
    // the text after the two-character prefix is looked up in the tester list.
    bool tester = key && (key->rfind("0:", 0) == 0 ||
                          (key->rfind("1:", 0) == 0 && std::find(options_.gmTesters.begin(), options_.gmTesters.end(),
                                                                 key->substr(2)) != options_.gmTesters.end()));
    if (!tester) {
        engine::Log::Warning("[server] GM " + req.gmcode() + " refused: uid " + std::to_string(ctx.Player().uid) +
                             " is not a tester account");
        return "GM仅限测试账号";
    }
    if (req.gmcode() == "setDate") {
        // The server has one clock: this moves the date of every player of this server.
        engine::Log::Warning("[server] GM setDate by uid " + std::to_string(ctx.Player().uid) +
                             " moves the clock for every player of this server");
        if (req.gmparameter().empty()) {
            clock_.SetOffsetMs(0);
        } else {
            auto target = ParseGmDate(req.gmparameter());
            if (!target) return "时间格式错误";
            // ctx.nowMs already contains the present offset, so the difference is added to that
            // offset. With real time 1000 and offset 500, now is 1500; for target 5000 the new
            // offset is 500 + 3500 = 4000, and 1000 + 4000 is the target.
            clock_.SetOffsetMs(clock_.OffsetMs() + (*target - ctx.nowMs));
        }
        // Reads the clock again, since ctx.nowMs still holds the time from before the change.
        reply.set_rsinfo("服务器时间: " + FormatUtc8(clock_.NowMs()));
        return {};
    }
    if (req.gmcode() == "changeAbilitySpeed") {
        auto speed = ParseSpeed(req.gmparameter());
        if (!speed) return "速度格式错误";
        PlayerRow& p = ctx.Player();
        p.pvpSpeed = *speed;
        ctx.store->SavePlayer(p);
        reply.set_rsinfo("消除速度: " + req.gmparameter());
        return {};
    }
    return "未知GM命令";
}

// ---- login and player ----

std::string GameService::UserLogin(Context& ctx, const PBNS::C2SUserLogin& req, PBNS::S2CUserLogin& reply) {
    reply.set_logintype(req.logintype());
    std::string key, legacyKey, token;
    // Types 1-3 name the player by the publisher's open id and prove it with the publisher's
    // signed token; type 0 (a bare user name) is for development servers only.
    // Token times are the publisher's wall clock: the GM's date offset does not move them.
    const TokenWindow window{ctx.nowMs - clock_.OffsetMs(), options_.tokenLifetimeMs, kTokenClockSkewMs};
    auto verified = [&](const std::string& openId, const std::string& token) {
        if (VerifyLoginToken(options_.tokenSecret, token, openId, window)) return true;
        engine::Log::Warning("[server] login refused: type " + std::to_string(req.logintype()) + ", open id " +
                             (IsOpenId(openId) ? openId : std::string("(malformed)")) + ", token not valid");
        return false;
    };
    switch (req.logintype()) {
        case 0:
            if (!options_.dev) return kLoginRefused;
            // A name that is empty or too long leaves key empty, which is answered below with an
            // empty session id and not with a refusal text.
            if (!req.username().empty() && req.username().size() <= kMaxLoginIdBytes) key = "0:" + req.username();
            break;
        case 1:
            if (!verified(req.platformuserid(), req.sdkloginkey())) return kLoginRefused;
            token = req.sdkloginkey();
            // The account is what the token signs: the open id. The game and platform ids
            // travel unsigned, so they name no account.
            key = "1:" + req.platformuserid();
            legacyKey = "1:" + std::to_string(req.sdkgameid()) + ":" + std::to_string(req.sdkplatfromid()) + ":" +
                        req.platformuserid();
            break;
        case 2:
        case 3: {
            // The mini-game fields come first and the general ones stand in for those left empty;
            // id and token fall back independently of each other.
            const std::string& openId = req.minigame_openid().empty() ? req.platformuserid() : req.minigame_openid();
            token = req.minigame_token().empty() ? req.sdkloginkey() : req.minigame_token();
            if (!verified(openId, token)) return kLoginRefused;
            // Open id "abc" with type 2 gives the key "1:abc" and the older form "2:abc".
            key = "1:" + openId;  // one signed open id, one account, whatever the login type
            legacyKey = std::to_string(req.logintype()) + ":" + openId;
            break;
        }
        default:
            break;
    }
    if (key.empty()) return {};  // an empty session id is the login's own refusal
    // An account made under a key of an older server moves to the one key once: the login's
    // own older form first, then any other the token service accepts, in key order.
    if (!legacyKey.empty() && !ctx.store->FindAccount(key))
        if (auto older = OlderAccountKey(*ctx.store, std::string_view(key).substr(2), legacyKey))
            ctx.store->RenameAccount(*older, key);
    // Asked after the rename, so an account that was just moved to its new key is found here and
    // does not pass through the admission of new accounts.
    if (!ctx.store->FindAccount(key))
        if (std::string refused = AdmitNew(*ctx.store, NewKind::Account); !refused.empty()) return refused;
    auto uid = ctx.store->FindOrCreateAccount(key, req.logintype(), ctx.nowMs);
    if (!uid) return "账号创建失败";
    // 48 hex characters. A type 0 login has no token and keeps this random id, so it gets a new
    // session each time.
    std::string session = RandomHex(24);
    if (!token.empty()) {
        // A token logs in to one session: used again (a retry, or a replay), it answers the
        // session it opened, so a replay never ends the player's session; a token older
        // than the one of the account's newest login is refused.
        // The newest issue time is kept in the store, so a restart does not let an old
        // token in again.
        const int64_t issued = TokenIssuedAtMs(token).value_or(0);
        // Equal times pass, which is what lets the same token be used again for a retry.
        if (issued < ctx.store->NewestTokenMs(*uid)) {
            engine::Log::Warning("[server] login refused: an older token than the account's newest login");
            return kLoginRefused;
        }
        ctx.store->SetNewestTokenMs(*uid, issued);
        // Derived from the token and the server's secret, so the same token leads to the same
        // session id without the pair being stored. It is cut to the 48 characters of a random id.
        session = engine::Digest::HmacSha256Hex(engine::AsBytes(options_.tokenSecret), engine::AsBytes("session:" + token))
                      .substr(0, session.size());
    }
    ctx.store->SetSession(*uid, session);
    reply.set_sessionid(session);
    return {};
}

std::string GameService::PlayerLogin(Context& ctx, const PBNS::C2SPlayerLogin&, PBNS::S2CPlayerLogin& reply) {
    FillBase(*ctx.store, ctx.Player(), ctx.today, reply.mutable_playerinfobase());
    reply.set_istopicopen(true);
    reply.set_gamemainicontype(0);
    return {};
}

std::string GameService::PlayerInfo(Context& ctx, const PBNS::C2SPlayerInfo&, PBNS::S2CPlayerInfo& reply) {
    FillInfo(*ctx.store, ctx.Player(), ctx.today, reply.mutable_playerinfo());
    return {};
}

// Checks the one field named by edittype, changes it in the request's player row and saves the row
// once at the end. Refusals return before the save, and the reply carries the full player data
// after the change.
std::string GameService::PlayerEdit(Context& ctx, const PBNS::C2SPlayerEdit& req, PBNS::S2CPlayerEdit& reply) {
    PlayerRow& p = ctx.Player();
    const std::string& text = req.valuestring();
    switch (req.edittype()) {
        case 1:
            if (text.empty() || text.size() > kMaxNameBytes || HasControlCharacter(text)) return "昵称无效";
            p.name = text;
            break;
        case 2:
        case 8:
            if (!IsIconAddress(text)) return "头像无效";
            p.iconUrl = text;
            break;
        case 3: {
            const SkinRow* skin = options_.tables.Skin(req.valueint());
            if (!skin) return "皮肤无效";
            // Only a skin the player owns, or one owned from the start.
            if (skin->getSkin != 0 && req.valueint() != kFirstSkin && !ctx.store->HasSkin(ctx.uid, req.valueint())) {
                engine::Log::Warning("[server] wearing skin " + std::to_string(req.valueint()) + " refused: uid " +
                                     std::to_string(ctx.uid) + " does not own it");
                return "未拥有该皮肤";
            }
            p.skinId = req.valueint();
            break;
        }
        case 4:
            if (!options_.tables.IsChoosableRegion(req.valueint())) return "地区无效";
            if (p.nextProvinceId >= 0) return "今日已修改地区";
            // The wish is noted beside the present region, which stays as it is here; with
            // nextProvinceId set, further changes are refused.
            p.nextProvinceId = req.valueint();
            p.provinceChangeDay = ctx.today;
            break;
        case 7:
        case 9:
            if (std::string refused = ApplyAmountEdit(ctx, p, req.edittype() == 7, text); !refused.empty())
                return refused;
            break;
        default:
            return "未知修改类型";
    }
    ctx.store->SavePlayer(p);
    FillInfo(*ctx.store, p, ctx.today, reply.mutable_playerinfo());
    return {};
}

std::string GameService::PlayerDataSave(Context& ctx, const PBNS::C2SPlayerDataSave& req,
                                        PBNS::S2CPlayerDataSave& reply) {
    auto valid = [](const std::string& k, const std::string& v) {
        return !k.empty() && k.size() <= kMaxKeyBytes && v.size() <= kMaxValueBytes;
    };
    // The single pair and the map may come together and count toward one limit.
    if (req.keyvaluemap_size() + (req.datakey().empty() ? 0 : 1) > kMaxStoreKeys) return kBadRequest;
    if (!req.datakey().empty() && !valid(req.datakey(), req.datavalue())) return kBadRequest;
    for (const auto& e : req.keyvaluemap())
        if (!valid(e.key(), e.value())) return kBadRequest;
    ClaimRecords claims;
    // Looked at before the storage check, so a repeated claim in the single pair is reported as
    // such even when the database is full.
    if (!req.datakey().empty() && ClaimRepeated(ctx, req.datakey(), req.datavalue(), &claims)) return kAlreadyClaimed;
    if (DatabaseFull(*ctx.store, "stored value", OfLongStanding(ctx.Player(), ctx.nowMs))) return kStorageFull;
    // All claims are checked before the first value is written, so a repeat anywhere in the map
    // refuses the whole request with nothing set.
    for (const auto& e : req.keyvaluemap())
        if (ClaimRepeated(ctx, e.key(), e.value(), &claims)) return kAlreadyClaimed;
    if (!req.datakey().empty()) ctx.store->KvSet(ctx.uid, req.datakey(), req.datavalue());
    // A key given both singly and in the map is set twice, the map's value last.
    for (const auto& e : req.keyvaluemap()) ctx.store->KvSet(ctx.uid, e.key(), e.value());
    if (std::string refused = ChargeStoreQuota(ctx, req); !refused.empty()) return refused;
    // Claims are recorded last, after the quota has accepted the request; a refused save leaves
    // none behind.
    RecordClaims(ctx, claims);
    reply.set_datakey(req.datakey());
    return {};
}

std::string GameService::PlayerDataGet(Context& ctx, const PBNS::C2SPlayerDataGet& req,
                                       PBNS::S2CPlayerDataGet& reply) {
    // No more keys than the store may hold: a longer list is refused whole.
    if (req.datakeys_size() + (req.datakey().empty() ? 0 : 1) > kMaxStoreKeys) return kBadRequest;
    if (!req.datakey().empty()) {
        reply.set_datakey(req.datakey());
        reply.set_datavalue(ctx.store->KvGet(ctx.uid, req.datakey()));
    }
    // Each key answered once, at its first place in the list.
    std::vector<std::string_view> seen;
    seen.reserve(static_cast<size_t>(req.datakeys_size()));
    for (const auto& key : req.datakeys()) {
        // A linear search is enough because the list was bounded above. The views point into req,
        // which outlives them.
        if (std::find(seen.begin(), seen.end(), std::string_view(key)) != seen.end()) continue;
        seen.push_back(key);
        auto* e = reply.add_keyvaluemap();
        e->set_key(key);
        e->set_value(ctx.store->KvGet(ctx.uid, key));
    }
    return {};
}

std::string GameService::PlayerCdkUse(Context& ctx, const PBNS::C2SPlayerCdkUse& req, PBNS::S2CPlayerCdkUse& reply) {
    if (req.cdkcode().empty() || req.cdkcode().size() > kMaxKeyBytes) return "兑换码无效";
    auto award = ctx.store->CdkAward(req.cdkcode());
    if (!award) return "兑换码无效";
    // Checked before the code is marked used, so a wrongly configured award does not cost the
    // player the code.
    if (!AwardItemsKnown(*award, options_.tables)) {
        engine::Log::Error("[server] gift code award names an item the item table lacks: " + *award);
        return "兑换码无效";
    }
    // Marks the code for this player and tells in the same step whether it was used before; grants
    // are booked only after it succeeds.
    if (!ctx.store->MarkCdkUsed(ctx.uid, req.cdkcode(), ctx.nowMs)) return "兑换码已使用";
    BookAwardGrants(ctx, AwardItems(*award));
    reply.set_cdkaward(*award);
    return {};
}

// ---- matches ----

std::string GameService::GameStart(Context& ctx, const PBNS::C2SGameStart& req, PBNS::S2CGameStart& reply) {
    if (!IsPlayType(req.type())) return "玩法无效";
    if (std::string refused = AdmitMatchStart(ctx); !refused.empty()) return refused;
    std::string battleId = RandomHex(16);
    ctx.store->CreateBattle(battleId, ctx.uid, req.type(), ctx.nowMs);
    // The play is counted at the start and the pass in GamePass, so a match left unfinished still
    // counts as played. A match running across the day boundary has its play on one day and its
    // pass on the next.
    ctx.store->AddDay(ctx.uid, ctx.today, req.type(), 1, 0);
    reply.set_battleid(battleId);
    return {};
}

std::string GameService::GamePass(Context& ctx, const PBNS::C2SGamePass& req, PBNS::S2CGamePass& reply) {
    auto battle = ctx.store->Battle(req.battleid());
    // One answer for an unknown match, another player's match and one already finished, so the
    // client cannot tell them apart.
    if (!battle || battle->uid != ctx.uid || battle->finished) return "对局无效";
    if (req.score() < 0 || req.usetimems() < 0 || !ScoreBelievable(ctx, *battle, req.score())) return kBadRequest;
    // Closed before anything is credited; a second report of the same match then fails the
    // finished check above.
    ctx.store->FinishBattle(req.battleid(), req.iswin());
    if (req.iswin()) {
        ctx.store->AddDay(ctx.uid, ctx.today, battle->playType, 0, 1);
        ctx.store->AddTotalPass(ctx.uid, battle->playType);
    }
    PlayerRow& p = ctx.Player();
    if (req.iswin() && battle->playType == kPlayTopic) ctx.store->AddTopicDish(ctx.uid, ctx.today, p.skinId);
    // A record does not need a win. With a best of 100, a score of 120 sets the record and raises
    // the count by one; another 120 changes neither.
    if (battle->playType == kPlayUnlimitedTime && req.score() > p.utMaxScore) {
        p.utMaxScore = req.score();
        p.utInRankCount += 1;
    }
    CreditMatch(p, *battle, req.score(), ctx.nowMs);
    ctx.store->SavePlayer(p);
    // Filled after the writes, so the counts sent back include this match.
    FillBase(*ctx.store, p, ctx.today, reply.mutable_playerinfobase());
    return {};
}

// ---- skins ----

std::string GameService::SkinNew(Context& ctx, const PBNS::C2SSkinNew& req, PBNS::S2CSkinNew&) {
    return BookSkin(ctx, req.skininfo().id(), req.skininfo().getway());
}

std::string GameService::SkinList(Context& ctx, const PBNS::C2SSkinList&, PBNS::S2CSkinList& reply) {
    for (int id : ctx.store->Skins(ctx.uid)) reply.add_skininfos()->set_id(id);
    return {};
}

// ---- rankings ----

namespace {

// Every region, most of today's main-level passes first (ties by region id).
std::vector<std::pair<int, int>> RegionOrder(Store& store, int64_t today, int regionCount, int perPlayerCap) {
    std::map<int, int> passes = store.RegionPasses(today, perPlayerCap, kYoungPlayMs);
    std::vector<std::pair<int, int>> order;
    // Starts from the region ids and not from the pass counts, so regions without a pass today
    // still get a place, with 0.
    for (int id = 0; id < regionCount; ++id) order.emplace_back(id, passes.count(id) ? passes[id] : 0);
    // The stable sort keeps equal regions in id order: passes 3, 7, 3 for regions 0, 1, 2 give the
    // order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.second > b.second; });
    return order;
}

void FillRanked(const RankedPlayer& r, int index, PBNS::GeneraldutyRankInfo* out) {
    out->set_rankindex(index);
    out->set_score(r.score);
    FillShow(r, out->mutable_playerinfo());
}

}  // namespace

std::string GameService::RankList(Context& ctx, const PBNS::C2SRankList&, PBNS::S2CRankList& reply) {
    auto order = RegionOrder(*ctx.store, ctx.today, std::min(options_.tables.regionCount, kRankPlaces),
                             options_.regionPassesPerDay);
    for (size_t i = 0; i < order.size(); ++i) {
        auto* e = reply.add_rankinfobases();
        // Places are counted from 1 on the wire and from 0 in the vector.
        e->set_rankindex(static_cast<int>(i) + 1);
        e->set_provinceorteamid(order[i].first);
        e->set_passcount(order[i].second);
    }
    return {};
}

std::string GameService::RankInfo(Context& ctx, const PBNS::C2SRankInfo& req, PBNS::S2CRankInfo& reply) {
    auto order = RegionOrder(*ctx.store, ctx.today, std::min(options_.tables.regionCount, kRankPlaces),
                             options_.regionPassesPerDay);
    int places = static_cast<int>(order.size());
    // Must come before the clamps: std::clamp with a lower bound above the upper one is undefined.
    if (places == 0) return {};
    // With 35 places, -5 to 99 becomes 1 to 35, and 50 to 60 becomes the last place alone. A start
    // behind the end gives an empty list.
    int from = std::clamp(req.rankindexstart(), 1, places);
    int to = std::clamp(req.rankindexend(), 1, places);
    for (int place = from; place <= to; ++place) {
        auto* info = reply.add_rankinfos();
        auto* base = info->mutable_rankinfobase();
        base->set_rankindex(place);
        base->set_provinceorteamid(order[place - 1].first);
        base->set_passcount(order[place - 1].second);
        // One store query for each place in the range, so the cost grows with the places asked
        // for.
        for (auto [skin, count] : ctx.store->RegionSkins(ctx.today, order[place - 1].first)) {
            auto* s = info->add_skininfos();
            s->set_id(skin);
            s->set_count(count);
        }
    }
    return {};
}

std::string GameService::GeneraldutyRank(Context& ctx, const PBNS::C2SGeneraldutyRankInfo& req,
                                         PBNS::S2CGeneraldutyRankInfo& reply) {
    if (req.ranktype() != PBNS::UNLIMITED_TIME) return "排行榜类型无效";
    int from = std::clamp(req.rankindexstart(), 1, kGeneraldutyPlaces);
    int to = std::clamp(req.rankindexend(), 1, kGeneraldutyPlaces);
    // Fetches from the top down to place "to", since the places are positions in this list. If 3
    // to 10 is asked and five players are ranked, places 3 to 5 are sent.
    auto ranking = ctx.store->UnlimitedTimeRanking(to);
    for (int place = from; place <= to && place <= static_cast<int>(ranking.size()); ++place)
        FillRanked(ranking[place - 1], place, reply.add_rankinfos());
    const PlayerRow& me = ctx.Player();
    // The asking player's own entry is sent whether or not it lies in the requested range.
    FillRanked(Card(me, me.utMaxScore), ctx.store->UnlimitedTimeRankOf(me.uid), reply.mutable_myrankinfo());
    return {};
}

// ---- topics ----

std::string GameService::TopicMain(Context& ctx, const PBNS::C2STopicMain&, PBNS::S2CTopicMain& reply) {
    reply.set_todayexcelid(options_.tables.TopicIdAt(ctx.nowMs));
    reply.set_myteam(static_cast<PBNS::TopicTeam>(ctx.store->TopicTeam(ctx.uid, ctx.today)));
    return {};
}

std::string GameService::TopicJoin(Context& ctx, const PBNS::C2STopicJoin& req, PBNS::S2CTopicJoin& reply) {
    if (req.myteam() != PBNS::TEAM_A && req.myteam() != PBNS::TEAM_B) return "阵营无效";
    ctx.store->JoinTopic(ctx.uid, ctx.today, req.myteam());  // a second join today keeps the first camp
    // Read back from the store and not echoed from the request, so a second join shows the camp
    // that really counts.
    reply.set_myteam(static_cast<PBNS::TopicTeam>(ctx.store->TopicTeam(ctx.uid, ctx.today)));
    return {};
}

std::string GameService::TopicCampMain(Context& ctx, const PBNS::C2STopicCampMain& req,
                                       PBNS::S2CTopicCampMain& reply) {
    int from = std::clamp(req.showplayerindexstart(), 1, kCampTopPlayers);
    // The lower bound is 0, unlike the start's: an end left at 0 asks for the range 1 to 0, which
    // names no players, while the camp totals are still sent.
    int to = std::clamp(req.rankplayerindexend(), 0, kCampTopPlayers);
    for (PBNS::TopicTeam team : {PBNS::TEAM_A, PBNS::TEAM_B}) {
        CampStats stats = ctx.store->Camp(ctx.today, team, from, to);
        auto* camp = reply.add_campinfo();
        camp->set_team(team);
        camp->set_playercount(stats.playerCount);
        camp->set_playcount(stats.plays);
        camp->set_passcount(stats.passes);
        for (const auto& r : stats.top) FillShow(r, camp->add_toprankplayerinfos());
        for (auto [skin, count] : stats.skins) {
            auto* s = camp->add_skininfos();
            s->set_id(skin);
            s->set_count(count);
        }
    }
    return {};
}

// ---- duels ----

std::string GameService::PvpApply(Context& ctx, const PBNS::C2SApply& req, PBNS::S2CApply& reply) {
    if (std::string refused = AdmitDuelApply(ctx); !refused.empty()) return refused;
    PvpProfile me = ProfileOf(ctx.Player());
    reply.set_rs(WithPvp(ctx, [&](PvpHub& hub) { return hub.Apply(me, req.showdata(), ctx.nowMs, reply.mutable_mydata()); }));
    // The message came into being when its pointer was passed to the hub; it is removed so that a
    // refused application carries no duel data.
    if (reply.rs() != 0) reply.clear_mydata();
    return {};
}

std::string GameService::PvpApplyCancel(Context& ctx, const PBNS::C2SApplyCancel&, PBNS::S2CApplyCancel& reply) {
    reply.set_rs(WithPvp(ctx, [&](PvpHub& hub) { return hub.ApplyCancel(ctx.uid); }));
    return {};
}

std::string GameService::PvpUpdate(Context& ctx, const PBNS::C2SUpdateAndAction& req,
                                   PBNS::S2CUpdateAndAction& reply) {
    WithPvp(ctx, [&](PvpHub& hub) {
        if (req.uptype() == 1)
            hub.Report(ctx.uid, req, ctx.nowMs, &reply);
        else
            hub.Poll(ctx.uid, ctx.nowMs, &reply);
        // A value for WithPvp to hand back; the reply was filled through the pointer.
        return 0;
    });
    return {};
}

std::string GameService::PvpFightExit(Context& ctx, const PBNS::C2SFightExit& req, PBNS::S2CFightExit& reply) {
    reply.set_rs(0);
    // Leaving can end a duel, and an outcome queued by that call is collected by WithPvp and
    // booked in this same request.
    reply.set_fightwithrobotpvpscoreend(WithPvp(ctx, [&](PvpHub& hub) { return hub.Exit(ctx.uid, req, ctx.nowMs); }));
    return {};
}

std::string GameService::TeamCreateOrJoin(Context& ctx, const PBNS::C2STeamCreateOrJoin& req,
                                          PBNS::S2CTeamCreateOrJoin& reply) {
    PvpProfile me = ProfileOf(ctx.Player());
    bool limited = false;
    int rs = WithPvp(ctx, [&](PvpHub& hub) {
        // Owner 0 asks for a room of one's own and is not counted; only joining somebody's room
        // uses up a room action. The flag tells this refusal apart from a negative answer of the
        // hub.
        if (req.roomowneruid() != 0 && !hub.TakeRoomAction(ctx.uid, clock_.RateNowMs())) {
            limited = true;
            return -1;
        }
        return hub.CreateOrJoin(me, req.roomowneruid(), req.showdata(), ctx.nowMs, reply.mutable_mydata());
    });
    if (limited) return RoomActionsRefused(ctx.uid);
    if (rs < 0) return "房间不存在或已满";
    reply.set_rs(rs);
    if (rs != 0) reply.clear_mydata();
    return {};
}

std::string GameService::TeamSearch(Context& ctx, const PBNS::C2STeamSearch& req, PBNS::S2CTeamSearch& reply) {
    // Only reads the hub (no clock step), so no duel outcome comes out to be booked.
    std::lock_guard lock(pvpMutex_);
    if (!pvp_->TakeRoomAction(ctx.uid, clock_.RateNowMs())) return RoomActionsRefused(ctx.uid);
    pvp_->Search(req.roomowneruid(), &reply);
    return {};
}

std::string GameService::TeamCancel(Context& ctx, const PBNS::C2STeamCancel&, PBNS::S2CTeamCancel& reply) {
    reply.set_rs(WithPvp(ctx, [&](PvpHub& hub) { return hub.TeamCancel(ctx.uid, ctx.nowMs); }));
    return {};
}

std::string GameService::TeamStartFight(Context& ctx, const PBNS::C2STeamStartFight&,
                                        PBNS::S2CTeamStartFight& reply) {
    reply.set_rs(WithPvp(ctx, [&](PvpHub& hub) { return hub.StartFight(ctx.uid, ctx.nowMs); }));
    return {};
}

std::string GameService::TeamReadyJoin(Context& ctx, const PBNS::C2STeamReadyJoin& req,
                                       PBNS::S2CTeamReadyJoin& reply) {
    bool limited = false;
    reply.set_rs(WithPvp(ctx, [&](PvpHub& hub) {
        if (!hub.TakeRoomAction(ctx.uid, clock_.RateNowMs())) {
            limited = true;
            // Does not reach the client: the refusal text returned below is sent in place of the
            // reply.
            return 1;
        }
        return hub.ReadyJoin(ctx.uid, req.roomowneruid(), ctx.nowMs);
    }));
    if (limited) return RoomActionsRefused(ctx.uid);
    return {};
}

// ---- goods delivery ----

std::string GameService::GoodsList(Context& ctx, const PBNS::C2SNewDevliverGoodsList&,
                                   PBNS::S2CNewDevliverGoodsList& reply) {
    for (const auto& d : ctx.store->OpenDeliveries(ctx.uid)) {
        auto* g = reply.add_goods();
        g->set_id(d.id);
        // The status is the number of gifts already taken, the same value GoodsReceive uses to
        // pick the next one.
        g->set_status(d.received);
        g->set_goodsjson(d.goodsJson);
    }
    return {};
}

std::string GameService::GoodsReceive(Context& ctx, const PBNS::C2SReceiveGoods& req, PBNS::S2CReceiveGoods& reply) {
    reply.set_id(req.id());
    // Each receive takes the delivery's next gift.
    std::vector<std::pair<int, int64_t>> gift;
    for (const auto& d : ctx.store->OpenDeliveries(ctx.uid)) {
        if (d.id != req.id()) continue;
        auto items = DeliveryItems(d.goodsJson);
        // The number taken so far is the index of the next gift: after one receive, received is 1
        // and items[1] is due.
        if (d.received >= 0 && static_cast<size_t>(d.received) < items.size()) gift.push_back(items[d.received]);
    }
    // Called after the gift was picked, because the receive moves the delivery on and the old
    // position would be lost. The grant is booked only if the store accepted the receive;
    // otherwise rs is 1.
    const bool received = ctx.store->ReceiveGift(ctx.uid, req.id());
    if (received) BookAwardGrants(ctx, gift);
    reply.set_rs(received ? 0 : 1);
    return {};
}

}  // namespace gameserver
