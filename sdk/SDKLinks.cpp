#include "sdk/SDKLinks.h"

#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

SDKLinks::Fallback& SDKLinks::fallback() {
    static Fallback f;
    return f;
}

SDKLinks SDKLinks::Defaults() {
    SDKLinks l;
    l.musicIsOn = [] { return fallback().music; };
    l.setMusicIsOn = [](bool on) {
        fallback().music = on;
        ++(on ? fallback().musicStarts : fallback().musicStops);
    };
    l.writeMusicFlag = [](bool on) { fallback().music = on; };
    l.isEnterGame = [] { return false; };
    l.isLoginSucceeded = [] { return false; };
    l.resetResultButtons = [] {};
    l.quitApplication = [](int code) {
        ++fallback().quits;
        fallback().lastExitCode = code;
        engine::Log::Info("Application quit, exit code " + std::to_string(code));
        engine::Application::Quit();
    };
    l.levelStartVideoOffer = [](int) {};
    l.setPlayerOpenApprise = [](int) {};
    l.saveGameNow = [] {};
    return l;
}

SDKLinks& SDKLinks::Get() {
    static SDKLinks links = [] {
        engine::Runtime::AddResetHook([] {
            links = Defaults();
            fallback() = Fallback{};
        });
        return Defaults();
    }();
    return links;
}
