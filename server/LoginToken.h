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

// True when `token` is a well-formed token for `openId` whose mac matches under `secret`.
// An empty secret verifies nothing.
bool VerifyLoginToken(std::string_view secret, std::string_view token, std::string_view openId);
// A token for `openId` issued at `issuedAtMs` (the publisher's side; tests).
std::string SignLoginToken(std::string_view secret, std::string_view openId, int64_t issuedAtMs);
bool IsOpenId(std::string_view openId);

// The publisher secret: the environment variable PAIRTABLE_PUBLISHER_SECRET when set and
// not empty, else "token_secret" of <packageDir>/deploy/publisher.json. None (with `error`
// filled) when neither gives a non-empty secret.
std::optional<std::string> LoadPublisherSecret(const std::filesystem::path& packageDir, std::string* error);

}  // namespace gameserver
