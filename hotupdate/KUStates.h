#pragma once
// The seven update states of KUManager, each reporting to one outcome callback that the
// front end sets.
#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hotupdate/KUManager.h"
#include "hotupdate/KUTool.h"
#include "engine/codec/Bytes.h"
#include "engine/Routine.h"
#include "engine/codec/Zip.h"
#include "hotupdate/rpk/RPK.h"

namespace KStore::HotUpdate {

class BlockRangeListDownloader;
class RPKHeaderLoader;
class KUUnOneZip;

// ---- state 0: first-run unpacking ------------------------------------------------------

class KUClientResState : public KUBaseState {
public:
    enum class State { None = 0, RemoveClientRes = 1, Check = 2, HandleData = 3, HandlingData = 4,
                       HandleDataFinish = 5, NoDataZip = 6, Finish = 7 };
    enum class OutState { Enter = 0, UnZipDataBegin = 1, UnZipDataIng = 2, UnZipDataFinish = 3, UnZipDataFail = 4,
                          Finish = 5 };
    static inline std::function<void(OutState)> outState;

    std::string AndroidFloder = "Data";
    std::string AndroidFileName = "Data.zip";
    std::string ZipFileAndroidPath = "Data/Data.zip";
    std::string dataZipPath;
    static constexpr int UN_ZIP_RETRY = 2;

    void Enter() override;
    bool Execute() override;
    State step() const { return state; }
    int accError() const { return job_ ? job_->accError.load() : 0; }

private:
    void Report(OutState s) {
        if (outState) outState(s);
    }
    void HandleRes();
    // What the unpacking worker shares with the state: the phase (0 waiting, 1 running,
    // 2 done), the failed attempts and the error text, written before the phase turns 2.
    struct Job {
        std::atomic<int> phase{0};
        std::atomic<int> accError{0};
        std::string error;
    };
    // Worker: one unpacking attempt, and its end (queued again while retries are left).
    static void UnZipData(std::shared_ptr<Job> job, std::string zip, std::string out, std::string name);
    static void UnCurZipFinish(const std::shared_ptr<Job>& job, KUUnOneZip& done);
    State state = State::None;
    std::shared_ptr<Job> job_;
};

// Archive reading for the first-run unpacking (the zip codec with the packaged archive's
// limits, with progress), and archive writing for the build tools.
struct ZipUtil {
    // The archive bytes being read and the bytes of it consumed; both 0 when none is read.
    static inline std::atomic<std::int64_t> allSize{0};
    static inline std::atomic<std::int64_t> curSize{0};
    // Nothing on success, else the error text. An empty `unZipDir` unpacks into a folder
    // beside the archive named after it without its extension.
    static std::optional<std::string> UnZipFile(const std::string& zipFilePath, const std::string& unZipDir);
    // The same for an archive held in memory; empty bytes give "bytes为空". Every file is
    // written whole through a temporary name either way, so `isSafeSave` changes nothing.
    static std::optional<std::string> UnZipFileByBytes(const engine::Bytes& bytes, const std::string& unZipDir,
                                                       bool isSafeSave);
    // The common reader: the archive read from `iStream` (at most 1 GiB).
    static std::optional<std::string> UnZipFile(std::istream& iStream, const std::string& unZipDir, bool isSafeSave);
    // The contents of every file entry of an in-memory archive, one after the other; an
    // error is logged and ends the copy.
    static engine::Bytes UnZip(const engine::Bytes& source);
    // The whole file; empty (logged) when it cannot be read.
    static engine::Bytes LoadBytes(const std::string& filename);
    // An archive of one entry named `fileName`; empty (logged) on failure.
    static engine::Bytes Zip(const engine::Bytes& source, const std::string& fileName);
    // Writes the folder `sourcePath` into the archive file `desPath` (nothing when the path
    // ends with a separator); false (logged) on failure.
    static bool ZipDir(const std::string& sourcePath, const std::string& desPath, bool isContainRoot, bool isEncrypt,
                       bool isRootLower, const std::vector<std::string>& exclude);
    // Adds the files below `sourcePath` to `zipStream`, named from the first `folder` in
    // their path (kept with `isContainRoot`, lower-cased with `isRootLower`); folders named
    // ".svn", ".meta" and ".DS_Store" files and the `exclude` matches are left out: its last
    // element is an extension filter, the others path parts a filtered file must not hold.
    static bool CreateZipFiles(const std::string& sourcePath, engine::ZipWriter& zipStream, const std::string& folder,
                               bool isContainRoot, bool isEncrypt, bool isRootLower,
                               const std::vector<std::string>& exclude);
    // Entry names whose directory part begins with "/" are written below the folder as if
    // the slash were absent; every other unsafe name fails the archive.
    static std::string SafeEntryName(const std::string& name);
    // "(" + text + "\n" + detail + ")", the detail cut to its first 50 and last 16
    // characters when 101 or longer.
    static std::string ErrorText(const std::string& message, const std::string& detail);
};

// One unpacking job of the first-run state: an archive file (or its bytes) and the folder
// it is unpacked into; it runs on whatever thread calls it.
class KUUnOneZip {
public:
    enum class State { Error = 0, Success = 1 };
    using Finish = std::function<void(KUUnOneZip&)>;

