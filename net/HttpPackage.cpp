#include "net/HttpPackage.h"

#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <climits>
#include <exception>

#include "engine/Log.h"
#include "net/MessageBinder.h"

int32_t PackHeadInfo::GeneratePackageId() {
    if (sPackageId == INT32_MAX) sPackageId = 0;
    return ++sPackageId;
}

HttpPackHeadInfo HttpPackHeadInfo::CreateHttpPackHeadInfo(int32_t cmdCode, int32_t packageId,
                                                          int32_t replyPackageId) {
    HttpPackHeadInfo head;
    head.cmd = cmdCode;
    head.packageId = packageId;
    head.replyPackageId = replyPackageId;
    return head;
}

HttpPackHeadInfo HttpPackHeadInfo::DeserializeHeadInfo(ByteArray& buffer) {
    HttpPackHeadInfo head;
    head.cmd = buffer.readInt32();
    head.packageId = buffer.readInt32();
    head.replyPackageId = buffer.readInt32();
    return head;
}

std::string ProtoCodec::Serialize(const google::protobuf::Message& message) {
    std::string out;
    if (!message.SerializeToString(&out)) throw std::runtime_error("encoding of " + message.GetTypeName() + " failed");
    return out;
}

std::unique_ptr<google::protobuf::Message> ProtoCodec::DeSerializeProtocol(const google::protobuf::Descriptor* type,
                                                                           std::span<const uint8_t> bytes,
                                                                           std::string* error) {
    const google::protobuf::Message* prototype =
        type ? google::protobuf::MessageFactory::generated_factory()->GetPrototype(type) : nullptr;
    if (!prototype) {
        if (error) *error = "no message class for " + (type ? type->full_name() : std::string("(none)"));
        return nullptr;
    }
    std::unique_ptr<google::protobuf::Message> message(prototype->New());
    if (bytes.size() > static_cast<size_t>(INT_MAX) ||
        !message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        if (error) *error = "InvalidProtocolBufferException: " + type->full_name() + " from " +
                            std::to_string(bytes.size()) + " bytes";
        return nullptr;
    }
    // Fields of unknown number or wire type are skipped, not kept.
    message->DiscardUnknownFields();
    return message;
}

std::unique_ptr<ByteArray> HttpPackage::Serialize(const google::protobuf::Message* message, int32_t packageId,
                                                  int32_t replyPackageId) {
    std::string name;
    try {
        if (!message) throw std::invalid_argument("no message to serialise");
        PBNS::CmdCode cmd = MessageBinder::GetCmdCode(*message);
        name = MessageBinder::DisplayName(cmd);
        std::string body = ProtoCodec::Serialize(*message);
        auto buffer = std::make_unique<ByteArray>();
        buffer->writeInt32(cmd);
        buffer->writeInt32(packageId);
        buffer->writeInt32(replyPackageId);
        buffer->writeBytes(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
        return buffer;
    } catch (const std::exception& e) {
        engine::Log::Error("消息序列化出错: " + name);
        engine::Log::Error(e.what());
        return nullptr;
    }
}

std::unique_ptr<google::protobuf::Message> HttpPackage::Deserialize(const google::protobuf::Descriptor* type,
                                                                    ByteArray& buffer) {
    buffer.SetReadOffset(HttpPackHeadInfo::cHeadLength);
    int bodyLength = buffer.DataSize();
    std::span<const uint8_t> body;
    if (bodyLength > 0) body = std::span(buffer.GetBuffer()).subspan(HttpPackHeadInfo::cHeadLength, bodyLength);
    std::string error;
    auto message = ProtoCodec::DeSerializeProtocol(type, body, &error);
    if (message) return message;

    buffer.SetReadOffset(0);
    std::string dump = "解析失败的消息：[";
    int total = buffer.DataSize();
    int shown = std::min(total, kDumpLimit);
    for (int i = 0; i < shown; ++i) {
        if (i) dump += ", ";
        dump += std::to_string(buffer.readInt8());
    }
    if (shown < total) {
        dump += ", ...";  // the rest of the package is not shown
        buffer.SetReadOffset(buffer.WriteOffset());
    }
    dump += "]";
    engine::Log::Error(dump);
    engine::Log::Error(error);
    return nullptr;
}
