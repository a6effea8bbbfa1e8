#pragma once
// Where the SDK integration reaches other subsystems of the game. Each link is one
// function the client's start-up points at the owning subsystem's operation (the player
// record, the start-up object, the result screens); until then a link is unconnected:
// logged once and answered as failure (core/Links.h). A runtime reset restores the defaults.
//
// The screens the SDK replies drive (the loading overlay's dialog box and ad wait, the
// toasts) go through SDKUi.h.
#include <functional>
#include <string>
#include <vector>

struct SDKLinks {
    // PlayeData.MusicIsOn.
    std::function<bool()> musicIsOn;
    // PlayeData.SetMusicIsOn: stores the setting and starts or stops the background music.
    std::function<void(bool)> setMusicIsOn;
    // Writes the music flag without starting or stopping the music (SDKManager.SetMusicActive).
    std::function<void(bool)> writeMusicFlag;
    // AppManager.IsEnterGame and AppManager.isloginSucceeded.
    std::function<bool()> isEnterGame;
    std::function<bool()> isLoginSucceeded;
    // Re-enables the gold buttons of the failure screen if it is open, else of the victory
    // screen if that is open.
    std::function<void()> resetResultButtons;
    // Quits the application with the exit code (default: the engine's quit, logged).
    std::function<void(int)> quitApplication;
    // The level-start popup's video offer for the prop of UIMatchPlayADV (1 the shake prop,
    // 2 the firecracker), run only while that popup is open.
    std::function<void(int)> levelStartVideoOffer;
    // PlayeData.isOpenApprise and SaveGameController.SaveGame(true).
    std::function<void(int)> setPlayerOpenApprise;
    std::function<void()> saveGameNow;

    // The links in use.
    static SDKLinks& Get();
    // The defaults.
    static SDKLinks Defaults();
    // The names of the links still at their unconnected default.
    void UnconnectedLinks(std::vector<std::string>& out) const;
};
