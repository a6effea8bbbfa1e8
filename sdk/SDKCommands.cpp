// The SDK side's command table and commands: account switch, visitor bind and unbind,
// close account, real-name reporting, events, level notices, rewarded video and the
// other-interfaces message 9007. Each reply is a fresh object built when its result
// arrives, so no key of an earlier reply lingers.
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "engine/Log.h"
#include "platform/Redact.h"
#include "sdk/KeltoPentaroChina.h"
#include "sdk/NativeSDKBase.h"
#include "sdk/SDKProtocol.h"

namespace {

// The replies of this file leave through here. The object is turned into JSON text at the call, so
// a reply must be complete before it is sent.
void Send(const SDKMsg::Object& reply) { KeltoPentaroChinaNetWork::Instance().SendMsgToGame(SDKMsg::Write(reply)); }

// Starts a reply with only the command number under "type"; the callers add "status" and the rest.
// It returns a new object on each call, so two replies never share keys.
SDKMsg::Object Reply(const char* type) {
    SDKMsg::Object o;
    o["type"] = type;
    return o;
}

// The status is the text "-1" while the code stays a number. Replies that need another shape build
// their own: 1015 adds "isBind", and 5402 has its own status values and sends the code as text.
SDKMsg::Object Failure(const char* type, int code, const std::string& message) {
    SDKMsg::Object o = Reply(type);
    o["status"] = "-1";
    o["errorCode"] = code;
    o["errorMsg"] = message;
    return o;
}

using SDKMsg::FloatText;

// ---- accounts ------------------------------------------------------------------------

class SwitchAccountApi : public IKeltoApi {
public:
    // The factory's table at the end of the file uses this constant as the handler's key.
    static constexpr const char* s_Type = "1014";
    // Sends nothing itself; the outcome is reported through the login callback handed over here.
    // The message is unnamed because the command reads no input from it.
    void Execute(const SDKMsg::Object&) override {
        KeltoPentaroChina::Require().SwitchAccount(std::make_shared<KeltoLoginCallback>());
    }
};

// One command for both directions, chosen by "isBind". Binding reports through the login callback,
// unbinding through the nested callback, which answers as 1015.
class VisitorBindAPi : public IKeltoApi {
public:
    static constexpr const char* s_Type = "1015";
    // The replies below spell "1015" out instead of using s_Type, so a change of the command
    // number has to touch both.
    class UnBindCallback : public IUnBindCallback {
    public:
        void OnSuccess() override {
            SDKMsg::Object o = Base();
            o["status"] = "0";
            Send(o);
        }
        void OnFailed(int code, const std::string& message) override {
            SDKMsg::Object o = Base();
            o["status"] = "-1";
            o["errorCode"] = code;
            o["errorMsg"] = message;
            Send(o);
        }

