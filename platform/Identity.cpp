/*
 * Creates, stores and reloads the install's key pair, and signs token requests with it. Identity()
 * is the way in: it caches the result per install folder and calls Load, which reads the identity
 * file or writes a new one, while Parse and FromKey turn the file's text into an InstallIdentity.
 * SignedTokenRequest shares the same cache for the time of the last request, so that time starts
 * over when the folder changes.
 */
#include "platform/Identity.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Json.h"
#include "engine/codec/Signature.h"
#include "platform/Device.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxIdentityBytes = 1024;

// The identity counts for `folder` only while `made` is set; Identity() clears `made` after a
// failure so that the next call starts again.
struct Cache {
    fs::path folder;
    std::optional<InstallIdentity> identity;
    bool made = false;
    std::int64_t lastRequestMs = 0;
};

// Kept across runtime resets: the identity is the install's, like its files.
Cache& cache() {
    static Cache c;
    return c;
}

// The prefix and 40 digits make 43 characters, all of which ValidOpenId accepts.
std::string KeyOpenId(engine::ByteView publicKey) {
    return "kt_" + engine::Digest::Sha256Hex(publicKey).substr(0, 40);
}

// The open id of this install before installs had keys.
std::string OldOpenId() {
    return "kt_" + engine::Digest::Sha1Hex(engine::AsBytes("publisher:" + Device().deviceId)).substr(0, 20);
}

// An empty openId asks for the one derived from the key; a given one is kept as it stands. A
// private key without a public half gives no identity.
std::optional<InstallIdentity> FromKey(engine::Bytes privateKey, std::string openId) {
    auto publicKey = engine::Signature::PublicKeyOf(privateKey);
    if (!publicKey) return std::nullopt;
    InstallIdentity id;
    id.openId = openId.empty() ? KeyOpenId(*publicKey) : std::move(openId);
    id.privateKey = std::move(privateKey);
    id.publicKeyHex = engine::Digest::ToHex(*publicKey);
    return id;
}

// The identity file's text: the private key's hex, then the old open id when there is one.
std::optional<InstallIdentity> Parse(const std::string& text) {
    // Without a newline substr takes the whole text, so a bare key parses too. A new install's
    // file is the hex and a newline, which leaves the second part empty and the open id derived
    // from the key.
    const size_t nl = text.find('\n');
    auto key = engine::Digest::FromHex(text.substr(0, nl));
    std::string openId;
    if (nl != std::string::npos) {
        openId = text.substr(nl + 1);
        while (!openId.empty() && (openId.back() == '\n' || openId.back() == '\r')) openId.pop_back();
        // A malformed second line rejects the file; ignoring it would quietly move the install to
        // the open id derived from its key.
        if (!openId.empty() && !ValidOpenId(openId)) return std::nullopt;
    }
    if (!key || key->size() != engine::Signature::kPrivateKeyBytes) return std::nullopt;
    return FromKey(std::move(*key), std::move(openId));
}

std::optional<InstallIdentity> Load(const fs::path& folder) {
    const fs::path file = folder / "publisher" / "identity";
    engine::ReadFailure failure = engine::ReadFailure::None;
    bool tightened = false;
    if (auto text = engine::ReadOwnerOnlyFileText(file, kMaxIdentityBytes, &failure, &tightened)) {
        if (tightened)
            engine::Log::Warning("Publisher: other users could read the install identity " + file.string() +
                                 "; it is owner-only again");
        // A damaged file is left in place and no new key replaces it, since a new key could mean
        // another open id.
        auto id = Parse(*text);
        if (!id) engine::Log::Error("Publisher: the install identity " + file.string() + " is damaged");
        return id;
    }
    // Just a missing file leads on to making a key. After another read failure an identity may
    // still be there, so nothing is written.
    if (failure != engine::ReadFailure::Missing) {
        engine::Log::Error("Publisher: cannot read the install identity " + file.string());
        return std::nullopt;
    }
    // First start with a key. An install that logged in before keeps the open id it had.
    auto key = engine::Signature::NewPrivateKey();
    if (!key) {
        engine::Log::Error("Publisher: cannot make an install key");
        return std::nullopt;
    }
    std::string text = engine::Digest::ToHex(*key);
    const std::string old = OldOpenId();
    // The old open id is carried over when the stored preference equals the one derived from this
    // device id; otherwise the new key names the account.
    if (engine::Prefs::GetString("openId") == old) text += "\n" + old;
    std::string why;
    bool existed = false;
    // A failed create is an error unless the file turned out to exist already, which is handled
    // below.
    if (!engine::MakeFolderBeneath(folder, "publisher", why) ||
        (!engine::CreatePrivateFile(file, text + "\n", why, &existed) && !existed)) {
        engine::Log::Error("Publisher: cannot keep the install identity in " + file.string() + ": " + why);
        return std::nullopt;
    }
    // The key made here is dropped and the one on disk is read, so both processes end up with the
    // same identity.
    if (existed) return Load(folder);  // another process of this install made it first
    return Parse(text);
}

}  // namespace

const InstallIdentity* Identity() {
    Cache& c = cache();
    const fs::path folder = InstallFolder();
    if (!c.made || c.folder != folder) {
        c.folder = folder;
        c.made = true;
        c.lastRequestMs = 0;
        if (folder.empty()) {
            auto key = engine::Signature::NewPrivateKey();
            c.identity = key ? FromKey(std::move(*key), {}) : std::nullopt;
        } else {
            c.identity = Load(folder);
        }
        // A failure is tried again at the next use.
        if (!c.identity) c.made = false;
    }
    // The pointer leads into the cache, so a later call that finds another install folder changes
    // what it points to.
    return c.identity ? &*c.identity : nullptr;
}

std::string SignedTokenRequest(const InstallIdentity& identity, const std::string& openId, std::int64_t nowMs) {
    // Each request of this process is later than the one before, as the service asks.
    std::int64_t& last = cache().lastRequestMs;
    // With last at 1000, a clock of 1000 or 990 gives 1001 and a clock of 5000 gives 5000, so a
    // clock that stands still or steps back cannot repeat a time.
    const std::int64_t requestMs = std::max(nowMs, last + 1);
    last = requestMs;
    // The body below carries the same open id, public key and time, so the receiver can rebuild
    // this exact text to check the signature; changing the layout here breaks that check.
    std::string signed_ = "pairtable-token-request\n" + openId + "\n" + identity.publicKeyHex + "\n" +
                          std::to_string(requestMs);
    auto signature = engine::Signature::Sign(identity.privateKey, engine::AsBytes(signed_));
    engine::Json body = {{"openId", openId},
                         {"publicKey", identity.publicKeyHex},
                         {"requestMs", requestMs},
                         {"signature", signature ? engine::Digest::ToHex(*signature) : std::string()}};
    return body.dump();
}

bool ValidOpenId(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        // The cast is needed because isalnum is undefined for negative char values, which bytes
        // above 127 can be.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

}  // namespace platform
