#pragma once
// One received socket message: its command and a reader positioned on its body.
#include <google/protobuf/message.h>

#include <memory>
#include <mutex>

#include "engine/Log.h"
#include "net/HttpPackage.h"
#include "net/MessageBinder.h"
#include "net/socket/Buffers.h"

class CNetRecvMsg {
public:
    int32_t m_nMsgID = 0;
    BufferReader* m_DataMsg = nullptr;
    std::shared_ptr<google::protobuf::Message> protoData;

    // Decodes the body as the reply type bound to m_nMsgID; none when unbound or malformed.
    std::unique_ptr<google::protobuf::Message> DeSerializeProtocol() const;

    template <typename T>
    std::shared_ptr<T> DeSerializeProtocol() const {
        if (protoData) return std::dynamic_pointer_cast<T>(protoData);
        if (!m_DataMsg) {
            engine::Log::Error("DeSerializeProtocol why stream is null!!!!");
            return nullptr;
        }
        auto msg = ProtoCodec::DeSerializeProtocol(T::descriptor(), m_DataMsg->stream());
        return std::shared_ptr<T>(static_cast<T*>(msg.release()));
    }

    void Reset() {
        if (m_DataMsg) m_DataMsg->Rewind();
    }

    // Main thread: takes every frame a transport has queued under `lock` and hands each,
    // in arrival order, to `logic` through `msg`, which is cleared after each.
    template <typename Queue, typename Lock, typename Agent>
    static void DeliverAll(Queue& queue, Lock& lock, CNetRecvMsg& msg, Agent* logic) {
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
};
