#include "net/socket/CNetRecvMsg.h"

std::unique_ptr<google::protobuf::Message> CNetRecvMsg::DeSerializeProtocol() const {
    if (!m_DataMsg) return nullptr;
    try {
        return CNetRecvMsg::DeSerializeProtocol(MessageBinder::GetBindType(m_nMsgID).s2c, m_DataMsg->stream());
    } catch (const MessageBinderError& e) {
        engine::Log::Error(e.what());
        return nullptr;
    }
}
