#pragma once
// The game's front end of the update states: every outcome becomes a progress value, a
// status text or a two-button dialog, raised as events the host binds to the start-up
// screen; it also carries the address state's two server operations and reloads tables and
// bundles after new data has landed.
#include <any>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Event.h"

namespace KStore::HotUpdate {

class BlockRangeListDownloader;

class GameUpdateHandler {
public:
    using Action = std::function<void()>;
    float curProgress = 0;
    engine::Event<float> onProgressChanged;
    engine::Event<std::string> onStateInfoChanged;
    engine::Event<std::string, Action, std::string, Action, std::string, std::string> onPopupDialog;

    // What the front end reaches outside itself; the client's start-up connects them (each
    // new handler starts from `Links::Get()`). One that nothing connected logs once and
    // answers as failure; translating then leaves the text as it is.
    struct Links {
        // Command 21 with an empty object; answered on the main thread as (success, text).
        std::function<void(std::function<void(bool, const std::string&)>)> requestResServerInfo;
        std::function<void(const std::string& url)> openUrl;  // the system browser
        std::function<void()> quit;
        std::function<void()> reloadData;  // tables, asset catalogue, bundle cache
        std::function<void()> loadCodePatch;
        // The gt_join_system analytics event: system id and name, accessory id and name, the
        // three results and the scene.
        std::function<void(int, const std::string&, int, const std::string&, const std::string&, const std::string&,
                           const std::string&, int)>
            gtJoinSystem;
        std::function<std::string(const std::string&)> translate;

        // The links in use; a runtime reset restores the defaults.
        static Links& Get();
        static Links Defaults();
        // The names of the links still at their unconnected default.
        void UnconnectedLinks(std::vector<std::string>& out) const;
    };
    Links links = Links::Get();

    void Setup();
    void SetProgress(float progress);
    void SetStateInfo(const std::string& info);
    void PopupDialog(const std::string& content, Action actionOnLeft, const std::string& textOnLeft,
                     Action actionOnRight, const std::string& textOnRight, const std::string& title);
    // The second button quits ("退出游戏").
    void PopupDialog(const std::string& content, Action actionOnLeft, const std::string& textOnLeft,
                     const std::string& title);
    void AskForDown(Action callBack, const BlockRangeListDownloader* obj);
    void ShowAppDownLoad(Action callBack);
    void ForceDownload();
    void OptionDownload(Action callBack);
    void Connect(const std::function<void(std::any)>& callBack);
    void Request(std::function<void(std::any)> callBack);
    void ReloadData();
    void ShowNewVersion();

    // Parses the address reply into the address state's record (also for tests).
    static std::any ParseResUrlReply(bool success, const std::string& text);

private:
    std::string T(const std::string& text) const;
    void RetryDialog(const std::string& text);
    void OpenClientPackage();
    void Quit();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Counts the native loading indicators shown during blocking downloads.
class KULoadingHandler {
public:
    static constexpr int DELAY_SHOW_LOADING = 0;
    static std::shared_ptr<KULoadingHandler> ShowLoading(int timeOut);
    void HideLoading();
    static void HideAllLoading();
    static void Destroy() { HideAllLoading(); }
    static std::size_t Count();
};

}  // namespace KStore::HotUpdate
