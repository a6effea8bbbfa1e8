#pragma once
// The SDK side's entry and routing. The game hands every request text to
// NativeSDKBase::SendMsgToSDK (resolved by name, module "pairtable", class
// "KStore.NativeSDKBase"); the handler BaseComponentAchieve picks the operation by the
// message's "type", and everything else goes through the command table KeltoApiFactory.
// No failure crosses into the game: it is logged (at error level) and nothing is replied.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sdk/SDKProtocol.h"

namespace KStore {

class IBaseComponentAchieve {
public:
    virtual ~IBaseComponentAchieve() = default;
    virtual void InitSDKServer(const std::string& jsonData) = 0;
    virtual void BeginThirdLogin(const std::string& jsonData) = 0;
    virtual void Exit(const std::string& jsonData) = 0;
    virtual void GameLogout(const std::string& jsonData) = 0;
    virtual void GetGameInfo(const std::string& jsonData) = 0;
    virtual void IsShowFloatWindow(const std::string& jsonData) = 0;
    virtual void OpenUserCenter(const std::string& jsonData) = 0;
    virtual void SubmitPlayer(const std::string& jsonData) = 0;
    virtual void DoSpecialMsg(const std::string& jsonData) = 0;
};

class BaseComponentAchieve : public IBaseComponentAchieve {
public:
    void InitSDKServer(const std::string& jsonData) override;
    void BeginThirdLogin(const std::string& jsonData) override;
    void Exit(const std::string&) override {}
    void GameLogout(const std::string&) override {}
    void GetGameInfo(const std::string&) override {}
    void IsShowFloatWindow(const std::string&) override {}
    void OpenUserCenter(const std::string&) override {}
    void SubmitPlayer(const std::string&) override {}
    void DoSpecialMsg(const std::string& jsonData) override;
};

class NativeSDKBase {
public:
    static constexpr const char* kModule = "pairtable";
    static constexpr const char* kClass = "KStore.NativeSDKBase";

    static void SendMsgToSDK(const std::string& data);
    // Makes SendMsgToSDK findable by name (idempotent).
    static void RegisterEntry();

    // Receivers of every message text (nothing registers one).
    static void AddListener(const std::string& assemblyName, const std::string& classAndMethod);
    static void RemoveListener(const std::string& assemblyName, const std::string& classAndMethod);
    static void CallListeners(const std::string& send);
    static void AddSDKListener(int id, std::function<void(const std::string&)> listener);
    static void RemoveSDKListener(int id);
    static void CallSDKListeners(const std::string& send);
};

}  // namespace KStore

// One command of the SDK side: executes a parsed message.
class IKeltoApi {
public:
    virtual ~IKeltoApi() = default;
    virtual void Execute(const SDKMsg::Object& dict) = 0;
};

class KeltoApiFactory {
public:
    // The command for a type code, or null.
    static IKeltoApi* BuildKeltoApi(const std::string& type);
};

// Reads a key the command needs through its text form; throws when it is absent (the
// dispatcher's guard logs it and nothing is replied).
std::string RequireText(const SDKMsg::Object& dict, const char* key);
