/*
 * Signs and verifies login tokens, finds the secret they are signed with, and answers installs'
 * requests for tokens. Signing and verification build the signed text through one helper, so both
 * sides hash the same bytes. A token request passes two stages: a check of its form, signature and
 * time that touches no store, then the binding of the open id to the key, which reads and writes
 * the store and ends in a fresh token. AnswerTokenRequest runs both on a store the caller holds;
 * AddTokenService enters the store only for the second.
 */
#include "server/LoginToken.h"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include <openssl/rand.h>
#include <sys/stat.h>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/codec/Signature.h"
#include "server/GameService.h"
#include "server/Store.h"
#include "engine/codec/Digest.h"
#include "server/HttpServer.h"

namespace gameserver {
namespace {

constexpr size_t kMaxSettingsBytes = 64 * 1024;

// Takes the issue time as text, so a verifier hashes the digits exactly as the token carries them
// and never a reformatted number.
std::string Signed(std::string_view openId, std::string_view issuedAt) {
    std::string text = "v1.";
    text.append(openId);
    text.push_back('.');
    text.append(issuedAt);
    return text;
}

}  // namespace

// The alphabet leaves out the separators used around an open id: '.' in tokens, ':' in account
// keys and the newline in TokenRequestText. Widening it to one of these would make those texts
// ambiguous.
bool IsOpenId(std::string_view openId) {
    if (openId.empty() || openId.size() > kMaxOpenIdBytes) return false;
    for (char c : openId) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Works from the front of the token: version, open id, issue time, mac. The time window is looked
// at last, once the mac has matched.
bool VerifyLoginToken(std::string_view secret, std::string_view token, std::string_view openId,
                      const TokenWindow& window) {
    if (secret.empty() || token.size() > kMaxTokenBytes || !IsOpenId(openId)) return false;
    std::string_view prefix = "v1.";
    if (!token.starts_with(prefix)) return false;
    std::string_view rest = token.substr(prefix.size());
    // The '.' right after the open id matters: without it a token for "abc" would pass the prefix
    // test for "ab". The size test comes first so that the index stays inside the text.
    if (!rest.starts_with(openId) || rest.size() <= openId.size() || rest[openId.size()] != '.') return false;
    rest.remove_prefix(openId.size() + 1);
    size_t dot = rest.find('.');
    // `dot` is also the number of digits in the issue time. The largest int64_t has 19 digits, so
    // anything longer cannot fit.
    if (dot == std::string_view::npos || dot == 0 || dot > 19) return false;
    std::string_view issuedAt = rest.substr(0, dot);
    for (char c : issuedAt)
        if (c < '0' || c > '9') return false;
    std::string_view mac = rest.substr(dot + 1);
    std::string expected = engine::Digest::HmacSha256Hex(engine::AsBytes(secret), engine::AsBytes(Signed(openId, issuedAt)));
    if (!engine::Digest::ConstantTimeEquals(mac, expected)) return false;
    int64_t issuedMs = 0;
    auto [p, ec] = std::from_chars(issuedAt.data(), issuedAt.data() + issuedAt.size(), issuedMs);
    // Nineteen digits can still overflow: 9999999999999999999 passes the length test, and
    // from_chars reports it out of range here.
    if (ec != std::errc() || p != issuedAt.data() + issuedAt.size()) return false;
    // Both ends of the window without overflow: issued - skew <= now <= issued + lifetime.
    if (issuedMs > window.nowMs && issuedMs - window.nowMs > window.skewMs) return false;
    // An issue time ahead of the clock has already passed the skew test. Otherwise the age
    // decides, the limit included: with a 24-hour lifetime an age of 86400000 ms passes and
    // 86400001 does not. The digits-only time is never negative, so the subtraction cannot
    // overflow.
    return issuedMs >= window.nowMs || window.nowMs - issuedMs <= window.lifetimeMs;
}

// Reads from the back, taking what stands between the last two dots, and checks neither the
// version nor the mac.
std::optional<int64_t> TokenIssuedAtMs(std::string_view token) {
    const size_t last = token.rfind('.');
    if (last == std::string_view::npos) return std::nullopt;
    const size_t before = token.rfind('.', last - 1);
    // With the only dot at index 0, `last - 1` wraps to the largest size_t and the search finds
    // that same dot again. The `last == 0` test catches this before the length below would wrap
    // too.
    if (before == std::string_view::npos || last == 0) return std::nullopt;
    std::string_view text = token.substr(before + 1, last - before - 1);
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// Does not check its input: an open id outside IsOpenId's alphabet or a negative time gives a
// token that VerifyLoginToken refuses.
std::string SignLoginToken(std::string_view secret, std::string_view openId, int64_t issuedAtMs) {
    std::string text = Signed(openId, std::to_string(issuedAtMs));
    return text + "." + engine::Digest::HmacSha256Hex(engine::AsBytes(secret), engine::AsBytes(text));
}

namespace {

constexpr size_t kMaxSecretFileBytes = 1024;
constexpr size_t kMinSecretBytes = 32;

// The server's own secret: read from `file`, or made there at first start.
std::optional<std::string> OwnSecret(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        unsigned char raw[32];
        // 32 random bytes become 64 hex characters, which lies within the size limits applied when
        // the file is read back below.
        if (RAND_bytes(raw, sizeof raw) != 1) return fail("no random source for a new secret");
        std::string why;
        bool existed = false;
        // Another process may make the file between the exists test and this call. `existed` then
        // lets the code go on and read that secret, so servers started together end up sharing
        // one.
        if (!engine::CreatePrivateFile(file, engine::Digest::ToHex({raw, sizeof raw}) + "\n", why, &existed) && !existed)
            return fail("cannot make " + file.string() + ": " + why);
        if (!existed) engine::Log::Info("[server] made a new publisher secret in " + file.string());
    }
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(file.string() + " is not a regular file");
    // Any group or other permission bit refuses the file, one just created included: 0600 and 0400
    // pass, 0640 does not.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return fail(file.string() + " may be read by other users (make it owner-only: chmod 600)");
    auto text = engine::ReadFileText(file, kMaxSecretFileBytes);
    if (!text) return fail("cannot read " + file.string());
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r' || text->back() == ' ')) text->pop_back();
    if (text->size() < kMinSecretBytes) return fail(file.string() + " holds no secret of at least 32 characters");
    return text;
}

}  // namespace

// Later sources override earlier ones: the file, then the environment, then the server's own
// secret if none has come so far. A missing file leaves the defaults, but one that is present and
// unreadable or malformed fails the load, even with the environment variable set.
std::optional<PublisherSettings> LoadPublisherSettings(const std::filesystem::path& file,
                                                       const std::filesystem::path& secretFile, std::string* error) {
    PublisherSettings settings;
    auto fail = [&](std::string why) -> std::optional<PublisherSettings> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        auto size = std::filesystem::file_size(file, ec);
        auto text = ec || size > kMaxSettingsBytes ? std::nullopt : engine::ReadFileText(file);
        if (!text) return fail("cannot read " + file.string());
        auto doc = nlohmann::json::parse(*text, nullptr, false);
        // Parsing without exceptions yields a discarded value on bad JSON, which is no object
        // either, so this one test covers both cases.
        if (!doc.is_object()) return fail(file.string() + " is not a JSON object");
        if (auto it = doc.find("token_secret"); it != doc.end() && it->is_string()) settings.secret = it->get<std::string>();
        if (auto it = doc.find("token_lifetime_hours"); it != doc.end()) {
            // Only JSON integers pass, so 24.0 and "24" are refused. The upper bound gives
            // 31536000000 ms, which needs the 64-bit product below.
            if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 24 * 365)
                return fail(file.string() + ": \"token_lifetime_hours\" must be a whole number of hours, 1 to 8760");
            settings.tokenLifetimeMs = it->get<int64_t>() * 3'600'000;
        }
    }
    if (const char* env = std::getenv("PAIRTABLE_PUBLISHER_SECRET"); env && *env) settings.secret = env;
    // With a configured secret the secret file is neither read nor made.
    if (settings.secret.empty()) {
        auto own = OwnSecret(secretFile, error);
        // OwnSecret has already filled `error`.
        if (!own) return std::nullopt;
        settings.secret = std::move(*own);
    }
    return settings;
}

