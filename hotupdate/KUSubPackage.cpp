/*
 * Fetches the files of a separately versioned resource pack that the installation lacks, either
 * the whole pack through a small state machine or single files at the moment they are needed. The
 * whole-pack path gets the pack header, has a worker look for absent files, downloads their blocks
 * and records the version. It is stepped by the explicit update state or by a per-frame silent
 * routine. The on-demand path reads the same header, built into a lookup table, and shares the
 * downloader factory, so both write to the same folder and extract record. Worker results cross
 * threads through a locked struct plus an atomic next step, which Execute picks up.
 */
#include "hotupdate/KUSubPackage.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "core/AssetPathDefine.h"
#include "core/GameSetting.h"
#include "core/RoutineRunner.h"
#include "core/ThreadManager.h"
#include "engine/FileIO.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/assets/AssetBundle.h"
#include "engine/codec/Json.h"
#include "hotupdate/BlockRangeListDownloader.h"
#include "hotupdate/GameUpdateHandler.h"
#include "hotupdate/KUStates.h"
#include "hotupdate/KUTool.h"
#include "hotupdate/RPKHeaderLoader.h"

namespace KStore::HotUpdate {
namespace fs = std::filesystem;
using namespace KStore::RPK;

namespace {

KUManager& Mgr() { return KUManager::Instance(); }
KUAllSubPackageManager& SPMgr() { return KUAllSubPackageManager::Instance(); }

bool SubPackagesOn() { return GameSetting::dwpBuildPackage; }

// The block cache of the sub-package, inside the update's block cache.
std::string SubPackageCache() {
    // The version in the name keeps blocks of different pack versions apart. The folder lies
    // inside the update's cache, so FinishUpdate removes it along with the rest.
    return Mgr().DownloadCache() + "/subPackage" + std::to_string(GameSetting::dwpVersion);
}

// A downloader of sub-package files: only missing files are added, written in place, each
// verified file recorded in "ExtractRecord.dat" for the next resource update's merge.
std::shared_ptr<BlockRangeListDownloader> MakeDownloader(std::vector<BlockRange> blocks) {
    KUManager& m = Mgr();
    auto down = std::make_shared<BlockRangeListDownloader>(std::move(blocks), SPMgr().requestUrl(), m.ExternalFilePath,
                                                           SubPackageCache(), &m.CDNSwitcher);
    down->overrideFile = false;
    down->CompletedUnzipFile.Add([](const RPKFileInfo& info) {
        const std::string path = BlockRangeRequest::ProcessPlatformFolder(info.file);
        // Preset for the case where KUInstall::Go() returns false: the append is then skipped by
        // the short circuit and cannot fill in a reason.
        std::string why = "ended before the record";
        if (!KUInstall::Go() || !engine::AppendToFile(Mgr().ExtractRecord(), path + ":" + HashUtils::BytesToHexString(info.hash) + "\n", why))
            engine::Log::Error("ExtractRecord 写入失败 " + why);
    });
    return down;
}

}  // namespace

// ======================================================================================
// the manager
// ======================================================================================

KUAllSubPackageManager::KUAllSubPackageManager() : resUpdateState(std::make_unique<KUSPResUpdateState>()) {}

KUAllSubPackageManager::~KUAllSubPackageManager() {
    // The handler captures this, so it must not outlive the object. HasInstance covers a shutdown
    // in which KUManager goes first.
    if (cdnHandle_ && KUManager::HasInstance()) KUManager::Instance().CDNSwitcher.onChanged.Remove(cdnHandle_);
}

int KUAllSubPackageManager::GameSetting_dwpVersion() { return GameSetting::dwpVersion; }
int KUAllSubPackageManager::version() { return GameSetting::dwpVersion; }
std::string KUAllSubPackageManager::RecordFilePath() const { return Mgr().WebBasePath + "/subPackageRecord.txt"; }
std::string KUAllSubPackageManager::ExternalFilePath() const { return Mgr().ExternalFilePath; }

std::string KUAllSubPackageManager::requestUrl() const {
    // Built from the current cdn_url on each call, which is why the CDN handlers call this again
    // instead of using the address passed to them. Version 7 gives
    // "<cdn_url>/while_playing_update/7/7.rpk".
    return engine::Format("{0}/while_playing_update/{1}/{1}.rpk", Mgr().cdn_url, GameSetting::dwpVersion);
}

std::string KUAllSubPackageManager::HeadFilePath() const {
    return engine::Format("{0}/subPackageHeadFile{1}.dat", Mgr().ExternalFilePath, GameSetting::dwpVersion);
}

void KUAllSubPackageManager::Init() {
    ReadRecordText();
    // This already enters the download state, which hooks CDN switches, but nothing is fetched
    // until UpdateStateMachine is called.
    if (!IsAllDownFinish()) InitStateMachine();
}

void KUAllSubPackageManager::ReadRecordText() {
    // Stays 0 when the record is absent, empty, not a JSON object, or holds the version as
    // anything but a string.
    resVersion = 0;
    if (auto text = engine::ReadFileText(RecordFilePath()); text && !text->empty()) {
        auto json = engine::JsonText::ParseOrdered(*text, nullptr);
        if (json && json->is_object() && json->contains(RES_VERSION_KEY) && (*json)[RES_VERSION_KEY].is_string()) {
            const std::string v = (*json)[RES_VERSION_KEY].get<std::string>();
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            // The whole string must be a number: "12" gives 12, while "12a" stops at the "a" and
            // leaves 0.
            if (!v.empty() && end && *end == '\0') resVersion = static_cast<int>(n);
        }
    }
    KUTool::Log(engine::Format("===========读取记录  分包版本 {0}", resVersion));
}

void KUAllSubPackageManager::SaveRecordText() {
    engine::OrderedJson j;
    // Written as a string because ReadRecordText ignores a numeric value.
    j[RES_VERSION_KEY] = std::to_string(resVersion);
    std::string why = "ended before the record";
    // Written whole through a temporary name: a crash never leaves half a record.
    if (!KUInstall::Go() || !engine::WriteFileAtomically(RecordFilePath(), j.dump(), why))
        engine::Log::Error(engine::Format("WriteAllText Exception {0}", why));
    KUTool::Log(engine::Format("===========保存记录 resVersion {0}", resVersion));
}

// Only ResUpdate is registered, so the machine ends after that one state. Enter runs at once and a
// state already running is not exited here, which is why TryAgain and StartSilentDownload leave
// the old one first. The map holds plain pointers; resUpdateState keeps ownership.
void KUAllSubPackageManager::InitStateMachine() {
    m_statusMechine.clear();
    m_curStatus = KUState::ResUpdate;
    m_statusMechine[KUState::ResUpdate] = resUpdateState.get();
    m_curStatusMechine = resUpdateState.get();
    m_curStatusMechine->Enter();
}

// Runs one step. True means there is nothing more to run: either no machine is set up or its last
// state has just ended.
bool KUAllSubPackageManager::UpdateStateMachine() {
    if (!m_curStatusMechine) return true;
    KUBaseState* state = m_curStatusMechine;
    if (!state->Execute()) return false;
    // A report callback inside Execute may call DoDestory, which has then already exited the state
    // and cleared the pointer. Going on would exit it again and advance a machine that was torn
    // down; the next call returns true instead.
    if (m_curStatusMechine != state) return false;
    state->Exit();
    m_curStatus = static_cast<KUState>(static_cast<int>(m_curStatus) + 1);
    auto it = m_statusMechine.find(m_curStatus);
    if (it != m_statusMechine.end()) {
        m_curStatusMechine = it->second;
        m_curStatusMechine->Enter();
        return false;
    }
    // m_curStatusMechine still points to the state just left, so its Exit runs a second time here.
    // KUSPResUpdateState::Exit allows that, because by then its CDN handle is 0 and downList is
    // empty.
    DoDestory();
    return true;
}

// Starts over from the Check step. The silent flag and run number are left alone, so a silent
// routine under way goes on driving the restarted machine.
void KUAllSubPackageManager::TryAgain() {
    if (m_curStatusMechine) m_curStatusMechine->Exit();
    KUTool::Log("=========================更新失败，重试");
    InitStateMachine();
}

// Also works with nothing running. The state object itself survives, so InitStateMachine can enter
// it again.
void KUAllSubPackageManager::DoDestory() {
    if (m_curStatusMechine) m_curStatusMechine->Exit();
    m_statusMechine.clear();
    m_curStatusMechine = nullptr;
    m_SilentDownloading = false;
    ++silentRun_;  // a running silent routine ends at its next frame
}

void KUAllSubPackageManager::StartSilentDownload() {
    if (IsAllDownFinish()) return;
    // Must come before the flag is set, because it clears m_SilentDownloading. It also raises
    // silentRun_, which retires an earlier routine: one started as run 3 sees 4 at its next frame
    // and ends.
    DoDestory();
    InitStateMachine();
    m_SilentDownloading = true;
    KUTool::Log("启动静默分包更新...");
    // The run number is a parameter, not a capture: parameters are copied into the coroutine
    // frame, whereas captures would die with this temporary lambda at the first suspension.
    RoutineRunner::Run([](int run) -> engine::Routine {
        for (;;) {
            // Checked again each frame, since the manager may be destroyed while the routine is
            // suspended.
            if (!KUAllSubPackageManager::HasInstance()) co_return;
            auto& self = KUAllSubPackageManager::Instance();
            if (!self.m_SilentDownloading || self.silentRun_ != run) co_return;
            if (self.UpdateStateMachine()) {
                self.m_SilentDownloading = false;
                co_return;
            }
            co_await engine::NextFrame{};
        }
    }(silentRun_));
}

// Loads the pack header into header_ and then calls back with it, empty on failure. With
// `synchronous` the result is expected in Header() on return, which SupplymentDownloader::Table
// relies on.
void KUAllSubPackageManager::LoadHeader(std::function<void(const std::optional<RPKHeader>&)> callback, bool synchronous) {
    KUManager& m = Mgr();
    // Over plain http the header counts only with the digest the game server named for it.
    auto digest = m.subPackageHeaderDigests.find(GameSetting::dwpVersion);
    auto check = RPKHeaderLoader::DigestCheck(digest == m.subPackageHeaderDigests.end() ? "" : digest->second,
                                              requestUrl().rfind("https://", 0) == 0);
    // Only one handle is kept, so the subscription of an earlier load has to go before it is
    // overwritten.
    if (cdnHandle_) m.CDNSwitcher.onChanged.Remove(cdnHandle_);
    cdnHandle_ = m.CDNSwitcher.onChanged.Add([this](std::string) {
        if (headerLoader_) headerLoader_->SetUrl(requestUrl());
    });
    auto loader = std::make_shared<RPKHeaderLoader>(
        requestUrl(), HeadFilePath(),
        [this, callback](std::optional<RPKHeader> h) {
            header_ = std::move(h);
            // Unsubscribed before the callback runs: a callback that starts another load stores a
            // new handle, which a later removal would wrongly drop.
            if (cdnHandle_) {
                Mgr().CDNSwitcher.onChanged.Remove(cdnHandle_);
                cdnHandle_ = 0;
            }
            if (callback) callback(header_);
        },
        synchronous, &m.CDNSwitcher, check);
    // Stored before the start so that a CDN switch during the load finds it. The local pointer
    // keeps this loader alive through StartLoad even if the callback begins another load and
    // replaces headerLoader_.
    headerLoader_ = loader;
    loader->StartLoad();
}

bool KUAllSubPackageManager::IsForceDownSubPackage() { return StaticVariable::IsForceDownSubPackage; }

void KUAllSubPackageManager::SetForceDownSubPackage(bool value) {
    // States 5 and 6 choose by this flag who drives the download, so whatever runs under the old
    // mode is stopped first.
    DoDestory();
    StaticVariable::IsForceDownSubPackage = value;
}

// Tells whether files are still outstanding. It only logs; no download is started here.
bool KUAllSubPackageManager::ForceDownSubPackage() {
    if (IsAllDownFinish()) return false;
    engine::Log::Error("调用强制下载提示框");
    return true;
}

void KUAllSubPackageManager::DownloadStop() {
    // Leaves the state at None, so the machine keeps being stepped and reports None until
    // DownloadResume or DownloadRun moves it on.
    resUpdateState->DownloadPause();
}

void KUAllSubPackageManager::DownloadResume() { resUpdateState->DownloadResume(); }

void KUAllSubPackageManager::DownloadRun() {
    KUManager& m = Mgr();
    // With is4GDown unset, an earlier question was never agreed to. Clearing isAsk lets it be
    // asked again instead of leaving the download waiting.
    if (KUManager::netWorkState() == 1 && m.isAsk && !m.is4GDown) m.isAsk = false;
    resUpdateState->ChangeToDownContinueState();
}

// Called by the state's Finish after the version is recorded, so a stop between the two leaves
// surplus files behind, not an unfinished download without its cache. The whole update cache goes,
// not just the sub-package's part.
void KUAllSubPackageManager::FinishUpdate() {
    KUTool::Log("分包全部下载完毕");
    std::error_code ec;
    if (fs::exists(HeadFilePath(), ec) && KUInstall::Go()) fs::remove(HeadFilePath(), ec);
    if (fs::exists(Mgr().DownloadCache(), ec) && KUInstall::Go()) fs::remove_all(Mgr().DownloadCache(), ec);
}

// ======================================================================================
// states 5 and 6
// ======================================================================================

void KUCheckSubPackageState::Enter() { KUTool::Log("检查显式分包更新..."); }

bool KUCheckSubPackageState::Execute() {
    auto& sp = SPMgr();
    // Steps the sub-package machine once per call and holds the update at this state until that
    // machine ends. Init must have set the machine up, otherwise UpdateStateMachine returns true
    // at once. In every other case the update moves straight on.
    if (SubPackagesOn() && !sp.IsAllDownFinish() && StaticVariable::IsForceDownSubPackage) return sp.UpdateStateMachine();
    return true;
}

void KUCheckSubPackageState::Exit() {
    // Does little after a normal end, but interrupts the download when the state is left early.
    if (KUAllSubPackageManager::HasInstance()) SPMgr().DoDestory();
}

bool KUCheckSubPackageSilentState::Execute() {
    auto& sp = SPMgr();
    // The opposite test of IsForceDownSubPackage to state 5, so one setting never starts both. The
    // state ends at once while the silent routine carries on in later frames.
    if (SubPackagesOn() && GameSetting::dwpSilentDown && !sp.IsAllDownFinish() && !StaticVariable::IsForceDownSubPackage)
        sp.StartSilentDownload();
    return true;
}

// ======================================================================================
// the download state
// ======================================================================================

KUSPResUpdateState::~KUSPResUpdateState() { *alive_ = false; }

void KUSPResUpdateState::Report(OutState s, std::function<void()> cb) {
    // The pointer is null until DownList has created a downloader, and Exit releases the object,
    // so callbacks should not keep it.
    if (outState) outState(s, downList.get(), std::move(cb));
}

void KUSPResUpdateState::Enter() {
    // Set here and not at construction, because the manager creates this state inside its own
    // constructor, when its instance is not yet complete.
    kuMar = &SPMgr();
    KUTool::Log("-----------分包资源更新");
    state = State::Check;
    // Drops a step that a comparison from an earlier run left behind untaken.
    work_->next = -1;
    Report(OutState::Enter);
    HookCdn();
}

void KUSPResUpdateState::OnCdnChange(const std::string&) {
    if (downList && kuMar) downList->SetUrl(kuMar->requestUrl());
}

void KUSPResUpdateState::Exit() {
    UnhookCdn();
    if (downList) {
        InterruptDownload(*downList);
        downList.reset();
    }
}

// One step per call; false until Finish is reached or sub-packages are switched off. Steps that
// wait for a callback or a worker park in None.
bool KUSPResUpdateState::Execute() {
    if (!SubPackagesOn()) {
        Report(OutState::Finish);
        return true;
    }
    // The worker never writes `state` itself. The exchange takes its request exactly once and puts
    // back -1, meaning no request.
    if (int next = work_->next.exchange(-1); next >= 0) state = static_cast<State>(next);
    switch (state.load()) {
        case State::None: Report(OutState::None); break;
        case State::Check:
            Report(OutState::Check);
            state = kuMar->resVersion == GameSetting::dwpVersion ? State::Finish : State::DownHeadFile;
            break;
        case State::DownHeadFile:
            Report(OutState::DownHeadFile);
            // A header loaded earlier, for example before a retry, is used again without another
            // request.
            if (kuMar->Header()) {
                state = State::Comparison;
            } else {
                // Set before the load begins, so that a callback arriving during LoadHeader is not
                // overwritten by None.
                state = State::None;
                std::weak_ptr<bool> alive = alive_;
                kuMar->LoadHeader(
                    [this, alive](const std::optional<RPKHeader>& h) {
                        if (!alive.expired()) state = h ? State::Comparison : State::DownError;
                    },
                    false);
            }
            break;
        case State::Comparison: ComparisonStep(); break;
        case State::AskForDown: AskForDownStep(); break;
        case State::NoReachable:
            if (KUManager::netWorkState() != 0) state = State::DownContinue;
            break;
        case State::DownContinue: DownContinue(); break;
        case State::DownZips: DownZipsStep(); break;
        case State::DownLoading: Downloading(); break;
        case State::DownFinish:
            Report(OutState::DownFinish);
            DownsFinish();
            break;
        // The state stays DownError, so this is reported on each step until the retry callback
        // switches to DownContinue.
        case State::DownError: ReportWithRetry(OutState::DownError); break;
        case State::Finish: return FinishStep();
    }
    return false;
}

void KUSPResUpdateState::DownContinue() {
    // Must precede Resume: DownListFinish reacts only in DownLoading, so a completion raised
    // during Resume would otherwise be lost.
    state = State::DownLoading;
    if (downList) downList->Resume();
    else state = State::DownHeadFile;  // nothing planned yet: plan again
}

void KUSPResUpdateState::StartComparison() {
    // Header, path and result holder are handed over by value, so the worker touches no member of
    // this state and may outlive it.
    RPKHeader remote = *kuMar->Header();
    const std::string external = Mgr().ExternalFilePath;
    auto work = work_;
    ThreadManager::Instance().Run(
        [work, remote, external] {
            engine::Log::Warning("读取本地资源目录。");
            engine::Log::Warning("差异对比");
            auto begin = std::chrono::steady_clock::now();
            RPKDict dict(remote);
            std::vector<RPKFileInfo> missing;
            for (const auto& [path, info] : dict.Dict()) {
                std::error_code ec;
                // Presence alone decides; contents are not hashed. A file in the external folder
                // or among the packaged assets counts as installed.
                if (fs::exists(engine::Format("{0}/{1}", external, path), ec)) continue;
                if (StreamingAssets::Exists(path)) continue;
                missing.push_back(info);
            }
            std::vector<BlockRange> blocks = PlanDiffBlocks(remote, missing, begin);
            {
                std::lock_guard lock(work->lock);
                work->downLoadBlock = std::move(blocks);
            }
            // Set only after the blocks are stored, so when Execute sees the step, DownList finds
            // the complete plan.
            work->next = static_cast<int>(State::DownZips);
        },
        false);
}

void KUSPResUpdateState::DownList() {
    std::vector<BlockRange> blocks;
    {
        std::lock_guard lock(work_->lock);
        blocks = std::move(work_->downLoadBlock);
    }
    // No blocks means that no file was missing, so the version is recorded without creating a
    // downloader.
    if (blocks.empty()) {
        Finish();
        return;
    }
    std::int64_t total = 0;
    for (const auto& b : blocks) total += b.Length();
    // Set before Start for the same reason as in DownContinue, and the end is subscribed before
    // Start too, so an immediate completion is noticed.
    state = State::DownLoading;
    engine::Log::Warning(engine::Format("需要下载大小：{0}, block={1}", total, blocks.size()));
    downList = MakeDownloader(std::move(blocks));
    WatchDownloadEnd();
    downList->Start();
}

void KUSPResUpdateState::DownsFinish() {
    using DState = BlockRangeListDownloader::State;
    // Without a downloader nothing was left to fetch, which counts as success.
    const DState result = downList ? downList->state : DState::Success;
    switch (result) {
        case DState::Ask: state = State::AskForDown; return;
        case DState::Success:
            KUTool::Log("下载列表成功");
            Finish();
            return;
        default: break;
    }
    engine::Log::Error(engine::Format("下载列表出错 {0}", StateName(result)));
    // The specific failure is reported once here; the next step then reports the general
    // DownError, which carries the retry. A lost network instead waits in NoReachable and later
    // resumes the same downloader.
    switch (result) {
        case DState::IOError: state = State::DownError; Report(OutState::DownIOError); break;
        case DState::MD5Error: state = State::DownError; Report(OutState::DownMD5Error); break;
        case DState::NotReachable: state = State::NoReachable; Report(OutState::NoReachable); break;
        default: state = State::DownError; Report(OutState::DownError); break;
    }
}

void KUSPResUpdateState::Finish() {
    // SaveRecordText writes resVersion, so it has to be set first. The clean-up comes last because
    // it deletes the header file and the block cache.
    kuMar->resVersion = GameSetting::dwpVersion;
    kuMar->SaveRecordText();
    state = State::Finish;
    kuMar->FinishUpdate();
}

// ======================================================================================
// the on-demand downloader
// ======================================================================================

RPKDict* SupplymentDownloader::Table() {
    if (m_RPKDict) return &*m_RPKDict;
    auto& sp = SPMgr();
    // Loaded synchronously because the next line needs the result. A failure is not remembered, so
    // the next call tries again; a table once built is kept.
    if (!sp.Header()) sp.LoadHeader(nullptr, true);
    if (!sp.Header()) return nullptr;
    m_RPKDict.emplace(*sp.Header());
    return &*m_RPKDict;
}

// Paths the pack does not list are left out, so the result may be shorter than the input, and it
// is empty when no header could be had.
std::vector<RPKFileInfo> SupplymentDownloader::GetRPKFileInfos(const std::vector<std::string>& paths) {
    std::vector<RPKFileInfo> out;
    RPKDict* table = Table();
    if (!table) return out;
    for (const auto& p : paths)
        if (const RPKFileInfo* info = table->Dict().Find(p)) out.push_back(*info);
    return out;
}

// `completed` gets null when a limit refuses the request and when there are no blocks to fetch;
// `state` tells these apart. It runs before OnLoadCompleted.
void SupplymentDownloader::Load(const std::vector<std::string>& files, Completed completed, bool syncWait) {
    Completed done = [this, completed](BlockRangeListDownloader* d) {
        if (completed) completed(d);
        OnLoadCompleted(d);
    };
    // Counts calls since the last success. Were the limit 3, the fourth call would be refused and
    // reset the count, so the fifth would count as the first. A request with too many files still
    // uses up a call.
    if (++m_DownloadTimes > maxSupplementDownloadTimes) {
        m_DownloadTimes = 0;
        state = State::Fail;
        done(nullptr);
        return;
    }
    if (static_cast<int>(files.size()) > maxSupplementDownloadFileCount) {
        state = State::Fail;
        done(nullptr);
        return;
    }
    std::vector<RPKFileInfo> infos = GetRPKFileInfos(files);  // copies: the table keeps its offsets
    const int headerLength = SPMgr().Header() ? SPMgr().Header()->headerLength : 0;
    std::vector<BlockRange> blocks;
    if (!infos.empty()) blocks = BlockRangeListDownloader::GetBlockRanges(infos, headerLength);
    if (blocks.empty()) {
        engine::Log::Warning("blocks.Count == 0");
        state = State::Success;
        m_DownloadTimes = 0;
        done(nullptr);
        return;
    }
    auto down = MakeDownloader(std::move(blocks));
    down->SyncWait = syncWait;
    down->SetTimeout(syncWait ? maxSupplementDownloadCostTime : 0);
    // The handler is stored in the downloader's own event, so a shared pointer would form a cycle
    // and never free it. It also captures this, so this object must outlive its running downloads.
    std::weak_ptr<BlockRangeListDownloader> weak = down;
    down->Completed.Add([this, weak, done] {
        auto d = weak.lock();
        const bool ok = d && d->state == BlockRangeListDownloader::State::Success;
        state = ok ? State::Success : State::Fail;
        // A success starts the count of calls afresh.
        if (ok) m_DownloadTimes = 0;
        done(d.get());
    });
    // Finished downloads are dropped at the next Load and not in their Completed handler, where
    // removal could destroy a downloader still raising its event. The list is what keeps an
    // asynchronous download alive after Load returns.
    std::erase_if(m_Running, [](const auto& r) { return r->IsDone(); });
    m_Running.push_back(down);
    std::shared_ptr<KULoadingHandler> loading;
    if (syncWait) loading = KULoadingHandler::ShowLoading(0);
    down->Start();
    if (syncWait) KULoadingHandler::HideAllLoading();
}

void SupplymentDownloader::OnLoadCompleted(BlockRangeListDownloader* downloader) {
    // Null counts as unsuccessful, so refused and empty requests get here as well.
    if (!downloader || downloader->state != BlockRangeListDownloader::State::Success) SPMgr().ForceDownSubPackage();
}

bool SupplymentDownloader::IsNeedCheckRes() const {
    auto& sp = SPMgr();
    // A negative version turns the check off. A missing record reads as 0 and so leaves it on.
    if (sp.resVersion < 0 || !SubPackagesOn()) return false;
    return GameSetting::dwpSupplementUpdate && !sp.IsAllDownFinish();
}

void SupplymentDownloader::RemappingPath(SubPackageFileInfo::FileType type, const std::string& fileName,
                                         std::string& streamingPath, std::string& mappingPath) {
    // Any directory part is dropped: bundle "ui/main.ab" becomes "main.ab" below the asset bundle
    // folder for the packaged path, and below the type's own directory for the mapped one.
    const std::string name = fs::path(fileName).filename().string();
    using T = SubPackageFileInfo::FileType;
    const std::string streamingFolder = type == T::bundle ? AssetPathDefine::assetBundleFolder
                                        : type == T::video ? AssetPathDefine::videoFolderName
                                                           : "";
    streamingPath = streamingFolder + "/" + name;
    mappingPath = SubPackageFileInfo::GetDirectoryName(type) + "/" + name;
}

bool SupplymentDownloader::IsLackSubPackageRes(const std::string& streamingPath, const std::string& mappingPath) {
    std::error_code ec;
    if (StreamingAssets::Exists(streamingPath) ||
        fs::exists(engine::Format("{0}/{1}", Mgr().ExternalFilePath, mappingPath), ec))
        return false;
    // Asked last, because the first use may have to download the header synchronously. False
    // therefore means either that the file is present or that the pack cannot supply it.
    RPKDict* table = Table();
    if (table && table->Dict().Find(mappingPath)) {
        engine::Log::Error(engine::Format("检测到资源不存在 {0}", mappingPath));
        return true;
    }
    engine::Log::Error(engine::Format("检测无法补充下载 {0}", mappingPath));
    return false;
}

bool SupplymentDownloader::IsLackSubPackageRes(SubPackageFileInfo::FileType type, const std::string& fileName,
                                               std::string& mappingPath) {
    std::string streamingPath;
    RemappingPath(type, fileName, streamingPath, mappingPath);
    return IsLackSubPackageRes(streamingPath, mappingPath);
}

void SupplymentDownloader::CheckRes(SubPackageFileInfo::FileType type, const std::string& fileName, Completed completed,
                                    bool syncWait) {
    std::string mapping;
    if (IsNeedCheckRes() && IsLackSubPackageRes(type, fileName, mapping)) {
        Load({mapping}, std::move(completed), syncWait);
        return;
    }
    // The callback still runs when nothing is lacking, so a caller can continue from it in both
    // cases.
    if (completed) completed(nullptr);
}

void SupplymentDownloader::CheckBundle(const std::string& bundleName, const engine::AssetBundleManifest* manifest,
                                       Completed completed, bool syncWait) {
    std::vector<std::string> load;
    if (IsNeedCheckRes()) {
        std::vector<std::string> names;
        // Adds the direct dependencies to the bundle itself; without a manifest only the bundle is
        // checked. All lacking files go into one Load, which uses up one call of its limit.
        if (manifest) names = manifest->GetDirectDependencies(bundleName);
        names.push_back(bundleName);
        for (const auto& name : names) {
            std::string mapping;
            if (IsLackSubPackageRes(SubPackageFileInfo::FileType::bundle, name, mapping)) load.push_back(mapping);
        }
    }
    if (load.empty()) {
        if (completed) completed(nullptr);
        return;
    }
    Load(load, std::move(completed), syncWait);
}

// Requests the bundles without checking whether they are already present. The prefixed paths must
// match the pack's table, since GetRPKFileInfos drops those it does not find.
void SupplymentDownloader::LoadBundles(const std::vector<std::string>& bundles, Completed completed, bool syncWait) {
    std::vector<std::string> paths;
    for (const auto& b : bundles) paths.push_back(std::string(AssetPathDefine::assetBundleFolder) + "/" + b);
    Load(paths, std::move(completed), syncWait);
}

}  // namespace KStore::HotUpdate
