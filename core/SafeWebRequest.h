#pragma once
// Web delivery of bundles: a download queue of "safe" requests that shares one request per
// address, runs at most ten at once, repeats requests that timed out (408, 504), mirrors
// downloaded files into a cache under the persistent data folder, and asks the player
// whether to retry or quit when a download fails.
//
// Every cache path stays inside the cache folder: addresses outside the content server,
// and paths that would climb out, are not cached. A downloaded bundle is used only once its
// file hash matches the manifest the bundle manager holds.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/SingletonComponent.h"
#include "engine/Routine.h"
#include "engine/assets/AssetBundle.h"
#include "engine/net/WebRequest.h"

namespace KStore {

class SafeWebRequest : public std::enable_shared_from_this<SafeWebRequest> {
public:
    using Callback = std::function<void(const std::shared_ptr<SafeWebRequest>&)>;
    static constexpr int kAttempts = 3;
    static constexpr int kTimeoutSeconds = 30;

    explicit SafeWebRequest(std::string url) : URL(std::move(url)) {}
    virtual ~SafeWebRequest() = default;

    std::string URL;
    std::shared_ptr<engine::WebRequest> request;
    std::vector<Callback> OnComplete;
    std::vector<Callback> OnError;
    int ResponseCode = 0;
    bool IsComplete = false;
    // The reply body, kept after the engine request is released.
    engine::Bytes data;

    virtual engine::Routine Get(std::string url, bool useVer);
    // The cache path of an address under the content server, without its query; the empty
    // text for an address that is not cached.
    static std::string GetSavePath(const std::string& url);
    // Deletes the cached file and its other versions ("name_<version>.ext" beside it).
    static void RemoveOldFile(const std::string& filePath);
    std::string ConvertURL(const std::string& url);
    void Destroy();

    // "?v=" and the whole seconds since 0001-01-01 UTC.
    static std::string VersionQuery();
    // True for a plain file name (no folder, no climbing, no drive, query or "%" escape).
    static bool IsPlainFileName(const std::string& name);

protected:
    // Up to kAttempts GETs of the address; a 408 or 504 with an attempt left repeats.
    engine::Routine Fetch(std::string address);
    void Call(std::vector<Callback>& list);
    static bool WriteCache(const std::string& path, const engine::Bytes& bytes);
};

class SafeAssetBundleRequest : public SafeWebRequest {
public:
    using SafeWebRequest::SafeWebRequest;
    std::shared_ptr<engine::AssetBundle> assetBundle;
    engine::Routine Get(std::string url, bool useVer) override;
};

class SafeWebRequestManager : public SingletonComponent<SafeWebRequestManager> {
public:
    static constexpr int DOWNLOAD_LIMIT = 10;
    using FileDone = std::function<void(SafeWebRequest*)>;
    using BundleDone = std::function<void(SafeAssetBundleRequest*)>;
    // The failure dialog (title, text, confirm, cancel, answer(confirmed)); the SDK's
    // install points it at the SDK wrapper's modal. Unconnected, a failure is answered as
    // cancelled (logged once).
    using DialogSig = void(const std::string&, const std::string&, const std::string&, const std::string&,
                           std::function<void(bool)>);
    using Dialog = std::function<DialogSig>;
    static void SetDialog(Dialog dialog);
    // What "退出" does besides cancelling (the SDK's install: the SDK wrapper quits the game).
    static void SetQuit(std::function<void()> quit);
    // The names of the two still at their unconnected default.
    static void UnconnectedLinks(std::vector<std::string>& out);

    static void Download(const std::string& url, FileDone complete);
    // The bundle form (a plain file request under the same address answers it with none).
    static void DownloadBundle(const std::string& url, BundleDone complete);

    void Update() override;

    std::map<std::string, std::shared_ptr<SafeWebRequest>> Downloaders;
    std::vector<std::shared_ptr<SafeWebRequest>> DownloadList;
    std::deque<std::shared_ptr<SafeWebRequest>> WaitingQueue;
    std::vector<std::shared_ptr<SafeWebRequest>> ErrorList;
    bool WillRetry = false;
    bool WillCancel = false;
    bool IsShowDialog = false;

private:
    void Add(const std::string& url, bool bundle, SafeWebRequest::Callback complete);
    void OnFinished(const std::shared_ptr<SafeWebRequest>& request);
    void OnFailed(const std::shared_ptr<SafeWebRequest>& request);
    static void Start(const std::shared_ptr<SafeWebRequest>& request);
};

}  // namespace KStore
