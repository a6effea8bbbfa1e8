#include "screens/ScreenLinks.h"

#include "core/Links.h"
#include "engine/Runtime.h"

ScreenLinks ScreenLinks::Defaults() {
    ScreenLinks l;
    l.rankInfo = links::Missing<void(int, int, Done)>("ScreenLinks.rankInfo", [](int, int, Done done) {
        if (done) done(false);
    });
    l.rankList = links::MissingRequest<bool>("ScreenLinks.rankList", false);
    l.stopRankFills = links::Missing<void()>("ScreenLinks.stopRankFills");
    l.topicMain = links::MissingRequest<bool>("ScreenLinks.topicMain", false);
    l.topicCampMain = links::Missing<void(int, int, Done)>("ScreenLinks.topicCampMain", [](int, int, Done done) {
        if (done) done(false);
    });
    l.unlimitedRankInfo = links::Missing<void(int, int, Done)>("ScreenLinks.unlimitedRankInfo", [](int, int, Done done) {
        if (done) done(false);
    });
    l.userInfo = links::Missing<void(engine::SceneObject*, UserInfoDone)>(
        "ScreenLinks.userInfo", [](engine::SceneObject*, UserInfoDone done) {
            if (done) done(std::nullopt);
        });
    l.recorderShare = links::MissingRequest<bool>("ScreenLinks.recorderShare", false);
    return l;
}

// A new link must be added to this list as well as to Defaults(). Left out here it would go
// unreported, and left out there it would be an empty std::function, which throws when called.
void ScreenLinks::UnconnectedLinks(std::vector<std::string>& out) const {
    links::CollectUnconnected(out, rankInfo, rankList, stopRankFills, topicMain, topicCampMain, unlimitedRankInfo, userInfo,
                              recorderShare);
}

ScreenLinks& ScreenLinks::Get() {
    static ScreenLinks links = [] {
        // The hook sits in the static's initializer, so it is added once, on the first Get(). It
        // assigns into the same object, so references to the table stay valid across a reset.
        engine::Runtime::AddResetHook([] { ScreenLinks::Get() = Defaults(); });
        return Defaults();
    }();
    return links;
}
