/*
 * Runs the start-up update as a linear state machine and holds what its states share: addresses,
 * versions and header digests. Init opens the log, loads the recorded versions, then builds and
 * enters the first state; after that UpdateStateMachine is called repeatedly until it returns
 * true. A state ends by returning true from Execute, which either enters the next enum value or,
 * on a forced end, closes the machine. TryAgain rebuilds the states from the first one, so
 * pointers to old state objects die there. The CDN subscription feeds cdn_url from Init until
 * DoDestroy.
 */
#include "hotupdate/KUManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/AppInfo.h"
#include "core/AssetPathDefine.h"
#include "core/GameSetting.h"
#include "core/SettingManager.h"
#include "engine/DateTime.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "hotupdate/KUStates.h"
#include "hotupdate/KUSubPackage.h"
#include "hotupdate/KUTool.h"
#include "platform/Device.h"
#include "platform/Network.h"

namespace KStore::HotUpdate {
namespace fs = std::filesystem;

KUManager::KUManager() {
    WebBasePath = engine::Paths::PersistentDataDir().string();
    ExternalFilePath = (engine::Paths::PersistentDataDir() / "http_res").string();
}

KUManager::~KUManager() {
    if (cdnHandle_) CDNSwitcher.onChanged.Remove(cdnHandle_);
}

// Both sides are lowered before comparing, so "android" and "ANDROID" match the listed "Android".
// The lambda takes unsigned char because std::tolower is undefined for negative char values.
bool KUManager::IsPlatformFolder(const std::string& name) {
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    const std::string key = lower(name);
    return std::any_of(AllPlatformPaths.begin(), AllPlatformPaths.end(),
                       [&](const std::string& folder) { return lower(folder) == key; });
}

std::string KUManager::LogFilePath() const { return (fs::path(WebBasePath) / "update_log.txt").string(); }

// A function set through SetNetWorkStateFunc takes precedence over the device's value. The states
// read 0 as no network, 1 as mobile data and 2 as Wi-Fi.
int KUManager::netWorkState() {
    if (netWorkStateFunc) return netWorkStateFunc();
    return platform::Device().networkState;
}

int KUManager::CheckAvailableSpace() const { return static_cast<int>(platform::FreeDiskSpaceMiB()); }

void KUManager::Init() {
    AppInfo::Init();
    KUTool::Init(LogFilePath());
    KUTool::Log("\n\n=========================================================================");
    KUTool::Log("=========================================================================");
    KUTool::Log(engine::Format("path {0}", WebBasePath));
    KUTool::Log(engine::Format("游戏进入更新状态  时间 {0}", engine::DateTime::Now().ToString()));
    KUTool::Log(engine::Format("包体 GameVersion {0} ResVersion {1} DebugMode {2} UpdateMode {3} Encrypt {4}",
                               AppInfo::game_version(), AppInfo::res_version(), "False",
                               GameSetting::hotUpdateMode ? "True" : "False", GameSetting::encrypt ? "True" : "False"));
    // The recorded versions must be loaded before the first Execute, because the unpacking state
    // compares appVersion with the package's version. InitStateMachine calls Clear, which leaves
    // both recorded versions alone.
    ReadRecordText();
    InitStateMachine();
    // Dropping the earlier handle first keeps a repeated Init from subscribing twice; 0 stands for
    // no subscription.
    if (cdnHandle_) CDNSwitcher.onChanged.Remove(cdnHandle_);
    cdnHandle_ = CDNSwitcher.onChanged.Add([this](std::string url) { CDNSwitcher_onChanged(url); });
    KUAllSubPackageManager::Instance().DoDestory();
    KUAllSubPackageManager::Instance().Init();
    StreamingAssets::Initialize();
}

// Forgets what the servers said in the previous attempt. The recorded versions and the mobile-data
// question and answer (isAsk, is4GDown) are kept, so they survive a retry.
void KUManager::Clear() {
    res_url.clear();
    cdn_url.clear();
    client_pakeage_url.clear();
    version = 0;
    update_type = eClientUpdateType::None;
    headerDigest.clear();
    headerDigestTrusted = false;
    serverHeaderDigest.clear();
    subPackageHeaderDigests.clear();
}

void KUManager::InitStateMachine() {
    Clear();
    // The raw pointer refers into the map, so it is cleared before the map destroys the old
    // states.
    m_curStatusMechine = nullptr;
    m_statusMechine.clear();
    m_curStatus = KUState::ClientRes;
    m_statusMechine[KUState::ClientRes] = std::make_unique<KUClientResState>();
    m_statusMechine[KUState::GetUrl] = std::make_unique<KUGetUrlState>();
    m_statusMechine[KUState::RequestList] = std::make_unique<KURequestListState>();
    m_statusMechine[KUState::NewAppDown] = std::make_unique<KUNewAppDownState>();
    m_statusMechine[KUState::ResUpdate] = std::make_unique<KUResUpdateState>();
    m_statusMechine[KUState::CheckSubPackage] = std::make_unique<KUCheckSubPackageState>();
    m_statusMechine[KUState::CheckSubPackageSilent] = std::make_unique<KUCheckSubPackageSilentState>();
    m_curStatusMechine = m_statusMechine[m_curStatus].get();
    m_curStatusMechine->Enter();
}

bool KUManager::UpdateStateMachine() {
    // One step per call: a state that completes hands over to the next, which runs next time.
    if (!m_curStatusMechine) return true;
    KUBaseState* state = m_curStatusMechine;
    if (!state->Execute()) return false;
    if (m_curStatusMechine != state) return false;  // a retry rebuilt the machine meanwhile
    state->Exit();
    // A forced end skips the remaining states. Otherwise the number goes up by one: ClientRes 0
    // leads to GetUrl 1, while CheckSubPackageSilent 6 leads to 7, which has no entry and so ends
    // the machine. DoDestroy then calls Exit on the last state a second time, so an Exit must
    // tolerate being repeated.
    if (!state->IsForceOverAndEnterGame()) {
        m_curStatus = static_cast<KUState>(static_cast<int>(m_curStatus) + 1);
        auto it = m_statusMechine.find(m_curStatus);
        if (it != m_statusMechine.end()) {
            m_curStatusMechine = it->second.get();
            m_curStatusMechine->Enter();
            return false;
        }
    }
    DoDestroy();
    return true;
}

void KUManager::TryAgain() {
    if (m_curStatusMechine) m_curStatusMechine->Exit();
    KUTool::Log("=========================更新失败，重试");
    InitStateMachine();
}

void KUManager::DoDestroy() {
    KUTool::Log("退出热更状态机");
    if (m_curStatusMechine) m_curStatusMechine->Exit();
    if (cdnHandle_) {
        CDNSwitcher.onChanged.Remove(cdnHandle_);
        cdnHandle_ = 0;
    }
    m_curStatusMechine = nullptr;
    m_statusMechine.clear();
}

void KUManager::ReadRecordText() {
    appVersion = AppInfo::appVersion();
    resVersion = AppInfo::resVersion();
    KUTool::Log(engine::Format("===========读取记录 appVersion {0} resVersion {1}", appVersion, resVersion));
}

void KUManager::SaveRecordText() {
    AppInfo::SaveAll(appVersion, resVersion);
    KUTool::Log(engine::Format("===========保存记录 appVersion {0} resVersion {1}", appVersion, resVersion));
}

// Deletes the stored record and the whole http_res folder, including staged files, block cache and
// head files. The appVersion and resVersion fields keep their old values here, so the caller sets
// them afterwards.
void KUManager::RemoveAllData() {
    AppInfo::DelRecord();
    AppInfo::Init();
    std::error_code ec;
    if (fs::exists(ExternalFilePath, ec)) fs::remove_all(ExternalFilePath, ec);
    if (ec) KUTool::LogError(engine::Format("删除文件失败 {0}", ec.message()));
    FilePath::Clear();
}

void KUManager::CDNSwitcher_onChanged(const std::string& url) { cdn_url = url; }

}  // namespace KStore::HotUpdate
