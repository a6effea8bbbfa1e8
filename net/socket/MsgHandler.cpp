#include "net/socket/MsgHandler.h"

#include <google/protobuf/util/json_util.h>

#include <algorithm>

#include "core/SettingManager.h"
#include "engine/Log.h"
#include "net/HttpService.h"
#include "net/MessageBinder.h"
#include "net/NetworkManager.h"
#include "net/socket/TcpService.h"
#include "net/socket/UdpService.h"

HandleMessageAgent::HandleMessageAgent() {
    entry_ = [this](CNetRecvMsg& msg) { HandleMessageImp(msg); };
}

void HandleMessageAgent::HandleMessage(CNetRecvMsg& msg) {
    if (entry_) entry_(msg);
}

void HandleMessageAgent::RegisterMessage(int msgId, Handler handler) {
    m_MessageMap[msgId].push_back(std::move(handler));
}

void HandleMessageAgent::UnRegisterMessage(int msgId, const Handler& handler) {
    auto it = m_MessageMap.find(msgId);
    if (it == m_MessageMap.end()) {
        engine::Log::Error("UnRegisterMessage Failed！msgId=" + std::to_string(msgId));
        return;
    }
    auto& chain = it->second;
    auto found = std::find(chain.rbegin(), chain.rend(), handler);
    if (found != chain.rend()) chain.erase(std::next(found).base());
    if (chain.empty()) m_MessageMap.erase(it);
}

void HandleMessageAgent::HandleMessageImp(CNetRecvMsg& msg) {
    if (msg.m_nMsgID < 1) return;
    auto it = m_MessageMap.find(msg.m_nMsgID);
    if (it == m_MessageMap.end()) return;
    auto chain = it->second;  // handlers may unregister while the chain runs
    for (auto& handler : chain)
        if (handler) handler(msg);
}

MsgHandler::MsgHandler() : m_ClientHandle(std::make_unique<HandleMessageAgent>()) {
    TcpService::Instance().LogicHandleMessage(m_ClientHandle.get());
    UdpService::Instance().LogicHandleMessage(m_ClientHandle.get());
    keepAlive_time = Now();
}

int64_t MsgHandler::Now() const {
    if (clock_) return clock_();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() /
           100;
}

void MsgHandler::doProcess() {
    UdpService::Instance().Process();
    TcpService::Instance().Process();
    int64_t now = Now();
    if (now - keepAlive_time > INTERVAL_KEEP_ALIVE) {
        UpdateCurConnType();
        keepAlive_time = now;
    }
    if (isCheckConnect) {
        if (now - connCheck_time > INTERVAL_CONN_CHECK_TIMEOUT) {
            isCheckConnect = false;
            lastConnType = curConnType;
            connCheck_time = now;
        }
        return;
    }
    if (lastConnType != curConnType) {
        lastConnType = curConnType;
        if (Reachability() != 0)
            UdpService::Instance().OnNetworkTypeChange();
        else
            StartConnCheck();
    }
}

void MsgHandler::UpdateCurConnType() {
    curConnType = Reachability();
    if (TcpService::Instance().IsNetError()) lastConnType = curConnType;
}

void MsgHandler::StartConnCheck() {
    isCheckConnect = true;
    lastConnType = curConnType;
    connCheck_time = Now();
}

void MsgHandler::EndConnCheck() {
    isCheckConnect = false;
    lastConnType = curConnType;
}

void MsgHandler::OnCommonResult(CNetRecvMsg& msg) {
    if (auto push = msg.DeSerializeProtocol<PBNS::S2CCommonMsgPush>()) OnCommonResult(*push);
    msg.Reset();
}

void MsgHandler::OnCommonResult(const PBNS::S2CCommonMsgPush& msg) {
    std::string json;
    (void)google::protobuf::util::MessageToJsonString(msg, &json);
    engine::Log::Error("收到通用错误：" + json);
}

namespace Game::Network {

void ServerEventHandler::AddProcessor(INetMessageBase& processor) {
    processor.Messages = processor.RegisterMessages();
    if (!processor.Messages) return;
    for (auto& item : *processor.Messages) MsgHandler::Instance().RegisterMessage(item.cmd, item.proc);
}

void ServerEventHandler::RemoveProcessor(INetMessageBase& processor) {
    if (processor.Messages) {
        for (auto& item : *processor.Messages) MsgHandler::Instance().UnRegisterMessage(item.cmd, item.proc);
    }
    processor.Messages.reset();
}

void GameServer::Connect(const std::string& ip, int port, std::function<void()> callback) {
    NetworkManager::Instance().ConnectTCP(ip, port, [callback](bool ok) {
        if (ok && callback) callback();
    });
}

void GameServer::DisConnect() { NetworkManager::Instance().DisConnectTCP(); }

void GameServer::SendMessage(const std::function<std::unique_ptr<google::protobuf::Message>()>& msgMaker) {
    auto msg = msgMaker ? msgMaker() : nullptr;
    if (!msg) return;
    auto& net = NetworkManager::Instance();
    if (!net.SendTCPMessage(*msg) && net.OnLog) {
        std::string name;
        try {
            name = MessageBinder::DisplayName(MessageBinder::GetCmdCode(*msg));
        } catch (const MessageBinderError&) {
            name = msg->GetTypeName();
        }
        net.OnLog(" * 网格未连接，消息[<color=#ff0000>" + name + "</color>] 发送失败!");
    }
    std::string json;
    (void)google::protobuf::util::MessageToJsonString(*msg, &json);
    if (net.OnLog) net.OnLog(json);
}

void GameServer::PostLocalMessage(int cmd, const google::protobuf::Message& msg) {
    TcpService::Instance().PostLocalMessage(cmd, msg);
}

LoginServer::LoginServer() {
    HttpService::Instance().Init();
    if (httpServerUrl.empty())
        httpServerUrl = "http://" + SettingManager::LoginServerIp() + ":" + std::to_string(SettingManager::LoginServerPort()) +
                        "/login";
}

void BattleServer::Connect(const std::string& ip, int port, int32_t sessionId) {
    NetworkManager::Instance().ConnectUDP(ip, port, sessionId);
}

void BattleServer::Disconnect() { NetworkManager::Instance().DisConnectUDP(); }

void BattleServer::SendMessage(const std::function<std::unique_ptr<google::protobuf::Message>()>& msgMaker) {
    auto msg = msgMaker ? msgMaker() : nullptr;
    if (msg) (void)NetworkManager::Instance().SendUDPMessage(*msg);
}

}  // namespace Game::Network