    private:
        // Both outcomes of an unbind carry "isBind" as false, so only "status" tells them apart: a
        // failed unbind reads false with "-1", a successful one false with "0".
        static SDKMsg::Object Base() {
            SDKMsg::Object o = Reply("1015");
            o["isBind"] = false;
            return o;
        }
    };
    void Execute(const SDKMsg::Object& dict) override {
        auto isBind = SDKMsg::ParseBool(RequireText(dict, "isBind"));
        // Text that is not a boolean must stop here. If it were taken as false, a malformed
        // message would start an unbind.
        if (!isBind) throw std::runtime_error("1015: \"isBind\" is not a boolean");
        if (*isBind)
            KeltoPentaroChina::Require().VisitorBind(std::make_shared<KeltoLoginCallback>());
        else
            KeltoPentaroChina::Require().UnBind(std::make_shared<UnBindCallback>());
    }
};

class CloseAccountAPi : public IKeltoApi {
public:
    static constexpr const char* s_Type = "1021";
    class KeltoCloseAccountCallback : public IKeltoCloseAccountCallback {
    public:
        void OnSuccess(const std::string& message) override {
            // Success also fills "errorMsg", with the SDK's message, so the presence of that key
            // does not mean failure; the receiver has to look at "status".
            SDKMsg::Object o = Reply("1021");
            o["status"] = "0";
            o["errorMsg"] = message;
            Send(o);
        }
        void OnFailed(int code, const std::string& message) override { Send(Failure("1021", code, message)); }
    };
    void Execute(const SDKMsg::Object&) override {
        KeltoPentaroChina::Require().CloseAccount(std::make_shared<KeltoCloseAccountCallback>());
    }
};

// Execute only registers a callback. The 7400 replies are sent when the SDK calls it, not as a
// direct result of the command.
class RealNameVerifiedAPi : public IKeltoApi {
public:
    static constexpr const char* s_Type = "7400";
    class KeltoRealNameVerifiedCallback : public IKeltoRealNameVerifiedCallback {
    public:
        // The second argument is ignored and not passed on to the game. The adult flag goes out as
        // text, unlike the JSON boolean "isBind" of 1015.
        void OnSuc(bool isAdult, const std::string&) override {
            SDKMsg::Object o = Reply("7400");
            o["status"] = "0";
            o["isAdult"] = SDKMsg::BoolText(isAdult);
            Send(o);
        }
        void OnFail(int code, const std::string& message) override { Send(Failure("7400", code, message)); }
    };
    void Execute(const SDKMsg::Object&) override {
        KeltoPentaroChina::Require().RegisterRealNameVerifiedCallback(std::make_shared<KeltoRealNameVerifiedCallback>());
    }
};

class OnEventApi : public IKeltoApi {
public:
    static constexpr const char* s_Type = "1020";
    void Execute(const SDKMsg::Object& dict) override {
        // The returned text is dropped: the message has to carry "event_type", but only the name
        // and the JSON are handed to the SDK.
        RequireText(dict, "event_type");
        std::string name = RequireText(dict, "eventName");
        std::string json = RequireText(dict, "eventJson");
        KeltoPentaroChina::Require().OnEventV3(name, json);
    }
};

// Accepts the command and does nothing. Its table entry still matters: without it the factory
// would answer nullptr for "1017", as for an unknown command. The stop command below works the
// same way for "1018".
class KTStartGameApi : public IKeltoApi {
public:
    static constexpr const char* s_Type = "1017";
    void Execute(const SDKMsg::Object&) override {}
};

class KTStopGameApi : public IKeltoApi {
public:
    static constexpr const char* s_Type = "1018";
    void Execute(const SDKMsg::Object&) override {}
};

// ---- rewarded video ------------------------------------------------------------------

class LoadRewardAdAPi : public IKeltoApi {
public:
    static constexpr const char* s_Type = "5505";
    // A load ends in one of two replies under 5505: status "0" without further keys, or the common
    // failure with code and message.
    class KeltoRewardAdLoadCallback : public IKeltoAdLoadCallback {
    public:
        void OnAdLoadComplete() override {
            KeltoPentaroChina::ShowLog("激励视频已准备好");
            SDKMsg::Object o = Reply("5505");
            o["status"] = "0";
            Send(o);
        }
        void OnAdLoadError(int code, const std::string& message) override {
            KeltoPentaroChina::ShowLog("加载激励视频失败：错误码：" + std::to_string(code) + " 原因：" + message + "\n");
            Send(Failure("5505", code, message));
        }
    };
    void Execute(const SDKMsg::Object& dict) override {
        // 2 applies only when the key is absent. A message with orientation 1 loads with 1, one
        // without the key loads with 2, and a value that does not read as an integer throws
        // instead of falling back to 2.
        int orientation = 2;
        if (SDKMsg::Has(dict, "orientation")) {
            auto v = SDKMsg::Integer(dict, "orientation");
            if (!v) throw std::runtime_error("5505: \"orientation\" is not an integer");
            orientation = *v;
        }
        KeltoPentaroChina::Require().LoadRewardAd(orientation, std::make_shared<KeltoRewardAdLoadCallback>());
    }
};

// One command can lead to several replies under 5402, told apart by "status": "1" begin, "2"
// close, "3" played to the end, "4" error, "5" click, "6" reward check. The receiver must not take
// the first reply as the outcome.
class ShowVideoAPi : public IKeltoApi {
public:
    static constexpr const char* s_Type = "5402";
    class KeltoRewardAdShowCallback : public IKeltoAdShowCallback {
    public:
        void OnAdShowBegin() override {
            KeltoPentaroChina::ShowLog("播放激励视频\n");
            Send(Status("1"));
        }
        // Three bools in a row, so their order matters: reward verified, played to the end, error.
        // They go out as text under the keys set below.
        void OnAdShowClose(bool v, bool c, bool e) override {
            KeltoPentaroChina::ShowLog(std::string("关闭激励视频 能否获取奖励=") + SDKMsg::BoolText(v) + " 是否播放完=" +
                                       SDKMsg::BoolText(c) + "  是否报错=" + SDKMsg::BoolText(e) + "\n");
            SDKMsg::Object o = Status("2");
            o["isRewardVerify"] = SDKMsg::BoolText(v);
            o["isComplete"] = SDKMsg::BoolText(c);
            o["isError"] = SDKMsg::BoolText(e);
            Send(o);
        }
        void OnAdShowComplete() override {
            KeltoPentaroChina::ShowLog("激励视频播放完成\n");
            Send(Status("3"));
        }
        // Failure() does not fit here: this status is "4" instead of "-1", and the code is sent as
        // text instead of a number.
        void OnAdShowError(int code, const std::string& message) override {
            KeltoPentaroChina::ShowLog("激励视频播放失败\n");
            SDKMsg::Object o = Status("4");
            o["errorCode"] = std::to_string(code);
            o["errorMsg"] = message;
            Send(o);
        }
        void OnAdShowClick() override {
            KeltoPentaroChina::ShowLog("激励视频点击\n");
            Send(Status("5"));
        }
        // The amount is formatted by the same function for the log and the reply, so both show the
        // same text.
        void OnAdShowVerify(bool v, float amount, const std::string& name) override {
            KeltoPentaroChina::ShowLog(std::string("激励视频奖励验证，rewardVerify=") + SDKMsg::BoolText(v) +
                                       " rewardAmount=" + FloatText(amount) + " rewardName=" + name + "\n");
            SDKMsg::Object o = Status("6");
            o["isRewardVerify"] = SDKMsg::BoolText(v);
            o["rewardAmount"] = FloatText(amount);
            o["rewardName"] = name;
            Send(o);
        }

