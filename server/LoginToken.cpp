#include "server/LoginToken.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/FileIO.h"
#include "engine/codec/Digest.h"

namespace gameserver {
namespace {

constexpr size_t kMaxSettingsBytes = 64 * 1024;

std::string Signed(std::string_view openId, std::string_view issuedAt) {
    std::string text = "v1.";
    text.append(openId);
    text.push_back('.');
    text.append(issuedAt);
    return text;
}

}  // namespace

bool IsOpenId(std::string_view openId) {
    if (openId.empty() || openId.size() > kMaxOpenIdBytes) return false;
    for (char c : openId) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool VerifyLoginToken(std::string_view secret, std::string_view token, std::string_view openId) {
    if (secret.empty() || token.size() > kMaxTokenBytes || !IsOpenId(openId)) return false;
    std::string_view prefix = "v1.";
    if (!token.starts_with(prefix)) return false;
    std::string_view rest = token.substr(prefix.size());
    if (!rest.starts_with(openId) || rest.size() <= openId.size() || rest[openId.size()] != '.') return false;
    rest.remove_prefix(openId.size() + 1);
    size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 19) return false;
    std::string_view issuedAt = rest.substr(0, dot);
    for (char c : issuedAt)
        if (c < '0' || c > '9') return false;
    std::string_view mac = rest.substr(dot + 1);
    std::string expected = engine::Digest::HmacSha256Hex(engine::AsBytes(secret), engine::AsBytes(Signed(openId, issuedAt)));
    return engine::Digest::ConstantTimeEquals(mac, expected);
}

std::string SignLoginToken(std::string_view secret, std::string_view openId, int64_t issuedAtMs) {
    std::string text = Signed(openId, std::to_string(issuedAtMs));
    return text + "." + engine::Digest::HmacSha256Hex(engine::AsBytes(secret), engine::AsBytes(text));
}

std::optional<std::string> LoadPublisherSecret(const std::filesystem::path& packageDir, std::string* error) {
    if (const char* env = std::getenv("PAIRTABLE_PUBLISHER_SECRET"); env && *env) return std::string(env);
    std::filesystem::path file = packageDir / "deploy" / "publisher.json";
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    auto text = ec || size > kMaxSettingsBytes ? std::nullopt : engine::ReadFileText(file);
    if (!text) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    auto it = doc.is_object() ? doc.find("token_secret") : doc.end();
    if (doc.is_object() && it != doc.end() && it->is_string() && !it->get<std::string>().empty())
        return it->get<std::string>();
    if (error) *error = file.string() + " has no \"token_secret\" text";
    return std::nullopt;
}

}  // namespace gameserver
