#pragma once
// The install's publisher identity, as a phone's publisher SDK keeps one per install: a key
// pair made at the install's first start, with which the SDK proves to the token service
// that a token request comes from the install whose open id it names.
//
// It lives in the install folder as "publisher/identity" (owner-only; one found readable by
// others is made owner-only again when read, with a warning): the private key as
// hex text, and for an install that had logged in before it had a key, a second line with
// the open id it had then (its account keeps working: the token service binds that open id
// to the first key that asks for it). A new install's open id is "kt_" and 40 hex digits
// of the SHA-256 of its public key, so there is no open id to claim before the install
// exists. Without an install folder (tests) the key lives in memory, one per process.
//
// The file guards an account against other users' processes on the machine, not against
// processes of the same user, who may read it.
#include <cstdint>
#include <string>

#include "engine/codec/Bytes.h"

namespace platform {

struct InstallIdentity {
    std::string openId;
    engine::Bytes privateKey;
    std::string publicKeyHex;
};

// The identity of the install folder in use (SetInstallFolder), made at its first use; none
// when it cannot be made or its file is damaged (logged).
const InstallIdentity* Identity();

// The token request for `openId` signed with the identity's key, as JSON text: open id,
// public key, request time (after any earlier request of this process) and signature.
std::string SignedTokenRequest(const InstallIdentity& identity, const std::string& openId, std::int64_t nowMs);

// An open id the publisher hands out: 1 to 128 of A-Z, a-z, 0-9, "_" and "-".
bool ValidOpenId(const std::string& id);

}  // namespace platform
