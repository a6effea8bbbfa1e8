#pragma once
// Fetches chosen files of one remote resource pack: joins their entries into byte-range
// blocks of at most 2 MiB, downloads up to three blocks at once into a cache folder
// (resuming a partial block file), unpacks each block on the worker pool, checks every file
// against its hash and moves it into place. Events reach the owner on the main thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/net/WebRequest.h"
#include "hotupdate/rpk/RPK.h"
#include "hotupdate/rpk/ResourcesPacker.h"

namespace KStore::HotUpdate {

class CDNSwitcher;

// Time that runs only while started, on the wall clock (tests may give it another clock).
class Stopwatch {
public:
    static inline std::function<double()> clock;  // seconds; unset: the steady clock
    static double Now();
    void Start();
    void Stop();
    void Restart();
    double Seconds() const;
    bool running() const { return running_; }

private:
    double since_ = 0;
    double total_ = 0;
    bool running_ = false;
};

// The download handler of a resumed block: the body is appended to the partial cache file
// from its end as it arrives (the file is made when missing); the transfer closes the file
// when it completes, whatever its outcome, so what arrived stays for a later resume.
class DownloadHandlerContinue {
public:
    explicit DownloadHandlerContinue(std::filesystem::path file) : m_Path(std::move(file)) {}
    // Makes this handler the transfer's receiver of the body.
    void Attach(engine::WebRequest& request) const { request.DownloadAppendToFile(m_Path); }
    const std::filesystem::path& path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

class BlockRangeRequest : public std::enable_shared_from_this<BlockRangeRequest> {
public:
    enum class State { Success = 0, Error = 1, MD5Error = 2, IOError = 3 };

    BlockRangeRequest(RPK::BlockRange range, std::filesystem::path distDirectory, std::filesystem::path cacheFolder);
    const RPK::BlockRange& Range() const { return m_Range; }
    const std::filesystem::path& filePath() const { return m_FilePath; }
    // Chooses how the body is stored: appended to a partial cache file when one shorter than
    // the block exists and resuming is accepted (the Range then starts after its bytes),
    // else the cache file is started afresh. The bytes resumed.
    std::int64_t CreateDownloadHandler(bool acceptContinued);
    std::int64_t GetDownloadedBytes() const;
    // Deletes the cache file (a retry starts the block afresh).
    void Cleanup();
    // Worker: installs every entry of the block below the install root.
    void Unzip(bool overrideFile);
    // Main thread: runs the actions the worker queued.
    void DispatchEvents();
    static std::string ProcessPlatformFolder(const std::string& filePath);

    std::shared_ptr<engine::WebRequest> request;
    std::string sourceUrl;  // the address the block's bytes came from
    // Bytes the block's entries may still inflate to: the cap or the free space, whichever
    // is lower, when the unpacking begins.
    std::int64_t inflateBudget = 0;
    std::int64_t m_ContinuedLength = 0;
    std::atomic<State> state{State::Success};
    std::atomic<bool> IsDoneUnzip{false};
    // Main thread: the bytes the job last saw of this transfer, and when (job time).
    std::int64_t watchedBytes = 0;
    double lastByteAt = 0;
    std::function<void(const RPK::RPKFileInfo&)> CompletedUnzipFile;
    std::function<void(BlockRangeRequest&)> CompletedUnzipRequest;

private:
    // Where a block's entries are read from: their bytes, and the content length the blob
    // hash needs first (0 for the other hashes).
    struct Extract {
        std::function<bool(const RPK::RPKFileInfo&, const RPK::ResourcesPacker::Sink&, std::string*)> bytes;
        std::function<std::uint64_t(const RPK::RPKFileInfo&)> length;
    };
    bool UnzipOneFile(const Extract& extract, const RPK::RPKFileInfo& info, const std::filesystem::path& target,
                      bool overrideFile);
    void Enqueue(std::function<void()> action);

    RPK::BlockRange m_Range;
    std::filesystem::path m_DistDirectory;
    std::filesystem::path m_FilePath;
    std::mutex m_QueueLock;
    std::deque<std::function<void()>> m_EventQueue;
};

class BlockRangeListDownloader : public std::enable_shared_from_this<BlockRangeListDownloader> {
public:
    static constexpr int MaxConcurrentRequests = 3;
    static constexpr std::int32_t MaxRangeSize = 2097152;
    static constexpr float CHECK_PER_TIMES = 1.0f;
    static constexpr float CHECK_SIZE_INTERVAL = 10.0f;
    static constexpr int RetryCount = 3;
    // The most a block's entries may inflate to, far above any file the game ships; free
    // space lowers it. Tests lower it too.
    static inline std::int64_t MaxUnpackedBlockBytes = std::int64_t{256} << 20;

