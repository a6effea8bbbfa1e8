#pragma once
// The game server's wire format: a 12-byte head of three little-endian int32 values
// (command code, package id, reply package id), then one serialised message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace google::protobuf {
class MessageLite;
}

namespace gameserver {

constexpr size_t kHeadLength = 12;
constexpr int kCommonResultCmd = 501;

struct PackageHead {
    int32_t cmd = 0;
    int32_t packageId = 0;
    int32_t replyPackageId = 0;
};

// None when fewer than 12 bytes are present.
std::optional<PackageHead> ReadHead(std::string_view package);
// The message bytes after the head.
std::string_view Body(std::string_view package);

std::string Frame(const PackageHead& head, const google::protobuf::MessageLite& message);
std::string Frame(int32_t cmd, const google::protobuf::MessageLite& message);
// A refusal: command 501 with S2CCommonMsgPush{upCmdCode, result, resultInfo, type}.
std::string Refusal(int32_t upCmd, const std::string& text, int32_t result = 1, int32_t type = 0);

}  // namespace gameserver