    KUUnOneZip(engine::Bytes bytes, std::string outPath);
    // The file name is taken from the path.
    KUUnOneZip(std::string zipPath, std::string outPath, int size);
    KUUnOneZip(std::string zipPath, std::string outPath, std::string fileName, int size);

    std::string zipPath;
    std::string outPath;
    std::string fileName;
    int size = 0;
    engine::Bytes bytes;
    std::string result;  // the error text; empty on success
    State state = State::Error;
    bool isNotFile = false;
    float unZipTime = 0;  // seconds, measured only while the update log is on

    const std::string& GetZipPath() const { return zipPath; }
    const std::string& GetFileName() const { return fileName; }
    int GetSize() const { return size; }
    const std::string& GetError() const { return result; }

    // Unpacks `zipPath` (ZipUtil::UnZipFile) / `bytes` (ZipUtil::UnZipFileByBytes) into
    // `outPath`, logs the outcome and calls `finish` when given.
    void BeginUnOneZip(const Finish& finish);
    void BeginUnOneZipByBytes(const Finish& finish);

private:
    void Done(std::optional<std::string> error, double seconds, const Finish& finish);
};

// ---- state 1: addresses ----------------------------------------------------------------

class KUGetUrlState : public KUBaseState {
public:
    enum class NoticeStatus { None = 0, CheckNetwork = 1, Connect = 2, RequestNotice = 3, Finish = 4,
                              WaitForEarlyForceUpdate = 5 };
    enum class OutState { Enter = 0, NoNetwork = 1, Connet = 2, Request = 3, Finish = 4, ConnectFail = 5,
                          RequestFail = 6, EarlyForceUpdate = 7 };
    struct RequestBackInfo {
        bool isSucess = false;
        std::vector<std::string> resUrl;
        std::vector<std::string> cdnUrl;
        std::string channelUpdateUrl;
        int forceUpdateVersions = 0;
        std::string announceText;
        std::string headerDigest;  // the pack header's SHA-256 when the server names it
        std::map<int, std::string> subPackageHeaderDigests;  // by sub-package version
    };
    // The JSON reply of the game server's resource-address command (keys are the field
    // names). The game's front end turns it into a RequestBackInfo.
    struct RequestResUrlBackInfo {
        struct OutVO {
            std::string resourceClientGameAddress;  // resource-server base addresses, ";" between
            std::string resourceCdnAddress;         // CDN base addresses, ";" between
            std::string reviewVersionsSwitch;       // store-review client version "_" switch
            std::string channelUpdateUrl;
            int forceUpdateVersions = 0;
            std::string announceTexts;
            std::string resourceHeaderDigest;  // the pack header's SHA-256, when named
            std::map<int, std::string> subPackageHeaderDigests;  // by sub-package version
        };
        int code = 0;  // not examined
        OutVO outVO;
        // Nothing (and the reason) for a text that is not a JSON object with an "outVO"
        // object; a field of another type reads as empty or 0.
        static std::optional<RequestResUrlBackInfo> Parse(const std::string& text, std::string* error = nullptr);
    };
    static inline std::function<void(OutState, std::function<void(std::any)>)> outState;
    static constexpr int TYR_COUNT = 3;

