#pragma once
// One received socket message (declared with the package codec): its command and a reader
// positioned on its body.
#include <google/protobuf/message.h>

#include <memory>
#include <mutex>

#include "engine/Log.h"
#include "net/HttpPackage.h"
#include "net/MessageBinder.h"
#include "net/socket/Buffers.h"

template <typename T>
std::shared_ptr<T> CNetRecvMsg::DeSerializeProtocol() const {
    if (protoData) return std::dynamic_pointer_cast<T>(protoData);
    if (!m_DataMsg) {
        engine::Log::Error("DeSerializeProtocol why stream is null!!!!");
        return nullptr;
    }
    auto msg = DeSerializeProtocol(T::descriptor(), m_DataMsg->stream());
    return std::shared_ptr<T>(static_cast<T*>(msg.release()));
}

inline void CNetRecvMsg::Reset() {
    if (m_DataMsg) m_DataMsg->Rewind();
}

template <typename Queue, typename Lock, typename Agent>
void CNetRecvMsg::DeliverAll(Queue& queue, Lock& lock, CNetRecvMsg& msg, Agent* logic) {
    Queue frames;
    {
        std::lock_guard guard(lock);
        frames.swap(queue);
    }
    for (auto& frame : frames) {
        msg.m_nMsgID = frame->CmdID();
        msg.m_DataMsg = frame.get();
        if (logic) logic->HandleMessage(msg);
        msg.m_nMsgID = 0;
        msg.m_DataMsg = nullptr;
    }
}