    private:
        static SDKMsg::Object Status(const char* status) {
            SDKMsg::Object o = Reply("5402");
            o["status"] = status;
            return o;
        }
    };
    void Execute(const SDKMsg::Object&) override {
        KeltoPentaroChina::Require().ShowRewardAd(std::make_shared<KeltoRewardAdShowCallback>());
    }
};

// ---- other interfaces ----------------------------------------------------------------

// The later answers of 9007: the inner object's JSON text under "result".
void SendInnerResult(const char* get, const SDKMsg::Object& inner) {
    SDKMsg::Object o = Reply("9007");
    o["get"] = get;
    // The inner object becomes a string value of the outer one, so the receiver parses twice:
    // first the reply, then the text under "result".
    o["result"] = SDKMsg::Write(inner);
    Send(o);
}

// Same keys as Failure() but no "type", because the command number sits on the outer object that
// SendInnerResult builds.
SDKMsg::Object InnerFailure(int code, const std::string& message) {
    SDKMsg::Object inner;
    inner["status"] = "-1";
    inner["errorCode"] = code;
    inner["errorMsg"] = message;
    return inner;
}

class KeltoQueryAccountInfoCallback : public IQueryAccountInfoCallback {
public:
    void OnSuccess(const std::map<std::string, std::string>& userDict) override {
        SDKMsg::Object inner;
        inner["status"] = "0";
        // std::map iterates in key order, so the entries are added sorted by key.
        engine::OrderedJson dict = engine::OrderedJson::object();
        for (auto& [k, v] : userDict) dict[k] = v;
        // This is a third layer: the user's entries are JSON text inside the inner object, which
        // is itself text inside the reply.
        inner["userDict"] = engine::JsonText::Write(dict);
        // Without a stored user the reply still goes out, but the seven keys set below are
        // missing, so the receiver must not count on them.
        if (auto& user = KeltoPentaroChinaNetWork::Instance().keltoUserEntity) {
            inner["loginType"] = user->LoginType;
            inner["avatar"] = user->Avatar;
            inner["nickName"] = user->NickName;
            inner["mobile"] = user->Mobile;
            inner["isRealNameVerified"] = user->IsRealNameVerified;
            inner["isAdult"] = user->IsAdult;
            inner["loginInvokeMode"] = user->LoginInvokeMode;
        }
        SendInnerResult("queryAccountInfo", inner);
    }
    void OnFailed(int code, const std::string& message) override {
        SendInnerResult("queryAccountInfo", InnerFailure(code, message));
    }
};

class CloseDeviceInfoCallback : public ICloseDeviceInfoCallback {
public:
    void OnSuccess(const std::string& message) override {
        SDKMsg::Object inner;
        inner["status"] = "0";
        inner["errorMsg"] = message;
        SendInnerResult("closeDeviceInfo", inner);
    }
    void OnFailed(int code, const std::string& message) override {
        SendInnerResult("closeDeviceInfo", InnerFailure(code, message));
    }
};

// The text under "get" picks the operation. Queries and page openings are answered at once at the
// end of Execute; closeDeviceInfo and queryAccountInfo answer later through their callbacks;
// blockPersonalizedAds and attRequestTracking send no reply from here.
class HandleCommonApi : public IKeltoApi {
public:
    static constexpr const char* s_Type = "9007";
    void Execute(const SDKMsg::Object& dict) override {
        std::string get = RequireText(dict, "get");
        SDKMsg::Object reply = Reply("9007");
        reply["get"] = get;
        // Fetched before the choice is made, so every branch depends on the adapter, even
        // attRequestTracking, which does not use it.
        KeltoPentaroChina& a = KeltoPentaroChina::Require();
        auto flag = [&](bool v) { reply["result"] = SDKMsg::BoolText(v); };
        // Takes a pointer to a member function, so the four page openings share one body. "true"
        // is set once the call returns: it says that the page was requested, not that the player
        // read or accepted it.
        auto page = [&](void (KeltoPentaroChina::*open)()) {
            (a.*open)();
            reply["result"] = "true";
        };
        if (get == "isVisitor") flag(a.IsVisitor());
        else if (get == "isRewardAdLoading") flag(a.IsRewardAdLoading());
        else if (get == "isRewardAdReady") flag(a.IsRewardAdReady());
        else if (get == "openUserFeedback") page(&KeltoPentaroChina::OpenUserFeedback);
        else if (get == "openUserProtocol") page(&KeltoPentaroChina::OpenUserProtocol);
        else if (get == "openPrivacyProtocol") page(&KeltoPentaroChina::OpenPrivacyProtocol);
        else if (get == "openIdentifyProtocol") page(&KeltoPentaroChina::OpenIdentifyProtocol);
        else if (get == "closeDeviceInfo") {
            a.CloseDeviceInfo(std::make_shared<CloseDeviceInfoCallback>());
            // The callback sends the answer. Falling through would send an extra reply without a
            // "result" before it.
            return;
        } else if (get == "queryAccountInfo") {
            a.QueryAccountInfo(std::make_shared<KeltoQueryAccountInfoCallback>());
            return;
        } else if (get == "blockPersonalizedAds") {
            // The comparison is exact: "true" passes true, and other text, such as "1", passes
            // false.
            a.BlockPersonalizedAds(RequireText(dict, "isOn") == "true");
            return;
        } else if (get == "attRequestTracking") {
            KeltoPentaroChinaNetWork::Instance().C_ATTRequestTracking();
            return;
        }
        // A "get" that matched no branch also arrives here; its reply repeats the name but has no
        // "result". Only the logged copy goes through the redaction, the game receives the full
        // text.
        engine::Log::Info("DoSpecialMsg:m_JsonData.ToJson()" + platform::RedactJsonText(SDKMsg::Write(reply)));
        Send(reply);
    }
};

}  // namespace

