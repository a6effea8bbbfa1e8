/*
 * Declares the sub-package download: a manager owns one download state and the pack header, and
 * keeps the version number that tells whether the sub-package is complete. Its current-state
 * pointer and state map hold raw pointers, while resUpdateState owns the state object. The
 * comparison runs on a worker that leaves its result in a shared block for the state to pick up.
 * SupplymentDownloader sits beside that machine, with its own state, limits and running downloads.
 */
#pragma once
// Sub-packages: resources a build leaves out of its package and fetches later from a second
// pack on the CDN ("while_playing_update/<v>/<v>.rpk"), before entering the game (forced)
// or while playing (silent), plus the on-demand download of single missing files. All of it
// is governed by the build's switches in GameSetting (dwp*), off unless the build sets them.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "hotupdate/AssetCollector.h"
#include "hotupdate/KUManager.h"
#include "hotupdate/KUStates.h"
#include "hotupdate/rpk/RPK.h"

namespace engine {
class AssetBundleManifest;
}

namespace KStore::HotUpdate {

// Forward declarations are enough because the header only holds pointers to these types or names
// them in signatures. Code that follows such a pointer needs the full definition.
class BlockRangeListDownloader;
class RPKHeaderLoader;
class KUAllSubPackageManager;

// The download state of the sub-package machine.
class KUSPResUpdateState : public KUDownloadSteps<KUSPResUpdateState> {
public:
    // Values 1 to 5 have the same names in OutState, but the two enums part after that:
    // DownLoading is 8 here and 7 there. Convert between them by name, never by cast.
    enum class State { None = 0, Check = 1, DownHeadFile = 2, Comparison = 3, AskForDown = 4, NoReachable = 5,
                       DownContinue = 6, DownZips = 7, DownLoading = 8, DownFinish = 9, DownError = 10, Finish = 11 };
    enum class OutState { Enter = 0, Check = 1, DownHeadFile = 2, Comparison = 3, AskForDown = 4, NoReachable = 5,
                          BeginDown = 6, DownLoading = 7, DownFinish = 8, Finish = 9, DownIOError = 10,
                          DownMD5Error = 11, DownError = 12, UnZipError = 13, None = 14 };

    ~KUSPResUpdateState() override;
    void Enter() override;
    bool Execute() override;
    void Exit() override;

    void DownContinue();
    static std::string ToStreamingAssetsPath(const std::string& path) { return path; }

    State step() const { return state; }
    void SetStep(State s) { state = s; }
    // Lends a raw pointer. It is null while downList is empty and stays valid only as long as some
    // shared_ptr keeps the downloader.
    BlockRangeListDownloader* downloader() const { return downList.get(); }

    // The game sets none; a front end may.
    std::function<void(OutState, BlockRangeListDownloader*, std::function<void()>)> outState;

private:
    // The base template is instantiated with this class, so friendship lets the shared step code
    // there reach private members such as Report and DownList.
    friend KUDownloadSteps<KUSPResUpdateState>;
    void Report(OutState s, std::function<void()> cb = nullptr);
    void StartComparison();
    void DownList();
    void DownsFinish();
    void Finish();
    void OnCdnChange(const std::string& url);

    // Atomic, so step() and SetStep() may be called from different threads without a lock. A read
    // followed by a write is still two separate operations.
    std::atomic<State> state{State::None};
    KUAllSubPackageManager* kuMar = nullptr;
    std::shared_ptr<BlockRangeListDownloader> downList;
    // Written by the comparison worker before it asks for the next step.
    struct WorkerResult {
        // A mutex is needed for the vector, which cannot be read while another thread changes it.
        // The atomic next starts at -1, outside State's range of 0 to 11, so it cannot be mistaken
        // for a step.
        std::mutex lock;
        std::vector<RPK::BlockRange> downLoadBlock;
        std::atomic<int> next{-1};
    };
    // Shared rather than embedded: a worker that holds its own copy of the pointer can finish
    // writing even after the state has been destroyed.
    std::shared_ptr<WorkerResult> work_ = std::make_shared<WorkerResult>();
    engine::EventHandle cdnHandle_ = 0;
    // A callback that copies this pointer, or a weak_ptr to it, can still examine it after the
    // state is gone, which it could not do through this.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Fetches single missing files of the sub-package on demand.
class SupplymentDownloader {
public:
    enum class State { None = 0, Success = 1, Fail = 2 };
    using Completed = std::function<void(BlockRangeListDownloader*)>;