    enum class State {
        None = 0,
        Downloading = 1,
        Pause = 2,
        Interrupted = 3,
        Success = 4,
        NotReachable = 5,
        Error = 6,
        MD5Error = 7,
        IOError = 8,
        UnzipError = 9,
        Ask = 10
    };

    struct DownInfo {
        std::int32_t count = 0;
        std::int64_t size = 0;
        std::int32_t haveDownCount = 0;
        std::int64_t haveDownSize = 0;
        std::int64_t finishedSize = 0;
        float downSpeed = 0;
        float needDownTime = 0;
        float downProgress() const { return size > 0 ? static_cast<float>(haveDownSize) / static_cast<float>(size) : 0; }
        std::int32_t needDownloadMegaSize() const { return static_cast<std::int32_t>((size - haveDownSize) / 1048576); }
    };

    // Plans blocks over the entries (sorted in place by start); each entry's start and end
    // become relative to its block.
    static std::vector<RPK::BlockRange> GetBlockRanges(std::vector<RPK::RPKFileInfo>& infos, int headerLength);

    BlockRangeListDownloader(std::vector<RPK::BlockRange> blocks, std::string url, std::filesystem::path distDirectory,
                             std::filesystem::path cacheFolder, CDNSwitcher* switcher = nullptr);
    ~BlockRangeListDownloader();

    void SetTimeout(int seconds) { m_Timeout = seconds; }
    void SetUrl(const std::string& url) { m_Url = url; }
    const std::string& Url() const { return m_Url; }
    std::int64_t ElapsedMilliseconds() const { return static_cast<std::int64_t>(stopwatch.Seconds() * 1000.0); }

    void Start();
    void Pause();
    void Resume();
    void Abort();
    void OnInterrupt();
    // Once per frame while the job runs: a transfer that got no byte for the no-progress
    // interval of the job's running time fails (and is retried), then figures, speed
    // samples, the no-progress check, and the events the workers queued.
    void UpdateDownInfo();

    float GetProgress() const { return info.downProgress(); }
    std::string GetDownCount() const;
    std::string GetDownSize() const;
    std::string NeedDownTime() const;
    std::string GetSpeed() const;
    std::string GetDownInfo() const;

    bool IsDone() const { return m_IsDone; }
    State state = State::None;
    DownInfo info;
    bool overrideFile = true;
    bool SyncWait = false;

    engine::Event<> Completed;
    engine::Event<const RPK::RPKFileInfo&> CompletedUnzipFile;

    // Tests: requests in flight.
    int InFlight() const { return static_cast<int>(m_DownloadingOperations.size()); }
    int MaxInFlightSeen() const { return m_MaxInFlight; }

private:
    void DownloadNext();
    // Fails every transfer that got no byte for the no-progress interval (each is retried).
    void FailStalledTransfers(double now);
    // Before a failed block is begun again: restarts the no-progress interval when the retry
    // goes to another CDN than the one that failed.
    void RestartProgressCheckIfMoved(const std::string& failedUrl);
    void BeginOperation(RPK::BlockRange block);
    void WebRequestOperationCompleted(const std::shared_ptr<BlockRangeRequest>& request);
    // Synchronous mode past the job's time-out: the request is dropped, the job interrupted.
    void SyncTimeOut(const std::shared_ptr<BlockRangeRequest>& request);
    void OnCompleteDownload(const std::shared_ptr<BlockRangeRequest>& request);
    void Request_UnzipCompleted(BlockRangeRequest& request);
    void DispatchEvents();
    void OnComplete();

    std::vector<RPK::BlockRange> m_Blocks;
    std::list<RPK::BlockRange> m_PendingToDownload;
    std::set<std::shared_ptr<BlockRangeRequest>> m_DownloadingOperations;
    std::vector<std::shared_ptr<BlockRangeRequest>> m_UnzipingRequests;
    std::string m_Url;
    std::filesystem::path m_DistDirectory;
    std::filesystem::path m_CacheFolder;
    CDNSwitcher* m_Switcher;
    int m_Timeout = 0;
    int m_Retries = 0;
    int m_RetryUnzip = 0;
    int m_MaxInFlight = 0;
    bool m_IsDone = false;
    Stopwatch stopwatch;
    std::int64_t oldDownSize = 0;
    float accCheckTime = 0;
    std::int64_t lastCheckSize = 0;
    float sizeCheckTime = CHECK_SIZE_INTERVAL;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

const char* StateName(BlockRangeListDownloader::State state);

}  // namespace KStore::HotUpdate