// Returns a borrowed pointer: the table owns the handlers and keeps them for the life of the
// program, so callers must not delete one. The handlers have no data members, so the same object
// can serve any number of messages.
IKeltoApi* KeltoApiFactory::BuildKeltoApi(const std::string& type) {
    // Built once, on the first call. A new command needs an entry here, or its messages find no
    // handler.
    static const std::vector<std::pair<std::string, std::shared_ptr<IKeltoApi>>> m_KeltoApiDict = [] {
        std::vector<std::pair<std::string, std::shared_ptr<IKeltoApi>>> d;
        d.emplace_back(CloseAccountAPi::s_Type, std::make_shared<CloseAccountAPi>());
        d.emplace_back(HandleCommonApi::s_Type, std::make_shared<HandleCommonApi>());
        d.emplace_back(SwitchAccountApi::s_Type, std::make_shared<SwitchAccountApi>());
        d.emplace_back(VisitorBindAPi::s_Type, std::make_shared<VisitorBindAPi>());
        d.emplace_back(RealNameVerifiedAPi::s_Type, std::make_shared<RealNameVerifiedAPi>());
        d.emplace_back(LoadRewardAdAPi::s_Type, std::make_shared<LoadRewardAdAPi>());
        d.emplace_back(ShowVideoAPi::s_Type, std::make_shared<ShowVideoAPi>());
        d.emplace_back(OnEventApi::s_Type, std::make_shared<OnEventApi>());
        d.emplace_back(KTStartGameApi::s_Type, std::make_shared<KTStartGameApi>());
        d.emplace_back(KTStopGameApi::s_Type, std::make_shared<KTStopGameApi>());
        return d;
    }();
    // A linear search over ten entries. The first match wins, so a second entry with the same key
    // would never be reached.
    for (auto& [key, api] : m_KeltoApiDict)
        if (key == type) return api.get();
    // An unknown type is reported as null, which the caller has to check before running the
    // handler.
    return nullptr;
}
