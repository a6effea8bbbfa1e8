/*
 * Receives request texts from the game, reads the "type" code and routes each to a handler method
 * or, through DoSpecialMsg, to a command from KeltoApiFactory. Handlers report trouble by
 * throwing, and SendMsgToSDK is the one place that catches and logs it. The handler object and
 * both listener lists live in one static state, which a runtime reset replaces with an empty one.
 * The entry method registers itself by name during static initialization.
 */
#include "sdk/NativeSDKBase.h"

#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/NativeBridge.h"
#include "engine/Runtime.h"
#include "sdk/KeltoPentaroChina.h"

namespace KStore {
namespace {

struct DispatcherState {
    std::unique_ptr<BaseComponentAchieve> instanceObject;
    std::vector<std::pair<std::string, std::string>> listenerList;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> listeners;
};

DispatcherState& state() {
    static DispatcherState s;
    static const bool hooked = (engine::Runtime::AddResetHook([] { s = DispatcherState{}; }), true);
    (void)hooked;
    return s;
}

[[maybe_unused]] const bool registeredAtStart = (NativeSDKBase::RegisterEntry(), true);

}  // namespace

// The flag makes repeated calls harmless. The wrapper returns an empty string because the
// registered form must return text while SendMsgToSDK returns nothing.
void NativeSDKBase::RegisterEntry() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::ModuleMethods::Register(kModule, kClass, "SendMsgToSDK", [](const std::string& text) {
            SendMsgToSDK(text);
            return std::string();
        });
    });
}

void NativeSDKBase::SendMsgToSDK(const std::string& data) {
    try {
        DispatcherState& s = state();
        // Created on demand, so the first message after a reset gets a new handler.
        if (!s.instanceObject) s.instanceObject = std::make_unique<BaseComponentAchieve>();
        auto parsed = SDKMsg::Parse(data);
        if (!parsed) throw std::runtime_error("message is not a JSON object");
        if (!SDKMsg::Has(*parsed, "type")) throw std::runtime_error("message has no \"type\"");
        std::string type = SDKMsg::Text(*parsed, "type");
        BaseComponentAchieve& h = *s.instanceObject;
        // Codes are compared as text. One without a branch here, such as "1005" or "1022", goes to
        // DoSpecialMsg; several of the listed ones reach overrides with empty bodies and so have
        // no effect.
        if (type == "1000") h.InitSDKServer(data);
        else if (type == "1001") h.BeginThirdLogin(data);
        else if (type == "1002") h.GameLogout(data);
        else if (type == "1003") h.Exit(data);
        else if (type == "1004") h.OpenUserCenter(data);
        else if (type == "1006") h.IsShowFloatWindow(data);
        else if (type == "1007") h.GetGameInfo(data);
        else if (type == "1008") h.SubmitPlayer(data);
        else h.DoSpecialMsg(data);
    } catch (const std::exception& e) {
        engine::Log::Info(e.what());
    } catch (...) {
        engine::Log::Info("SendMsgToSDK failed");
    }
}

// Duplicates are kept: a pair added twice is called twice, and one RemoveListener call drops both.
void NativeSDKBase::AddListener(const std::string& assemblyName, const std::string& classAndMethod) {
    state().listenerList.emplace_back(assemblyName, classAndMethod);
}

void NativeSDKBase::RemoveListener(const std::string& assemblyName, const std::string& classAndMethod) {
    auto& list = state().listenerList;
    std::erase(list, std::make_pair(assemblyName, classAndMethod));
}

void NativeSDKBase::CallListeners(const std::string& send) {
    // Iterates over a copy, so a listener may add or remove listeners during its call; the change
    // counts from the next round.
    auto list = state().listenerList;
    for (auto& [module, classMethod] : list) {
        try {
            // Splits at the last dot, because the class name may contain dots itself:
            // "KStore.NativeSDKBase.SendMsgToSDK" gives class "KStore.NativeSDKBase" and method
            // "SendMsgToSDK". An entry without a dot is skipped.
            auto dot = classMethod.rfind('.');
            if (dot == std::string::npos) continue;
            engine::ModuleMethods::Method fn;
            if (engine::ModuleMethods::Find(module, classMethod.substr(0, dot), classMethod.substr(dot + 1), &fn) ==
                engine::ModuleMethods::Lookup::Found)
                fn(send);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("CallListeners:") + e.what());
        }
    }
}

void NativeSDKBase::AddSDKListener(int id, std::function<void(const std::string&)> listener) {
    state().listeners.emplace_back(id, std::move(listener));
}

void NativeSDKBase::RemoveSDKListener(int id) {
    std::erase_if(state().listeners, [id](auto& p) { return p.first == id; });
}

// Also works on a copy, but unlike CallListeners it catches nothing: an exception from one
// listener reaches the caller and the remaining ones are not called.
void NativeSDKBase::CallSDKListeners(const std::string& send) {
    auto listeners = state().listeners;
    for (auto& [id, fn] : listeners)
        if (fn) fn(send);
}

void BaseComponentAchieve::InitSDKServer(const std::string&) {
    KeltoPentaroChina::ShowLog("Start InitSdk");
    KeltoPentaroChinaNetWork::Instance().InitSDKServer();
    KeltoPentaroChinaNetWork::Instance().InitSdk();
}

void BaseComponentAchieve::BeginThirdLogin(const std::string&) { KeltoPentaroChinaNetWork::Instance().Login(); }

// Parses the text again because handlers receive the raw message. "1022" is answered on the spot
// with the channel id; other codes need a command from the factory, and an unknown one is only
// logged.
void BaseComponentAchieve::DoSpecialMsg(const std::string& jsonData) {
    auto dict = SDKMsg::Parse(jsonData);
    if (!dict) throw std::runtime_error("message is not a JSON object");
    std::string type = SDKMsg::Text(*dict, "type");
    if (type == "1022") {
        SDKMsg::Object reply;
        reply["type"] = "1022";
        reply["channel_id"] = KeltoPentaroChina::Require().PENTARO_CHANNEL;
        KeltoPentaroChinaNetWork::Instance().SendMsgToGame(SDKMsg::Write(reply));
        return;
    }
    if (IKeltoApi* api = KeltoApiFactory::BuildKeltoApi(type)) {
        api->Execute(*dict);
        return;
    }
    engine::Log::Info("type：" + type + "未实现，请实现KeltoApiFactory.m_KeltoApiDict");
}

}  // namespace KStore

// The exception text names the missing key, so the log line written by the dispatcher shows which
// field the message lacked.
std::string RequireText(const SDKMsg::Object& dict, const char* key) {
    if (!SDKMsg::Has(dict, key)) throw std::runtime_error(std::string("message has no \"") + key + "\"");
    return SDKMsg::Text(dict, key);
}
