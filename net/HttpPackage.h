#pragma once
// The package of the game-server protocol: a 12-byte head (cmd, packageId, replyPackageId,
// signed 32-bit little-endian) followed by one serialised message up to the end of the body.
#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "net/ByteArray.h"

class PackHeadInfo {
public:
    virtual ~PackHeadInfo() = default;
    int32_t packageId = -1;
    int32_t cmd = -1;
    virtual int HeadLength() const { return 8; }
    // Next id of the process: 1, 2, ..., 2147483647, then 1 again. Main thread only.
    static int32_t GeneratePackageId();
    static void ResetPackageIdForTest(int32_t value) { sPackageId = value; }

private:
    static inline int32_t sPackageId = 0;
};

class HttpPackHeadInfo : public PackHeadInfo {
public:
    static constexpr int cHeadLength = 12;
    int32_t replyPackageId = 0;
    int HeadLength() const override { return cHeadLength; }

    static HttpPackHeadInfo CreateHttpPackHeadInfo(int32_t cmdCode, int32_t packageId, int32_t replyPackageId);
    // Reads the three values at the read position; the caller checks that 12 bytes are there.
    static HttpPackHeadInfo DeserializeHeadInfo(ByteArray& buffer);
};

class BufferReader;

// A received socket message, and the message encoding helpers the HTTP road shares with the
// socket transports. Its fields and instance operations serve the socket transport; their
// templates are defined in net/socket/CNetRecvMsg.h, beside the body reader.
class CNetRecvMsg {
public:
    int32_t m_nMsgID = 0;
    BufferReader* m_DataMsg = nullptr;
    std::shared_ptr<google::protobuf::Message> protoData;

    static std::string Serialize(const google::protobuf::Message& message);
    // A new message of `type` parsed from `bytes`, unknown fields dropped; none (and the
    // reason in `error`) when the bytes are not a valid encoding.
    static std::unique_ptr<google::protobuf::Message> DeSerializeProtocol(const google::protobuf::Descriptor* type,
                                                                          std::span<const uint8_t> bytes,
                                                                          std::string* error = nullptr);

    // Decodes the body as the reply type bound to m_nMsgID; none when unbound or malformed.
    std::unique_ptr<google::protobuf::Message> DeSerializeProtocol() const;
    template <typename T>
    std::shared_ptr<T> DeSerializeProtocol() const;
    void Reset();
    // Main thread: takes every frame a transport has queued under `lock` and hands each,
    // in arrival order, to `logic` through `msg`, which is cleared after each.
    template <typename Queue, typename Lock, typename Agent>
    static void DeliverAll(Queue& queue, Lock& lock, CNetRecvMsg& msg, Agent* logic);
};

class HttpPackage {
public:
    // Frames the message behind its head; none (and two error lines) on any failure.
    static std::unique_ptr<ByteArray> Serialize(const google::protobuf::Message* message, int32_t packageId = 0,
                                                int32_t replyPackageId = 0);
    static HttpPackHeadInfo DeserializeHeadInfo(ByteArray& buffer) {
        return HttpPackHeadInfo::DeserializeHeadInfo(buffer);
    }
    // Decodes the bytes after the head as `type`; none (and the dump line) on failure.
    static std::unique_ptr<google::protobuf::Message> Deserialize(const google::protobuf::Descriptor* type,
                                                                  ByteArray& buffer);
    // The same for a reply type known here, but a failure is the caller's to report: none
    // and the reason in `error`, nothing logged.
    template <typename T>
    static std::unique_ptr<T> Deserialize(ByteArray& buffer, std::string* error = nullptr) {
        return std::unique_ptr<T>(static_cast<T*>(DecodeBody(T::descriptor(), buffer, error).release()));
    }

    // The failure dump shows at most this many bytes of the package.
    static constexpr int kDumpLimit = 256;

private:
    static std::unique_ptr<google::protobuf::Message> DecodeBody(const google::protobuf::Descriptor* type,
                                                                 ByteArray& buffer, std::string* error);
};
