#include "screens/ScreenLinks.h"

#include <set>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace {
std::set<std::string>& Warned() {
    static std::set<std::string> warned;
    return warned;
}
}  // namespace

void ScreenLinks::Unconnected(const std::string& name, const std::string& asked) {
    if (!Warned().insert(name).second) return;
    engine::Log::Warning("ScreenLinks." + name + " 未连接: " + asked);
}

ScreenLinks ScreenLinks::Defaults() {
    ScreenLinks l;
    l.rankInfo = [](int first, int last, Done done) {
        Unconnected("rankInfo", std::to_string(first) + "-" + std::to_string(last));
        if (done) done(false);
    };
    l.rankList = [](Done done) {
        Unconnected("rankList", "");
        if (done) done(false);
    };
    l.topicMain = [](Done done) {
        Unconnected("topicMain", "");
        if (done) done(false);
    };
    l.topicCampMain = [](int first, int last, Done done) {
        Unconnected("topicCampMain", std::to_string(first) + "-" + std::to_string(last));
        if (done) done(false);
    };
    l.unlimitedRankInfo = [](int first, int last, Done done) {
        Unconnected("unlimitedRankInfo", std::to_string(first) + "-" + std::to_string(last));
        if (done) done(false);
    };
    l.userInfo = [](std::function<void(const std::optional<SdkUserInfo>&)> done) {
        Unconnected("userInfo", "");
        if (done) done(std::nullopt);
    };
    l.recorderShare = [](Done) { Unconnected("recorderShare", ""); };
    return l;
}

ScreenLinks& ScreenLinks::Get() {
    static ScreenLinks links = [] {
        engine::Runtime::AddResetHook([] {
            ScreenLinks::Get() = Defaults();
            Warned().clear();
        });
        return Defaults();
    }();
    return links;
}