    void Enter() override;
    bool Execute() override;
    bool IsForceOverAndEnterGame() override { return isForceOverAndEnterGame; }
    void Exit() override;
    void ConnectCallBack(std::any obj);
    void RequestCallBack(std::any obj);
    void CDNSwitcher_onChanged(const std::string& url);
    NoticeStatus status() const { return m_curStatus; }

private:
    void Report(OutState s, std::function<void(std::any)> cb = nullptr) {
        if (outState) outState(s, std::move(cb));
    }
    void Connect();
    void Request();
    NoticeStatus m_curStatus = NoticeStatus::CheckNetwork;
    int m_tryCount = 0;
    int tryRequestCount = 0;
    bool isForceOverAndEnterGame = false;
    engine::EventHandle cdnHandle_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ---- state 2: resource list ------------------------------------------------------------

class KURequestListState : public KUBaseState {
public:
    enum class State { None = 0, RequestList = 1, Finish = 2 };
    enum class OutState { Enter = 0, RequestResServer = 1, Finish = 2, RequestReturnFail = 3, RequestFail = 4 };
    static inline std::function<void(OutState)> outState;
    static constexpr int ERROR_COUNT = 2;
    static constexpr int wwwTimeOut = 10;

    ~KURequestListState() override;
    void Enter() override;
    bool Execute() override;
    // Reads a resource list reply into the manager; false for an unreadable one.
    static bool ReadList(const std::string& text, KUManager& manager, bool trusted);
    // The list address for one resource-server base.
    static std::string ListUrl(const std::string& base, const KUManager& manager);
    int Requests() const { return m_requests; }

private:
    void Report(OutState s) {
        if (outState) outState(s);
    }
    // The request routine, run by the routine runner: each address tried three times.
    engine::Routine RequestList();
    State state = State::None;
    int errorCount = 0;
    int resUrlIdx = 0;
    int m_requests = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ---- state 3: new client ---------------------------------------------------------------

class KUNewAppDownState : public KUBaseState {
public:
    enum class State { None = 0, CheckNewVersion = 1, ShowVersion = 2, Finish = 3 };
    enum class OutState { Enter = 0, CheckVersion = 1, ShowVersion = 2, Finish = 3 };
    static inline std::function<void(OutState, std::function<void()>)> outState;

