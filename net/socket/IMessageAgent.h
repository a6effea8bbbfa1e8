#pragma once
// Receiver of the socket transports' frames: maps command codes to handler chains.
#include <functional>

class CNetRecvMsg;

class IMessageAgent {
public:
    using Handler = std::function<void(CNetRecvMsg&)>;
    virtual ~IMessageAgent() = default;
    virtual void HandleMessage(CNetRecvMsg& msg) = 0;
    // Handlers are told apart by the id RegisterMessage returns.
    virtual int RegisterMessage(int msgId, Handler handler) = 0;
    virtual void UnRegisterMessage(int msgId, int handlerId) = 0;
    virtual Handler& MessageHandler() = 0;
};
