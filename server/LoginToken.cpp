#include "server/LoginToken.h"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/FileIO.h"
#include "engine/codec/Digest.h"
#include "server/HttpServer.h"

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

bool VerifyLoginToken(std::string_view secret, std::string_view token, std::string_view openId,
                      const TokenWindow& window) {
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
    if (!engine::Digest::ConstantTimeEquals(mac, expected)) return false;
    int64_t issuedMs = 0;
    auto [p, ec] = std::from_chars(issuedAt.data(), issuedAt.data() + issuedAt.size(), issuedMs);
    if (ec != std::errc() || p != issuedAt.data() + issuedAt.size()) return false;
    // Both ends of the window without overflow: issued - skew <= now <= issued + lifetime.
    if (issuedMs > window.nowMs && issuedMs - window.nowMs > window.skewMs) return false;
    return issuedMs >= window.nowMs || window.nowMs - issuedMs <= window.lifetimeMs;
}

std::optional<int64_t> TokenIssuedAtMs(std::string_view token) {
    const size_t last = token.rfind('.');
    if (last == std::string_view::npos) return std::nullopt;
    const size_t before = token.rfind('.', last - 1);
    if (before == std::string_view::npos || last == 0) return std::nullopt;
    std::string_view text = token.substr(before + 1, last - before - 1);
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string SignLoginToken(std::string_view secret, std::string_view openId, int64_t issuedAtMs) {
    std::string text = Signed(openId, std::to_string(issuedAtMs));
    return text + "." + engine::Digest::HmacSha256Hex(engine::AsBytes(secret), engine::AsBytes(text));
}

std::optional<PublisherSettings> LoadPublisherSettings(const std::filesystem::path& file, std::string* error) {
    PublisherSettings settings;
    auto fail = [&](std::string why) -> std::optional<PublisherSettings> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::error_code ec;
    bool present = std::filesystem::is_regular_file(file, ec);
    if (present) {
        auto size = std::filesystem::file_size(file, ec);
        auto text = ec || size > kMaxSettingsBytes ? std::nullopt : engine::ReadFileText(file);
        if (!text) return fail("cannot read " + file.string());
        auto doc = nlohmann::json::parse(*text, nullptr, false);
        if (!doc.is_object()) return fail(file.string() + " is not a JSON object");
        if (auto it = doc.find("token_secret"); it != doc.end() && it->is_string()) settings.secret = it->get<std::string>();
        if (auto it = doc.find("token_lifetime_hours"); it != doc.end()) {
            if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 24 * 365)
                return fail(file.string() + ": \"token_lifetime_hours\" must be a whole number of hours, 1 to 8760");
            settings.tokenLifetimeMs = it->get<int64_t>() * 3'600'000;
        }
    }
    if (const char* env = std::getenv("PAIRTABLE_PUBLISHER_SECRET"); env && *env) settings.secret = env;
    if (settings.secret.empty())
        return fail(present ? file.string() + " has no \"token_secret\" text" : "cannot read " + file.string());
    return settings;
}

std::filesystem::path DefaultPublisherSettingsFile() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::path(".") : self.parent_path()) / "deploy" / "publisher.json";
}

HttpTextReply AnswerTokenRequest(std::string_view secret, std::string_view body, int64_t nowMs) {
    auto doc = nlohmann::json::parse(body, nullptr, false);
    auto it = doc.is_object() ? doc.find("openId") : doc.end();
    if (secret.empty() || it == doc.end() || !it->is_string() || !IsOpenId(it->get<std::string>()))
        return {400, "application/json", R"({"error":"bad open id"})"};
    nlohmann::json reply = {{"token", SignLoginToken(secret, it->get<std::string>(), nowMs)}, {"issuedAtMs", nowMs}};
    return {200, "application/json", reply.dump()};
}

}  // namespace gameserver