    void Enter() override;
    bool Execute() override;
    void OptionDownCancle() { state = State::Finish; }
    void VerifyVersion();

private:
    void Report(OutState s, std::function<void()> cb = nullptr) {
        if (outState) outState(s, std::move(cb));
    }
    State state = State::None;
};

// ---- shared by the resource update and the sub-package download ------------------------

// The carrier-network question while a download waits: keep waiting, go on, or ask now
// (asked once per process; the manager's isAsk is set).
enum class CarrierStep { Wait, Continue, Ask };
CarrierStep CarrierNetworkStep();
// The per-frame watch of a running download: a lost network pauses it, a large remainder
// on a carrier network pauses it until asked, otherwise its figures are refreshed.
enum class DownloadWatch { Running, NotReachable, Ask, Asked };
DownloadWatch WatchDownload(BlockRangeListDownloader& down);
// The end of a comparison (worker): logs what it found and how long it took since begin,
// and plans the blocks of the differing files.
std::vector<RPK::BlockRange> PlanDiffBlocks(const RPK::RPKHeader& remote, std::vector<RPK::RPKFileInfo>& diff,
                                            std::chrono::steady_clock::time_point begin);
// Stops a download for good: paused, marked interrupted, its requests dropped.
void InterruptDownload(BlockRangeListDownloader& down);

// The download steps the resource update and the sub-package download share. Self keeps
// `state` (an atomic of its State), `downList`, `alive_` and `Report(OutState, callback)`;
// both State and OutState name the steps used here.
template <class Self>
class KUDownloadSteps : public KUBaseState {
public:
    // The player agreed to download on the carrier network.
    void AskToDownContinueState() {
        KUManager::Instance().is4GDown = true;
        self().state = Self::State::DownContinue;
    }
    void ChangeToDownContinueState() { self().state = Self::State::DownContinue; }
    // Pauses the download (when there is one) and waits.
    void DownloadPause() {
        if (self().downList) self().downList->Pause();
        self().state = Self::State::None;
    }
    // The download goes on at the next step.
    void DownloadResume() { self().state = Self::State::DownContinue; }

protected:
    // A failure report whose retry continues the download.
    template <class OutState>
    void ReportWithRetry(OutState s) {
        std::weak_ptr<bool> alive = self().alive_;
        self().Report(s, [this, alive] {
            if (!alive.expired()) ChangeToDownContinueState();
        });
    }
    // Follows CDN switches while the state runs (Self::OnCdnChange moves its downloads).
    void HookCdn() {
        UnhookCdn();
        std::weak_ptr<bool> alive = self().alive_;
        self().cdnHandle_ = KUManager::Instance().CDNSwitcher.onChanged.Add([this, alive](std::string url) {
            if (!alive.expired()) self().OnCdnChange(url);
        });
    }
    void UnhookCdn() {
        if (self().cdnHandle_ && KUManager::HasInstance())
            KUManager::Instance().CDNSwitcher.onChanged.Remove(self().cdnHandle_);
        self().cdnHandle_ = 0;
    }
    // State Finish: the machine is done.
    bool FinishStep() {
        self().Report(Self::OutState::Finish);
        KUTool::Log("更新完成");
        return true;
    }
    // State Comparison: a worker compares the header with what is installed.
    void ComparisonStep() {
        self().Report(Self::OutState::Comparison);
        self().state = Self::State::None;
        self().StartComparison();
    }
    // State DownZips: the planned blocks start downloading.
    void DownZipsStep() {
        self().Report(Self::OutState::BeginDown);
        self().DownList();
    }
    // State AskForDown: go on, wait, or ask once with the carrier-network dialog.
    void AskForDownStep() {
        switch (CarrierNetworkStep()) {
            case CarrierStep::Continue: self().state = Self::State::DownContinue; break;
            case CarrierStep::Ask: {
                std::weak_ptr<bool> alive = self().alive_;
                self().state = Self::State::None;
                self().Report(Self::OutState::AskForDown, [this, alive] {
                    if (!alive.expired()) AskToDownContinueState();
                });
                break;
            }
            case CarrierStep::Wait: break;
        }
    }
    // State DownLoading: watch the running download each frame.
    void Downloading() {
        Self& s = self();
        if (!s.downList) return;
        switch (WatchDownload(*s.downList)) {
            case DownloadWatch::NotReachable:
                s.state = Self::State::NoReachable;
                s.Report(Self::OutState::NoReachable);
                break;
            case DownloadWatch::Ask: s.state = Self::State::AskForDown; break;
            case DownloadWatch::Asked: s.state = Self::State::None; break;
            case DownloadWatch::Running: s.Report(Self::OutState::DownLoading); break;
        }
    }
    // The download completed: a still-downloading machine goes on to DownFinish.
    void DownListFinish() {
        if (self().state == Self::State::DownLoading) self().state = Self::State::DownFinish;
    }
    // Subscribes DownListFinish to the new download's end.
    void WatchDownloadEnd() {
        std::weak_ptr<bool> alive = self().alive_;
        self().downList->Completed.Add([this, alive] {
            if (!alive.expired()) DownListFinish();
        });
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

// ---- state 4: resource update ----------------------------------------------------------

class KUResUpdateState : public KUDownloadSteps<KUResUpdateState> {
public:
    enum class State { None = 0, CheckLocalRes = 1, Check = 2, DownHeadFile = 3, Comparison = 4, AskForDown = 5,
                       NoReachable = 6, DownContinue = 7, DownZips = 8, DownLoading = 9, DownFinish = 10,
                       DownError = 11, Error = 12, Finish = 13 };
    enum class OutState { Enter = 0, Check = 1, DownHeadFile = 2, Comparison = 3, AskForDown = 4, NoReachable = 5,
                          BeginDown = 6, DownLoading = 7, DownFinish = 8, Finish = 9, DownIOError = 10,
                          DownMD5Error = 11, DownError = 12, UnZipError = 13, Error = 14, None = 15 };
    static inline std::function<void(OutState, BlockRangeListDownloader*, std::function<void()>)> outState;

    ~KUResUpdateState() override;
    void Enter() override;
    bool Execute() override;
    void Exit() override;
    State step() const { return state; }
    BlockRangeListDownloader* downloader() const { return downList.get(); }
    // Watches the download again and resumes it (when there is one).
    void DownContinue();

    // The staging folder of a target version and its record of verified files.
    static std::string StagingFolder(const KUManager& m, std::int64_t v);

private:
    friend KUDownloadSteps<KUResUpdateState>;
    void Report(OutState s, std::function<void()> cb = nullptr);
    void StartMerge();
    void StartComparison();
    void DownList();
    void DownsFinish();
    // Installs the staged files of the new version; false (DownIOError reported) on failure.
    bool CommitVersion();
    void FinishUpdate();
    void OnCdnChange(const std::string& url);
    void DownList_CompletedUnzipFile(const RPK::RPKFileInfo& info);

    std::atomic<State> state{State::None};
    std::shared_ptr<BlockRangeListDownloader> downList;
    std::shared_ptr<RPKHeaderLoader> headerLoader;
    std::optional<RPK::RPKHeader> header;
    // Written by the merge and comparison workers before they set the step; read on the main
    // thread only after it.
    struct WorkerResult {
        std::mutex lock;
        std::optional<RPK::RPKDict> localDict;
        std::vector<RPK::BlockRange> downLoadBlock;
        std::string error;
        std::atomic<int> next{-1};  // the step the worker asks for, taken by Execute
    };
    std::shared_ptr<WorkerResult> work_ = std::make_shared<WorkerResult>();
    // Worker: the installed head file, or none (and the failure step asked for).
    static std::optional<RPK::RPKHeader> ReadLocalHead(const std::string& external, WorkerResult& work);
    bool downErrorReported_ = false;
    engine::EventHandle cdnHandle_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ---- states 5 and 6: sub-packages (hotupdate/KUSubPackage.cpp) --------------------------

class KUCheckSubPackageState : public KUBaseState {
public:
    void Enter() override;
    bool Execute() override;
    void Exit() override;
};

class KUCheckSubPackageSilentState : public KUBaseState {
public:
    bool Execute() override;
};

// ---- the crash-safe install ------------------------------------------------------------

namespace KUInstall {
// Moves the staged files of version v into place with a journal (see the implementation).
bool Commit(const KUManager& m, std::int64_t v, const RPK::RPKDict& merged, std::string& why);
// Finishes an install a crash interrupted; true when there was nothing to do or it finished.
bool RollForward(const std::string& externalFilePath, std::string& why);
}  // namespace KUInstall

}  // namespace KStore::HotUpdate
