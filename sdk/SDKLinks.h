#pragma once
// Where the SDK integration reaches other subsystems of the game. Each link is one
// function the owning subsystem points at its own operation when it is built (the
// player record, the start-up object, the result screens); until then, and in tests,
// a small default stands in (documented per link). A runtime reset restores the defaults.
//
// The screens the SDK replies drive (the loading overlay's dialog box and ad wait, the
// toasts) go through SDKUi.h.
#include <functional>
#include <string>

struct SDKLinks {
    // PlayeData.MusicIsOn (default: a flag of its own, on).
    std::function<bool()> musicIsOn;
    // PlayeData.SetMusicIsOn: stores the setting and starts or stops the background music.
    std::function<void(bool)> setMusicIsOn;
    // Writes the music flag without starting or stopping the music (SDKManager.SetMusicActive).
    std::function<void(bool)> writeMusicFlag;
    // AppManager.IsEnterGame (default false) and AppManager.isloginSucceeded (default false).
    std::function<bool()> isEnterGame;
    std::function<bool()> isLoginSucceeded;
    // Re-enables the gold buttons of the failure screen if it is open, else of the victory
    // screen if that is open (default: nothing).
    std::function<void()> resetResultButtons;
    // Quits the application with the exit code (default: the engine's quit, logged).
    std::function<void(int)> quitApplication;
    // The level-start popup's video offer for the prop of UIMatchPlayADV (1 the shake prop,
    // 2 the firecracker), run only while that popup is open (default: nothing).
    std::function<void(int)> levelStartVideoOffer;
    // PlayeData.isOpenApprise and SaveGameController.SaveGame(true) (defaults: nothing).
    std::function<void(int)> setPlayerOpenApprise;
    std::function<void()> saveGameNow;

    // The links in use.
    static SDKLinks& Get();
    // The defaults.
    static SDKLinks Defaults();

    // Default state, for what nothing else owns yet.
    struct Fallback {
        bool music = true;
        int musicStarts = 0;  // setMusicIsOn(true) calls
        int musicStops = 0;
        int quits = 0;
        int lastExitCode = -1;
    };
    static Fallback& fallback();
};
