#pragma once
// Where the client's start-up reaches the hot update: creating the front end and the
// manager at boot, stepping it every frame, ending it at quit, and finishing an install a
// crash interrupted before anything reads the downloaded files.
#include <functional>
#include <string>

namespace KStore::HotUpdate {

struct HotUpdateLinks {
    // Connects AppManager's hot-update links and the front end's own links.
    static void Install();
    // The system browser of the stand-in device.
    static void OpenInBrowser(const std::string& url);
    // Headless runs: a line for every status text, whole per cent of progress and dialog.
    static inline std::function<void(const std::string& line)> report;
};

}  // namespace KStore::HotUpdate