    SupplymentDownloader(int maxTimes, int maxFileCount, int maxCostTime)
        : maxSupplementDownloadTimes(maxTimes),
          maxSupplementDownloadFileCount(maxFileCount),
          maxSupplementDownloadCostTime(maxCostTime) {}

    void Load(const std::vector<std::string>& files, Completed completed, bool syncWait);
    void CheckRes(SubPackageFileInfo::FileType type, const std::string& fileName, Completed completed, bool syncWait);
    void CheckBundle(const std::string& bundleName, const engine::AssetBundleManifest* manifest, Completed completed,
                     bool syncWait);
    void LoadBundles(const std::vector<std::string>& bundles, Completed completed, bool syncWait);
    bool IsNeedCheckRes() const;
    bool IsLackSubPackageRes(SubPackageFileInfo::FileType type, const std::string& fileName, std::string& mappingPath);
    bool IsLackSubPackageRes(const std::string& streamingPath, const std::string& mappingPath);
    // Static, so it works without a downloader instance. Both paths are results, written through
    // the last two references.
    static void RemappingPath(SubPackageFileInfo::FileType type, const std::string& fileName, std::string& streamingPath,
                              std::string& mappingPath);
    std::vector<RPK::RPKFileInfo> GetRPKFileInfos(const std::vector<std::string>& paths);
    void OnLoadCompleted(BlockRangeListDownloader* downloader);

    // The three limits are const: they are fixed by the constructor, and they also make the class
    // non-assignable.
    const int maxSupplementDownloadTimes;
    const int maxSupplementDownloadFileCount;
    const int maxSupplementDownloadCostTime;
    int m_DownloadTimes = 0;
    State state = State::None;

private:
    RPK::RPKDict* Table();
    // The optional keeps "no table yet" apart from a table that exists but has no entries.
    std::optional<RPK::RPKDict> m_RPKDict;
    std::vector<std::shared_ptr<BlockRangeListDownloader>> m_Running;
};

class KUAllSubPackageManager : public KStore::Singleton<KUAllSubPackageManager> {
public:
    enum class KUState { ResUpdate = 0 };
    static constexpr const char* RES_VERSION_KEY = "res_version";

    KUAllSubPackageManager();
    ~KUAllSubPackageManager();

    // The start value -1 differs from any version of 0 or more, so such a version counts as
    // unfinished until resVersion is set.
    int resVersion = -1;
    // These pointers own nothing. An entry that points at the object in resUpdateState dangles
    // once that object is replaced or released, as does m_curStatusMechine.
    std::map<KUState, KUBaseState*> m_statusMechine;
    KUBaseState* m_curStatusMechine = nullptr;
    KUState m_curStatus = KUState::ResUpdate;
    std::unique_ptr<KUSPResUpdateState> resUpdateState;
    // The arguments are, in order, the download count limit 5, the file count limit 20 and the
    // cost time limit 5.
    SupplymentDownloader Supplyment{5, 20, 5};
    bool m_SilentDownloading = false;

    // Returns a reference to the member, not a copy, so a later change of header_ shows through
    // it. Check that it holds a value before using it.
    const std::optional<RPK::RPKHeader>& Header() const { return header_; }
    std::string RecordFilePath() const;
    std::string ExternalFilePath() const;
    static int version();
    std::string requestUrl() const;
    std::string HeadFilePath() const;

    void Init();
    void ReadRecordText();
    void SaveRecordText();
    // Tests equality, not order: a resVersion of 3 against a build version of 2 counts as
    // unfinished, just as 1 against 2 does.
    bool IsAllDownFinish() const { return resVersion == GameSetting_dwpVersion(); }
    void InitStateMachine();
    bool UpdateStateMachine();
    void TryAgain();
    void DoDestory();
    void StartSilentDownload();
    void LoadHeader(std::function<void(const std::optional<RPK::RPKHeader>&)> callback, bool synchronous);
    static bool IsForceDownSubPackage();
    void SetForceDownSubPackage(bool value);
    bool ForceDownSubPackage();
    void DownloadStop();
    void DownloadResume();
    void DownloadRun();
    void FinishUpdate();

private:
    static int GameSetting_dwpVersion();
    std::optional<RPK::RPKHeader> header_;
    std::shared_ptr<RPKHeaderLoader> headerLoader_;
    engine::EventHandle cdnHandle_ = 0;
    int silentRun_ = 0;
};

}  // namespace KStore::HotUpdate
