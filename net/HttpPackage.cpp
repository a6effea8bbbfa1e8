#include "net/HttpPackage.h"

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

namespace {

// Fields of unknown number or wire type are skipped, not kept. The walk visits only the
// message-typed fields the command table lists for each type, where the library's own
// discard goes through every field; a type outside the table takes the library's way.
// An unset field hands out the same shared empty message every time, so one pointer
// comparison stands in for a presence check.
bool HasUnknownFields(const google::protobuf::Message& m, const MessageBinder::MessageShape& shape) {
    const google::protobuf::Reflection* r = shape.reflection;
    if (!r->GetUnknownFields(m).empty()) return true;
    for (const auto& [f, unset, child] : shape.messageFields) {
        if (f->is_repeated()) {
            for (int j = 0, n = r->FieldSize(m, f); j < n; ++j)
                if (HasUnknownFields(r->GetRepeatedMessage(m, f, j), *child)) return true;
        } else if (const google::protobuf::Message& sub = r->GetMessage(m, f);
                   &sub != unset && HasUnknownFields(sub, *child)) {
            return true;
        }
    }
    return false;
}

// Replies seldom carry unknown fields, so a read-only walk over the message-typed fields
// looks first, and the library's discard (which visits every field) runs only when there
// is something to drop.
void DropUnknownFields(google::protobuf::Message& m, const MessageBinder::MessageShape* shape) {
    if (!shape || HasUnknownFields(m, *shape)) m.DiscardUnknownFields();
}

}  // namespace

std::string CNetRecvMsg::Serialize(const google::protobuf::Message& message) {
    std::string out;
    if (!message.SerializeToString(&out)) throw std::runtime_error("encoding of " + message.GetTypeName() + " failed");
    return out;
}

std::unique_ptr<google::protobuf::Message> CNetRecvMsg::DeSerializeProtocol(const google::protobuf::Descriptor* type,
                                                                           std::span<const uint8_t> bytes,
                                                                           std::string* error) {
    // A type of the table is made from its prototype, which spares a second look-up.
    const MessageBinder::MessageShape* shape = MessageBinder::Shape(type);
    std::unique_ptr<google::protobuf::Message> message(shape ? shape->prototype->New() : nullptr);
    if (!message) message = MessageBinder::Create(type);
    if (!message) {
        if (error) *error = "no message class for " + (type ? type->full_name() : std::string("(none)"));
        return nullptr;
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX) ||
        !message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        if (error) *error = "InvalidProtocolBufferException: " + type->full_name() + " from " +
                            std::to_string(bytes.size()) + " bytes";
        return nullptr;
    }
    DropUnknownFields(*message, shape);
    return message;
}

std::unique_ptr<ByteArray> HttpPackage::Serialize(const google::protobuf::Message* message, int32_t packageId,
                                                  int32_t replyPackageId) {
    bool bound = false;
    PBNS::CmdCode cmd = PBNS::UNKNOWN_CMD;
    try {
        if (!message) throw std::invalid_argument("no message to serialise");
        cmd = MessageBinder::GetCmdCode(*message);
        bound = true;
        const size_t size = message->ByteSizeLong();
        if (size > static_cast<size_t>(INT_MAX - HttpPackHeadInfo::cHeadLength))
            throw std::length_error("message too large: " + message->GetTypeName());
        auto buffer = std::make_unique<ByteArray>();
        buffer->RequestBufferSize(HttpPackHeadInfo::cHeadLength + static_cast<int>(size));
        buffer->writeInt32(cmd);
        buffer->writeInt32(packageId);
        buffer->writeInt32(replyPackageId);
        // Encoded straight behind the head: the size is already known.
        std::span<uint8_t> body = buffer->AppendSpace(static_cast<int>(size));
        if (!message->SerializeWithCachedSizesToArray(body.data()) && size > 0)
            throw std::runtime_error("encoding of " + message->GetTypeName() + " failed");
        return buffer;
    } catch (const std::exception& e) {
        engine::Log::Error("消息序列化出错: " + (bound ? MessageBinder::DisplayName(cmd) : std::string()));
        engine::Log::Error(e.what());
        return nullptr;
    }
}

std::unique_ptr<google::protobuf::Message> HttpPackage::DecodeBody(const google::protobuf::Descriptor* type,
                                                                   ByteArray& buffer, std::string* error) {
    if (buffer.WriteOffset() < HttpPackHeadInfo::cHeadLength) {
        // No whole head: there is no body to decode, not an empty one.
        if (error)
            *error = "package of " + std::to_string(buffer.WriteOffset()) + " bytes is shorter than its " +
                     std::to_string(HttpPackHeadInfo::cHeadLength) + "-byte head";
        return nullptr;
    }
    buffer.SetReadOffset(HttpPackHeadInfo::cHeadLength);
    int bodyLength = buffer.DataSize();
    std::span<const uint8_t> body;
    if (bodyLength > 0) body = std::span(buffer.GetBuffer()).subspan(HttpPackHeadInfo::cHeadLength, bodyLength);
    return CNetRecvMsg::DeSerializeProtocol(type, body, error);
}

std::unique_ptr<google::protobuf::Message> HttpPackage::Deserialize(const google::protobuf::Descriptor* type,
                                                                    ByteArray& buffer) {
    std::string error;
    if (auto message = DecodeBody(type, buffer, &error)) return message;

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
