#pragma once
// The request road shared by the player systems: every request goes to the server address
// + "/food" with a 10-second time-out, and a reply counts only as its exact expected type.
#include <google/protobuf/message.h>

#include <functional>
#include <memory>
#include <string>

#include "Common.pb.h"

namespace PlayerNet {

using Message = google::protobuf::Message;
using Reply = std::shared_ptr<Message>;

// The configured server address + "/food"; `serverOverride` (tests) replaces the address.
inline std::string serverOverride;
std::string ServerUrl();
// Posts `request`; `onReply` runs once on the main thread with the reply or none.
void Post(const Message& request, std::function<void(Reply)> onReply);
// Where tests script the server's answers: while set, requests go to it and not out (a
// runtime reset clears it).
inline std::function<void(const Message&, std::function<void(Reply)>)> postOverride;

template <typename T>
const T* As(const Reply& reply) {
    return reply ? dynamic_cast<const T*>(reply.get()) : nullptr;
}
inline const PBNS::S2CCommonMsgPush* Push(const Reply& reply) { return As<PBNS::S2CCommonMsgPush>(reply); }

void Toast(const std::string& text);
void ShowLoading();
void HideLoading();

constexpr const char* kNetworkFailText = "连接服务器失败，请检查您的网络!";

}  // namespace PlayerNet
