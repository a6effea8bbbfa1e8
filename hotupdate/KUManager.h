#pragma once
// The hot update run once per launch before login: a linear machine of seven states that
// checks the packaged data, asks for the resource and CDN addresses, reads the newest
// resource version, offers a new client and downloads the changed resources.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Event.h"
#include "hotupdate/CDNSwitcher.h"

namespace KStore::HotUpdate {

class KUBaseState {
public:
    virtual ~KUBaseState() = default;
    virtual void Enter() {}
    virtual bool Execute() { return true; }
    virtual void Exit() {}
    virtual bool IsForceOverAndEnterGame() { return false; }
};

class KUManager : public KStore::Singleton<KUManager> {
public:
    enum class KUState {
        ClientRes = 0,
        GetUrl = 1,
        RequestList = 2,
        NewAppDown = 3,
        ResUpdate = 4,
        CheckSubPackage = 5,
        CheckSubPackageSilent = 6
    };
    enum class eClientUpdateType { None = 0, Force = 1, Option = 2 };

    KUManager();
    ~KUManager();

    std::string WebBasePath;
    std::string ExternalFilePath;
    std::map<KUState, std::unique_ptr<KUBaseState>> m_statusMechine;
    KUBaseState* m_curStatusMechine = nullptr;
    KUState m_curStatus = KUState::ClientRes;
    int appVersion = 0;
    std::int64_t resVersion = 0;
    static inline bool isLog = false;
    std::vector<std::string> res_url;
    std::string cdn_url;
    HotUpdate::CDNSwitcher CDNSwitcher{10, 300, 5};
    std::string client_pakeage_url;
    std::string relative_path;
    std::int64_t version = 0;
    eClientUpdateType update_type = eClientUpdateType::None;
    // The SHA-256 (lower-case hexadecimal) of the remote pack's header as the resource list
    // named it, and whether that list is trusted to name it.
    std::string headerDigest;
    bool headerDigestTrusted = false;
    // The digest that came with the resource-address reply from the game server, if any.
    std::string serverHeaderDigest;
    // The sub-package packs' header digests by version, from the same reply.
    std::map<int, std::string> subPackageHeaderDigests;
    static inline std::function<int()> netWorkStateFunc;
    bool isAsk = false;
    bool is4GDown = false;
    int channelId = 0;

    // The platform folder names of pack paths, compared without regard to case.
    static inline const std::set<std::string> AllPlatformPaths = {"Android", "iOS", "PC"};
    static bool IsPlatformFolder(const std::string& name);  // one of AllPlatformPaths, any case
    static constexpr const char* PlatformPath = "Android";

    std::string requestUrl() const { return cdn_url + "/" + relative_path; }
    std::string LogFilePath() const;
    std::string ExtractRecord() const { return ExternalFilePath + "/ExtractRecord.dat"; }
    std::string DownloadCache() const { return ExternalFilePath + "/DownloadCache"; }
    static int netWorkState();

    void Init();
    bool UpdateStateMachine();
    void TryAgain();
    void DoDestroy();
    void ReadRecordText();
    void SaveRecordText();
    void RemoveAllData();
    void CDNSwitcher_onChanged(const std::string& url);
    static void SetNetWorkStateFunc(std::function<int()> func) { netWorkStateFunc = std::move(func); }
    int CheckAvailableSpace() const;
    // Tests and the front end: the current state object.
    KUBaseState* CurrentState() const { return m_curStatusMechine; }

private:
    void InitStateMachine();
    void Clear();
    engine::EventHandle cdnHandle_ = 0;
};

}  // namespace KStore::HotUpdate
