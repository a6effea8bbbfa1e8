#pragma once
// The command table: binds each request and reply message type to its command code, both
// ways. Built once on first use, read on the main thread only. Failed look-ups throw
// MessageBinderError carrying the fixed failure text; the codec and the facade catch it.
#include <google/protobuf/message.h>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>
#include <memory>
#include <stdexcept>
#include <string>

#include "CmdCode.pb.h"

class MessageBinderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MessageBinder {
public:
    using Type = const google::protobuf::Descriptor*;

    struct BindMessageType {
        Type c2s = nullptr;
        Type s2c = nullptr;
    };

    struct MessageInfo {
        PBNS::CmdCode cmdCode = PBNS::UNKNOWN_CMD;
        std::function<std::unique_ptr<google::protobuf::Message>()> func;
    };

    template <typename C2S, typename S2C>
    static void Bind(PBNS::CmdCode cmdCode) {
        BindC2S<C2S>(cmdCode);
        BindS2C<S2C>(cmdCode);
    }
    template <typename T>
    static void BindC2S(PBNS::CmdCode cmdCode) {
        Raw().bindTypes[cmdCode].c2s = T::descriptor();
        SetInfo<T>(cmdCode);
    }
    template <typename T>
    static void BindS2C(PBNS::CmdCode cmdCode) {
        Raw().bindTypes[cmdCode].s2c = T::descriptor();
        SetInfo<T>(cmdCode);
    }
    template <typename T>
    static std::unique_ptr<T> Get() {
        return std::make_unique<T>();
    }

    static void BindMessages();
    static const BindMessageType& GetBindType(int cmdCode);
    static const MessageInfo& GetMessageInfo(Type type);
    static PBNS::CmdCode GetCmdCode(const google::protobuf::Message& message);
    // A new empty message of `type`: through its bound factory, else the library's
    // prototype; none for no type.
    static std::unique_ptr<google::protobuf::Message> Create(Type type);
    // The prototype and reflection of a bound type (or of a type nested in one) and its
    // message-typed fields (maps left out) with their own shapes; none for other types.
    // Built once with the table, so walks over a message need no further look-ups.
    struct MessageShape {
        struct MessageField {
            const google::protobuf::FieldDescriptor* field = nullptr;
            // What the reflection hands out for the field while it is unset: a walk that
            // meets it has nothing below to visit.
            const google::protobuf::Message* unset = nullptr;
            const MessageShape* shape = nullptr;
        };
        const google::protobuf::Message* prototype = nullptr;
        const google::protobuf::Reflection* reflection = nullptr;
        std::vector<MessageField> messageFields;
    };
    static const MessageShape* Shape(Type type);

    // Log name of a command: the enumerator name without underscores, each word
    // capitalised (PLAYER_INFO -> PlayerInfo), or the decimal number when the enum has none.
    static std::string DisplayName(int cmdCode);

private:
    struct State {
        std::unordered_map<int, BindMessageType> bindTypes;
        std::unordered_map<Type, MessageInfo> messageInfos;
        std::unordered_map<Type, MessageShape> shapes;
    };
    static State& Raw();     // the maps as they stand
    static State& Tables();  // the maps, bound on first use
    template <typename T>
    static void SetInfo(PBNS::CmdCode cmdCode) {
        Raw().messageInfos[T::descriptor()] = MessageInfo{cmdCode, [] { return std::make_unique<T>(); }};
    }
};

// Generated enumerator name of any protocol enum value (WIN_BY_TIME_OUT -> WinByTimeOut),
// or the number when the enum lacks it.
std::string ProtoEnumDisplayName(const google::protobuf::EnumDescriptor* type, int value);
