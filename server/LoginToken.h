#pragma once
// Login tokens that the publisher signs: "v1.<openId>.<issuedAtMs>.<mac>", the mac being the
// lower-case hex HMAC-SHA256 of "v1.<openId>.<issuedAtMs>" under the publisher's secret.
// openId holds only [A-Za-z0-9_-]. Tokens are credentials: never log them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/Bytes.h"

namespace gameserver {

constexpr size_t kMaxOpenIdBytes = 128;
constexpr size_t kMaxTokenBytes = 512;

constexpr int64_t kDefaultTokenLifetimeMs = 24 * 3'600'000;
// How far a token's issue time may lie ahead of the server's clock.
constexpr int64_t kTokenClockSkewMs = 5 * 60'000;

// When a token is good: from its issue time (less `skewMs`) for `lifetimeMs`, at `nowMs`.
struct TokenWindow {
    int64_t nowMs = 0;
    int64_t lifetimeMs = kDefaultTokenLifetimeMs;
    int64_t skewMs = kTokenClockSkewMs;
};

// True when `token` is a well-formed token for `openId` whose mac matches under `secret`
// and whose issue time puts `window.nowMs` inside its lifetime. An empty secret verifies
// nothing.
bool VerifyLoginToken(std::string_view secret, std::string_view token, std::string_view openId,
                      const TokenWindow& window);
// The issue time a well-formed token carries (read it only from a verified token).
std::optional<int64_t> TokenIssuedAtMs(std::string_view token);
// A token for `openId` issued at `issuedAtMs` (the publisher's side; tests).
std::string SignLoginToken(std::string_view secret, std::string_view openId, int64_t issuedAtMs);
bool IsOpenId(std::string_view openId);

// The servers' publisher settings (never part of the client's package), a JSON object:
//   "token_secret"          the signing secret, when one is configured (the environment
//                           variable PAIRTABLE_PUBLISHER_SECRET, when set and not empty,
//                           overrides it; tests and benches use it)
//   "token_lifetime_hours"  how long a token logs in (default 24)
// With neither, the secret is the server's own, kept in `secretFile` beside its database
// (made at first start from the system's random source, readable by its owner only).
struct PublisherSettings {
    std::string secret;
    int64_t tokenLifetimeMs = kDefaultTokenLifetimeMs;
};
// None (with `error` filled) when the file is not such an object, or no secret comes out of
// the file, the environment or `secretFile` (which is refused when others may read it).
std::optional<PublisherSettings> LoadPublisherSettings(const std::filesystem::path& file,
                                                       const std::filesystem::path& secretFile, std::string* error);
// The settings file beside the server programs: <folder of the running program>/deploy/publisher.json.
std::filesystem::path DefaultPublisherSettingsFile();
// The server's own secret beside its database: "<database file>.secret".
std::filesystem::path SecretFileOf(const std::filesystem::path& dbFile);

// The publisher's token service on the game server. An install proves its open id with its
// key pair: the request
//   POST {"openId": "...", "publicKey": "<64 hex>", "requestMs": n, "signature": "<128 hex>"}
// is signed (Ed25519) over TokenRequestText(openId, publicKey, requestMs), and answers
// {"token": "...", "issuedAtMs": n}; 400 for a malformed request, 413 for a body of more than
// kMaxTokenRequestBytes, 403 for one its key does not prove. The service keeps public keys only. An open id belongs to one key: the open id that
// is the digest of a key (OpenIdOfKey) is that key's, and an open id made before installs had
// keys is bound once, to the first key that asks for it while its account exists under any
// key an older server gave it ("1:<id>", "2:<id>", "3:<id>", "1:<game>:<platform>:<id>";
// until that install's first start with a key, another process that can work out its old
// open id could bind it first). The request's form and signature are checked before the
// store's write lock is taken. `requestMs` must lie within the clock skew of `nowMs` and after the key's
// last request, so a request seen once does not buy a token again. New keys are bound no
// faster than new accounts are made (the server's rate and database cap).
constexpr char kTokenServicePath[] = "/publisher/token";
constexpr size_t kMaxTokenRequestBytes = 4096;
struct HttpTextReply;
class Store;
class GameService;
class HttpServer;
// `admitNewKey` is asked before a key is bound for the first time ("" lets it, else the
// refusal text, answered with 429); none binds every new key.
HttpTextReply AnswerTokenRequest(std::string_view secret, std::string_view body, int64_t nowMs, Store& store,
                                 const std::function<std::string()>& admitNewKey = nullptr);
// Serves the token service on `http` (before it starts) with `service`'s store and secret;
// `nowMs` is the publisher's wall clock.
void AddTokenService(HttpServer& http, GameService& service, std::string secret, std::function<int64_t()> nowMs);
// The key under which an older server stored the account of `openId` ("2:<id>", "3:<id>" or
// "1:<game>:<platform>:<id>"): `preferred` when it is one of them, else the first in key
// order; none when there is no such account. One index seek, however many accounts there are.
std::optional<std::string> OlderAccountKey(Store& store, std::string_view openId, std::string_view preferred = {});
// What an install signs for a token.
std::string TokenRequestText(std::string_view openId, std::string_view publicKeyHex, int64_t requestMs);
// The open id of an install's public key: "kt_" and 40 hex digits of its SHA-256.
std::string OpenIdOfKey(engine::ByteView publicKey);

}  // namespace gameserver
