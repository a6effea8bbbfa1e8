#pragma once
// Login tokens that the publisher signs: "v1.<openId>.<issuedAtMs>.<mac>", the mac being the
// lower-case hex HMAC-SHA256 of "v1.<openId>.<issuedAtMs>" under the publisher's secret.
// openId holds only [A-Za-z0-9_-]. Tokens are credentials: never log them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
//   "token_secret"          the signing secret (the environment variable
//                           PAIRTABLE_PUBLISHER_SECRET, when set and not empty, overrides it)
//   "token_lifetime_hours"  how long a token logs in (default 24)
struct PublisherSettings {
    std::string secret;
    int64_t tokenLifetimeMs = kDefaultTokenLifetimeMs;
};
// None (with `error` filled) when no non-empty secret comes out of the file or the
// environment, or the file is not such an object.
std::optional<PublisherSettings> LoadPublisherSettings(const std::filesystem::path& file, std::string* error);
// The settings file beside the server programs: <folder of the running program>/deploy/publisher.json.
std::filesystem::path DefaultPublisherSettingsFile();

// The publisher's token service on the game server: POST {"openId": "..."} answers
// {"token": "...", "issuedAtMs": n}, or 400 for a malformed open id.
constexpr char kTokenServicePath[] = "/publisher/token";
struct HttpTextReply;
HttpTextReply AnswerTokenRequest(std::string_view secret, std::string_view body, int64_t nowMs);

}  // namespace gameserver
