/*
 * Converts between raw packages and their parts: the readers cut a buffer at the fixed head
 * length, while Refusal and the short Frame both end in the Frame that takes a full head.
 */
#include "server/Package.h"

#include <cstring>

#include "Common.pb.h"

namespace gameserver {
namespace {

int32_t ReadLe32(const char* p) {
    uint32_t v = 0;
    // The unsigned char cast stops bytes from 0x80 up sign-extending over higher ones; F5 01 00 00
    // gives 0x1F5, 501.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<int32_t>(v);
}

void WriteLe32(std::string& out, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::optional<PackageHead> ReadHead(std::string_view package) {
    if (package.size() < kHeadLength) return std::nullopt;
    return PackageHead{ReadLe32(package.data()), ReadLe32(package.data() + 4), ReadLe32(package.data() + 8)};
}

std::string_view Body(std::string_view package) {
    // Empty for a short package and for a bare head alike; only ReadHead tells them apart. The
    // view borrows the caller's buffer.
    return package.size() < kHeadLength ? std::string_view() : package.substr(kHeadLength);
}

std::string Frame(const PackageHead& head, const google::protobuf::MessageLite& message) {
    std::string out;
    out.reserve(kHeadLength + message.ByteSizeLong());
    WriteLe32(out, head.cmd);
    WriteLe32(out, head.packageId);
    WriteLe32(out, head.replyPackageId);
    message.AppendToString(&out);
    return out;
}

std::string Frame(int32_t cmd, const google::protobuf::MessageLite& message) {
    return Frame(PackageHead{cmd, 0, 0}, message);
}

std::string Refusal(int32_t upCmd, const std::string& text, int32_t result, int32_t type) {
    PBNS::S2CCommonMsgPush push;
    push.set_upcmdcode(upCmd);
    push.set_result(result);
    push.set_resultinfo(text);
    push.set_type(type);
    // The refused command travels in the message; both head ids are 0.
    return Frame(kCommonResultCmd, push);
}

}  // namespace gameserver