std::filesystem::path DefaultPublisherSettingsFile() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the path is relative to the working directory.
    return (ec ? std::filesystem::path(".") : self.parent_path()) / "deploy" / "publisher.json";
}

std::filesystem::path SecretFileOf(const std::filesystem::path& dbFile) {
    std::filesystem::path file = dbFile;
    // Appends to the file name itself, adding no separator and keeping the extension:
    // "data/game.db" gives "data/game.db.secret".
    file += ".secret";
    return file;
}

// Client and server must build these bytes identically: four parts separated by newlines, with
// none at the end. The key goes in as the hex text it was sent as.
std::string TokenRequestText(std::string_view openId, std::string_view publicKeyHex, int64_t requestMs) {
    std::string text = "pairtable-token-request\n";
    text.append(openId).append("\n").append(publicKeyHex).append("\n").append(std::to_string(requestMs));
    return text;
}

std::string OpenIdOfKey(engine::ByteView publicKey) {
    // The result is 43 characters from IsOpenId's alphabet, so it can stand in a token unchanged.
    return "kt_" + engine::Digest::Sha256Hex(publicKey).substr(0, 40);
}

namespace {

// Whether `key` is one of the forms older servers gave `openId`: "2:<id>", "3:<id>" or
// "1:<game id>:<platform id>:<id>", each of the two ids a decimal number (an optional '-',
// then digits).
bool IsOlderFormOf(std::string_view key, std::string_view openId) {
    // The size test demands at least one character before the ':' and keeps the index from
    // wrapping. For "2:abc" and "abc", 5 is more than 4 and the character at index 1 is the ':'.
    if (key.size() <= openId.size() + 1 || !key.ends_with(openId) || key[key.size() - openId.size() - 1] != ':')
        return false;
    const std::string_view prefix = key.substr(0, key.size() - openId.size());  // ends with ':'
    if (prefix == "2:" || prefix == "3:") return true;
    if (!prefix.starts_with("1:")) return false;
    size_t i = 2;
    // Each pass reads one number and its ':'. For the prefix "1:1001:-7:" `i` goes from 2 to 7,
    // then to 10, the prefix's size. A bare "1:" has no digits and fails, so the current key form
    // does not count as an older one.
    for (int part = 0; part < 2; ++part) {
        if (i < prefix.size() && prefix[i] == '-') ++i;
        const size_t digits = i;
        while (i < prefix.size() && prefix[i] >= '0' && prefix[i] <= '9') ++i;
        if (i == digits || i >= prefix.size() || prefix[i] != ':') return false;
        ++i;
    }
    return i == prefix.size();
}

// A token request that parsed and whose signature its key makes.
struct CheckedTokenRequest {
    std::string openId;
    std::string publicKeyHex;  // lower-case hex
    int64_t requestMs = 0;
    bool keysOwnOpenId = false;
};

// The reason goes to the log only; the client gets the same 403 whichever check failed. Callers
// pass an open id that IsOpenId has accepted, so it cannot break the log line.
HttpTextReply Refused(const std::string& why, const std::string& openId) {
    engine::Log::Warning("[server] token request refused: " + why + ", open id " + openId);
    return {403, "application/json", R"({"error":"token request refused"})"};
}

// Everything that needs no store: the request's form, its signature and its time. None
// with the answer in `refusal` when the request fails there.
std::optional<CheckedTokenRequest> CheckTokenRequest(std::string_view secret, std::string_view body, int64_t nowMs,
                                                     HttpTextReply& refusal) {
    // A request is a few hundred bytes: a larger body is refused before it is parsed.
    if (body.size() > kMaxTokenRequestBytes) {
        refusal = {413, "application/json", R"({"error":"token request too large"})"};
        return std::nullopt;
    }
    auto doc = nlohmann::json::parse(body, nullptr, false);
    // A missing or non-string field, or a body that is no JSON object, reads as an empty string.
    // An empty open id then fails IsOpenId and ends in the 400 below.
    auto text = [&](const char* key) -> std::string {
        auto it = doc.is_object() ? doc.find(key) : doc.end();
        return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string openId = text("openId"), keyHex = text("publicKey"), signature = text("signature");
    auto ms = doc.is_object() ? doc.find("requestMs") : doc.end();
    auto key = engine::Digest::FromHex(keyHex);
    auto sig = engine::Digest::FromHex(signature);
    if (secret.empty() || !IsOpenId(openId) || !key || key->size() != engine::Signature::kPublicKeyBytes || !sig ||
        ms == doc.end() || !ms->is_number_integer()) {
        refusal = {400, "application/json", R"({"error":"bad token request"})"};
        return std::nullopt;
    }
    const int64_t requestMs = ms->get<int64_t>();
    // Verifies over `keyHex` as sent, not re-encoded, since an install that signed upper-case hex
    // would otherwise fail.
    if (!engine::Signature::Verify(*key, engine::AsBytes(TokenRequestText(openId, keyHex, requestMs)), *sig)) {
        refusal = Refused("the signature does not match its key", openId);
        return std::nullopt;
    }
    // `requestMs` may be any 64-bit value from the request, so the skew is applied to the server's
    // clock and not to it, which avoids overflow. Both limits are included: five minutes either
    // way still passes.
    if (requestMs > nowMs + kTokenClockSkewMs || requestMs < nowMs - kTokenClockSkewMs) {
        refusal = Refused("its time is off the server's clock", openId);
        return std::nullopt;
    }
    // The key is encoded anew so that its spelling in the request does not matter when it is
    // compared with the stored one.
    return CheckedTokenRequest{openId, engine::Digest::ToHex(*key), requestMs, openId == OpenIdOfKey(*key)};
}

// What needs the store (inside its write transaction): the binding of the open id to the key.
HttpTextReply BindTokenRequest(std::string_view secret, const CheckedTokenRequest& request, int64_t nowMs,
                               Store& store, const std::function<std::string()>& admitNewKey) {
    // A known open id needs the same key and a newer request. An unknown one must be derived from
    // the key or have an account from before keys; only then is `admitNewKey` asked, so a request
    // refused earlier does not reach it.
    auto bound = store.PublisherKeyOf(request.openId);
    if (bound) {
        if (bound->publicKeyHex != request.publicKeyHex)
            return Refused("the open id belongs to another install", request.openId);
        // An equal time is refused as well: after a request at 1000, another at 1000 fails and
        // 1001 passes.
        if (request.requestMs <= bound->lastRequestMs) return Refused("a request seen before", request.openId);
    } else if (!request.keysOwnOpenId && !store.HasAccount("1:" + request.openId) &&
               !OlderAccountKey(store, request.openId)) {
        return Refused("the open id is not this key's", request.openId);
    } else if (admitNewKey) {
        if (std::string refused = admitNewKey(); !refused.empty())
            return {429, "application/json", nlohmann::json{{"error", refused}}.dump()};
    }
    // Runs for known keys too, since it moves the last request time forward; without that the same
    // request could be used again.
    store.SavePublisherKey(request.openId, {request.publicKeyHex, request.requestMs});
    // The token is dated by the server's clock, not by `requestMs`, so its lifetime does not
    // depend on the install's clock.
    nlohmann::json reply = {{"token", SignLoginToken(secret, request.openId, nowMs)}, {"issuedAtMs", nowMs}};
    return {200, "application/json", reply.dump()};
}

}  // namespace

std::optional<std::string> OlderAccountKey(Store& store, std::string_view openId, std::string_view preferred) {
    std::optional<std::string> found;
    for (std::string& key : store.LoginKeysOfOpenId(openId)) {
        // The lookup's results are filtered by form, so a key that merely belongs to the open id,
        // such as "1:<id>", is passed over.
        if (!IsOlderFormOf(key, openId)) continue;
        if (key == preferred) return key;
        // The first match is kept while the loop goes on, because `preferred` may still come
        // later.
        if (!found) found = std::move(key);
    }
    return found;
}

HttpTextReply AnswerTokenRequest(std::string_view secret, std::string_view body, int64_t nowMs, Store& store,
                                 const std::function<std::string()>& admitNewKey) {
    HttpTextReply refusal;
    auto request = CheckTokenRequest(secret, body, nowMs, refusal);
    if (!request) return refusal;
    return BindTokenRequest(secret, *request, nowMs, store, admitNewKey);
}

// The handler keeps a reference to `service`, which must outlive the server's use of it. It runs
// on worker threads, so `nowMs` must bear calls from several at once.
void AddTokenService(HttpServer& http, GameService& service, std::string secret, std::function<int64_t()> nowMs) {
    http.AddPost(kTokenServicePath, [&service, secret = std::move(secret), nowMs = std::move(nowMs)](std::string_view body) {
        // Read once, so the time check and the token's issue time use the same moment.
        const int64_t now = nowMs();
        HttpTextReply reply;
        // The parse and the signature check hold no lock: only the binding needs the store.
        auto request = CheckTokenRequest(secret, body, now, reply);
        if (!request) return reply;
        auto bind = [&](Store& store) {
            reply = BindTokenRequest(secret, *request, now, store,
                                     [&] { return service.AdmitNew(store, GameService::NewKind::InstallKey); });
        };
        // On failure this replaces whatever `bind` put in `reply`, so no token goes out when the
        // store reports that its work did not succeed.
        if (!service.WithStore(bind))
            reply = {503, "application/json", R"({"error":"store unavailable"})"};
        return reply;
    });
}

}  // namespace gameserver
