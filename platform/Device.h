#pragma once
// The device as the platform stand-ins answer for it: identity, network, clipboard,
// screen, and a record of what the game asked of it (vibrations, toasts, shares, pages).
// Tests set the answers and read the record; a runtime reset restores the defaults.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct DeviceState {
    // Answers.
    std::string deviceId;         // default: derived from the machine id and the install folder
    std::string brand = "Pairtable";
    std::string model = "Desktop";
    std::string manufacturer = "Pairtable";
    std::string systemVersion = "Debian";
    std::string versionName = "0.1.0";
    int versionCode = 10;
    int networkState = 2;         // 0 none, 1 carrier data, 2 local-area network
    std::string clipboard;
    bool hasNotch = false;
    float notchScale = 0.0f;      // notch height as a share of the screen height
    std::string notchStatus;      // when set, the has-notch answer's status text as it stands
    int batteryLevel = 100;
    bool grantPermissions = true;
    std::string imei = "860000000000001";
    std::string oaid = "oaid-pairtable-desktop";
    std::string schema;           // what KTPentaroToolUtils.getSchema answers
    int galleryResult = 1;        // what saveImageToGallery answers (1 saved, 0 refused)
    bool galleryFails = false;    // saveImageToGallery fails as a native error

    // Record.
    bool fullScreen = false;
    int fullScreenRequests = 0;
    std::vector<std::int64_t> vibrations;  // milliseconds, in order
    std::vector<std::string> toasts;
    std::vector<std::string> shares;       // "text:<title>|<content>" or "image:<title>|<content>"
    std::vector<std::string> sharedImages; // the Base64 text of each image share
    std::vector<std::string> webViews;     // urls opened
    std::vector<int> webViewTypes;         // the type of each, -1 when none was given
    std::vector<std::string> gallerySaves; // file names of the pictures saved
    std::vector<std::string> permissionRequests;
    std::vector<std::string> openedAddresses;  // platform::OpenAddress
    std::vector<std::string> appJumps;         // KTPentaroToolUtils.jumpToOtherApp urls
    int backToOtherApp = 0;                    // KTPentaroToolUtils.backOtherApp calls
    std::vector<std::string> calls;        // "<Class>.<method>" of every tool call
    int deviceIdQueries = 0;
    int homeScreens = 0;                   // home-screen intents started
};

// Main thread (tests and the tool class).
DeviceState& Device();

// The data folder this install runs on, handed over by the client at start: the device id
// is derived from the machine's id and this folder, as a phone's is per install, so two
// folders on one machine are two accounts and one folder keeps its account. Sets the id
// at once and for every runtime reset after; an empty folder goes back to the machine's id
// alone.
void SetInstallFolder(const std::filesystem::path& dataDir);
// The install folder as set (absolute and normalised), or empty.
std::filesystem::path InstallFolder();

// The reachability the engine reports, from the device's network state.
bool NetworkReachable();

}  // namespace platform
