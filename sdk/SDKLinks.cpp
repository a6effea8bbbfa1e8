/*
 * Builds the default link table, keeps the one copy in use and lists the links still unconnected;
 * a new link has to be added to both functions that name the fields.
 */
#include "sdk/SDKLinks.h"

#include <string>

#include "core/Links.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

SDKLinks SDKLinks::Defaults() {
    SDKLinks l;
    l.musicIsOn = links::Missing<bool()>("SDKLinks.musicIsOn");
    l.setMusicIsOn = links::Missing<void(bool)>("SDKLinks.setMusicIsOn");
    l.writeMusicFlag = links::Missing<void(bool)>("SDKLinks.writeMusicFlag");
    l.isEnterGame = links::Missing<bool()>("SDKLinks.isEnterGame");
    l.isLoginSucceeded = links::Missing<bool()>("SDKLinks.isLoginSucceeded");
    l.resetResultButtons = links::Missing<void()>("SDKLinks.resetResultButtons");
    // This default does real work, so quitting needs no connection first. The exit code reaches
    // only the log.
    l.quitApplication = [](int code) {
        engine::Log::Info("Application quit, exit code " + std::to_string(code));
        engine::Application::Quit();
    };
    l.levelStartVideoOffer = links::Missing<void(int)>("SDKLinks.levelStartVideoOffer");
    l.setPlayerOpenApprise = links::Missing<void(int)>("SDKLinks.setPlayerOpenApprise");
    l.saveGameNow = links::Missing<void()>("SDKLinks.saveGameNow");
    return l;
}

void SDKLinks::UnconnectedLinks(std::vector<std::string>& out) const {
    links::CollectUnconnected(out, musicIsOn, setMusicIsOn, writeMusicFlag, isEnterGame, isLoginSucceeded,
                              resetResultButtons, quitApplication, levelStartVideoOffer, setPlayerOpenApprise,
                              saveGameNow);
}

SDKLinks& SDKLinks::Get() {
    static SDKLinks links = [] {
        // The hook assigns into the same object, so references from Get() stay valid across a
        // reset. Sitting in the static's initialiser, it is registered once.
        engine::Runtime::AddResetHook([] { links = Defaults(); });
        return Defaults();
    }();
    return links;
}
