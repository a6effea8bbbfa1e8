#pragma once
// The command table: binds each request and reply message type to its command code, both
// ways. Built once on first use, read on the main thread only. Failed look-ups throw
// MessageBinderError carrying the fixed failure text; the codec and the facade catch it.
#include <google/protobuf/message.h>

#include <functional>
#include <map>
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

    // Log name of a command: the enumerator name without underscores, each word
    // capitalised (PLAYER_INFO -> PlayerInfo), or the decimal number when the enum has none.
    static std::string DisplayName(int cmdCode);

private:
    struct State {
        std::map<int, BindMessageType> bindTypes;
        std::map<Type, MessageInfo> messageInfos;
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
