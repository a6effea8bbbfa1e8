#pragma once
// Where the client's start-up reaches the hot update: creating the front end and the
// manager at boot, stepping it every frame, ending it at quit, and finishing an install a
// crash interrupted before anything reads the downloaded files.
namespace KStore::HotUpdate {

struct HotUpdateLinks {
    // Connects AppManager's hot-update links and the front end's own links.
    static void Install();
};

}  // namespace KStore::HotUpdate
