/*
 * Answers the game's native bridge calls by method name and sends the replies back as scene
 * messages. Both a direct sendMsgToGame and a completed login end in DeliverToGame, which records
 * a redacted copy at once but posts the unredacted text to the dispatcher. The delivered and
 * undelivered counters therefore move later than the recorded texts, when the posted call runs.
 * InstallBridge has to run before the engine can find the class, and it also ties the script and
 * the record to the runtime reset.
 */
#include "platform/Bridge.h"

#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/NativeBridge.h"
#include "engine/codec/Json.h"
#include "platform/Platform.h"
#include "platform/Redact.h"

namespace platform {
namespace {

BridgeRecord& record() {
    static BridgeRecord r;
    return r;
}

// Keeps a redacted copy of `text` among the newest of `texts`.
void Remember(std::vector<std::string>& texts, const std::string& text) {
    // The oldest text leaves before the new one joins, so a full list of 1024 stays at 1024.
    if (texts.size() >= kMaxRecordedTexts) texts.erase(texts.begin());
    texts.push_back(RedactJsonText(text));
}

void DeliverToGame(std::string json) {
    Remember(record().sentToGame, json);
    engine::Dispatcher::Post([json = std::move(json)] {
        if (engine::SceneMessages::Send("Main", "KeltoSDKtoGameMessage", json))
            ++record().delivered;
        else
            ++record().undelivered;
    });
}

// A missing key or a null gives empty text, which CompleteLogin takes as incomplete; a number such
// as 42 comes back as "42".
std::string TextOf(const engine::OrderedJson& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

void CompleteLogin(const std::string& params) {
    Remember(record().postedLogins, params);
    auto parsed = engine::JsonText::ParseOrdered(params);
    engine::OrderedJson reply;
    reply["type"] = "1001";
    BridgeScript& script = BridgeScripting();
    std::string openId = parsed && parsed->is_object() ? TextOf(*parsed, "openId") : "";
    std::string token = parsed && parsed->is_object() ? TextOf(*parsed, "token") : "";
    // A scripted failure wins over the parameter check and is used up even by unusable parameters:
    // with loginFailures at 1, an empty token answers loginErrorCode first and -4002 on the next
    // try.
    if (script.loginFailures > 0 || openId.empty() || token.empty()) {
        int code = script.loginFailures > 0 ? script.loginErrorCode : -4002;
        std::string msg = script.loginFailures > 0 ? script.loginErrorMsg : "login parameters incomplete";
        if (script.loginFailures > 0) --script.loginFailures;
        reply["status"] = "-1";
        reply["errorCode"] = code;
        reply["errorMsg"] = msg;
    } else {
        reply["status"] = "0";
        reply["userId"] = openId;
        reply["token"] = token;
        // Dereferencing parsed holds here because a non-empty openId can only have come from a
        // parsed object.
        reply["username"] = TextOf(*parsed, "nick_name");
    }
    DeliverToGame(engine::JsonText::Write(reply));
}

engine::NativeResult Bridge(const std::string& method, const engine::NativeArgs& args) {
    if (method == "init") {
        ++record().initCalls;
        return engine::NativeResult::Ok();
    }
    auto text = engine::NativeArgText(args, 0);
    if (!text) return engine::NativeResult::Fail("KTBridgeSDK." + method + " needs one text");
    if (method == "sendMsgToGame") {
        DeliverToGame(*text);
        return engine::NativeResult::Ok();
    }
    if (method == "postClientLoginParame") {
        CompleteLogin(*text);
        return engine::NativeResult::Ok();
    }
    return engine::NativeResult::Fail("KTBridgeSDK has no method " + method);
}

}  // namespace

BridgeScript& BridgeScripting() {
    static BridgeScript s;
    return s;
}

const BridgeRecord& BridgeHistory() { return record(); }

namespace detail {
void InstallBridge() {
    engine::NativeClass::Register("com.kelto.bridge.KTBridgeSDK", &Bridge);
    AddStandInReset([] {
        BridgeScripting() = BridgeScript{};
        record() = BridgeRecord{};
    });
}
}  // namespace detail

}  // namespace platform
