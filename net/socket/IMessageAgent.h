#pragma once
// Receiver of the socket transports' frames: maps command codes to handler chains.
#include "core/EventManager.h"

class CNetRecvMsg;

class IMessageAgent {
public:
    // Handlers are delegates: the one handed to RegisterMessage (or a copy of it) is the
    // one UnRegisterMessage takes back.
    using Handler = KStore::Delegate<void(CNetRecvMsg&)>;
    virtual ~IMessageAgent() = default;
    virtual void HandleMessage(CNetRecvMsg& msg) = 0;
    virtual void RegisterMessage(int msgId, Handler handler) = 0;
    virtual void UnRegisterMessage(int msgId, const Handler& handler) = 0;
    virtual Handler& MessageHandler() = 0;
};
