/*
 * Fetches parts of a large pack by HTTP range requests and installs the files in them.
 * Neighbouring entries are joined into blocks; a block waits in the pending queue, moves to the
 * running transfers, and then to the unpacking list, where a worker thread writes and checks its
 * files. Workers report back through a queue in each request, which the job empties once a frame,
 * so job state changes on the dispatching side only. Failures return a block to the start of this
 * path until the retries run out. The job must be held by a shared_ptr, because its callbacks take
 * weak references to it.
 */
#include "hotupdate/BlockRangeListDownloader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/RoutineRunner.h"
#include "core/ThreadManager.h"
#include "engine/FileIO.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/codec/Gzip.h"
#include "hotupdate/CDNSwitcher.h"
#include "hotupdate/KUManager.h"
#include "hotupdate/KUTool.h"
#include "hotupdate/rpk/ResourcesPacker.h"
#include "platform/Network.h"

namespace KStore::HotUpdate {
namespace fs = std::filesystem;
using RPK::BlockRange;
using RPK::RPKFileInfo;
using engine::Bytes;
using engine::ByteView;

// ---- stopwatch -----------------------------------------------------------------------

double Stopwatch::Now() {
    // A clock function, if set, replaces the system's steady clock. Only differences between
    // readings are used, so any origin will do, but the clock must not be exchanged while the
    // watch runs.
    if (clock) return clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Stopwatch::Start() {
    // Starting a running watch must not move since_, or the time since the real start would be
    // lost.
    if (running_) return;
    running_ = true;
    since_ = Now();
}
void Stopwatch::Stop() {
    if (!running_) return;
    // Adds the finished stretch to the total. Running 3 seconds, stopping for 10 and running 2
    // more gives 5.
    total_ += Now() - since_;
    running_ = false;
}
void Stopwatch::Restart() {
    total_ = 0;
    running_ = false;
    Start();
}
double Stopwatch::Seconds() const {
    return total_ + (running_ ? Now() - since_ : 0.0);
}

const char* StateName(BlockRangeListDownloader::State state) {
    static const char* kNames[] = {"None",    "Downloading", "Pause",   "Interrupted", "Success",   "NotReachable",
                                   "Error",   "MD5Error",    "IOError", "UnzipError",  "Ask"};
    // The names stand in the numeric order of the enum. A new state needs its name at the matching
    // position and a higher upper bound here.
    auto i = static_cast<int>(state);
    return i >= 0 && i <= 10 ? kNames[i] : "?";
}

// ---- one block -----------------------------------------------------------------------

BlockRangeRequest::BlockRangeRequest(BlockRange range, fs::path distDirectory, fs::path cacheFolder)
    : m_Range(std::move(range)), m_DistDirectory(std::move(distDirectory)) {
    std::error_code ec;
    // KUInstall::Go() is asked before each change to the disk throughout this code; when it
    // answers false the change is left out.
    if (KUInstall::Go()) fs::create_directories(cacheFolder, ec);
    // The name comes from the range alone, for example "Range1000-1999", which is how a later run
    // finds a partial file to continue. A cache folder must therefore serve a single pack, since
    // equal ranges of two packs would share a file.
    m_FilePath = cacheFolder / ("Range" + std::to_string(m_Range.start) + "-" + std::to_string(m_Range.end));
}

std::string BlockRangeRequest::ProcessPlatformFolder(const std::string& filePath) {
    auto slash = filePath.find('/');
    if (slash == std::string::npos) return filePath;
    // Only the first path component is looked at, and at most one is removed. Names without a
    // slash, and those whose first folder is not a platform folder, pass unchanged.
    if (KUManager::IsPlatformFolder(filePath.substr(0, slash))) return filePath.substr(slash + 1);
    return filePath;
}

std::int64_t BlockRangeRequest::CreateDownloadHandler(bool acceptContinued) {
    std::error_code ec;
    if (acceptContinued && fs::exists(m_FilePath, ec)) {
        auto have = static_cast<std::int64_t>(fs::file_size(m_FilePath, ec));
        // A file as long as the block is not continued, because nothing would be left to ask for;
        // it is fetched anew. For the range 1000-1999 with 400 bytes on disk, the request asks for
        // 1400-1999 and m_ContinuedLength becomes 400. The error code is tested too, as a failed
        // size query gives no usable length.
        if (!ec && have < m_Range.Length()) {
            m_ContinuedLength = have;
            KUTool::Log(engine::Format("断点续传: path={0}, ({1}/{2})", m_FilePath.string(), have, m_Range.Length()));
            request->SetRequestHeader("Range", "bytes=" + std::to_string(m_Range.start + have) + "-" +
                                                   std::to_string(m_Range.end));
            // Appended only from a 206 whose Content-Range continues the file exactly.
            request->RequireRange(m_Range.start + have, m_Range.end);
            DownloadHandlerContinue(m_FilePath).Attach(*request);
            return have;
        }
    }
    m_ContinuedLength = 0;
    // The handler below appends, so a leftover file has to go first or the new bytes would land
    // behind the old ones.
    if (KUInstall::Go()) fs::remove(m_FilePath, ec);
    KUTool::Log("create:" + m_FilePath.string());
    request->SetRequestHeader("Range", m_Range.ToString());
    request->RequireRange(m_Range.start, m_Range.end);
    request->DownloadAppendToFile(m_FilePath);
    return 0;
}

std::int64_t BlockRangeRequest::GetDownloadedBytes() const {
    // Counts the bytes found on disk as well as those of this transfer, so progress does not fall
    // back when a block is continued.
    return m_ContinuedLength + (request ? static_cast<std::int64_t>(request->downloadedBytes()) : 0);
}

void BlockRangeRequest::Cleanup() {
    std::error_code ec;
    if (KUInstall::Go()) fs::remove(m_FilePath, ec);
    m_ContinuedLength = 0;
}

void BlockRangeRequest::Enqueue(std::function<void()> action) {
    std::lock_guard lock(m_QueueLock);
    m_EventQueue.push_back(std::move(action));
}

void BlockRangeRequest::DispatchEvents() {
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard lock(m_QueueLock);
            if (m_EventQueue.empty()) return;
            // The action is moved out and run after the lock is released. The worker can then go
            // on queueing during a slow handler, and a handler may itself queue more.
            action = std::move(m_EventQueue.front());
            m_EventQueue.pop_front();
        }
        action();
    }
}

namespace {

// Writes all of `bytes` to `fd`.
bool WriteAll(int fd, ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A signal may interrupt the call before a byte is written, which is no failure. A short
        // write is normal too: the loop goes on with the remainder.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// A block at most this long is read into memory at once and its entries cut from there; a
// longer one (a single large file) is read piece by piece.
constexpr std::int64_t kWholeBlockBytes = std::int64_t{8} << 20;

// A cache file read whole (left uninitialised before the read: blocks are megabytes). A
// block of at most the joined size is read into the worker's own buffer, kept for its next
// block: fresh megabytes for every block cost the kernel as much as the copy does.
struct WholeBlock {
    std::unique_ptr<std::uint8_t[]> owned;
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    ByteView View() const { return ByteView(bytes, size); }
};

constexpr std::size_t kKeptBlockBytes = BlockRangeListDownloader::MaxRangeSize;

// The whole cache file when it is no longer than `limit`.
std::optional<WholeBlock> ReadBlock(const fs::path& file, std::int64_t limit) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<WholeBlock> block;
    struct stat st {};
    // An empty result covers a file that cannot be opened and one that is too long. The caller
    // tells them apart by opening the file again for piecewise reading.
    if (::fstat(fd, &st) == 0 && st.st_size <= limit) {
        const auto want = static_cast<std::size_t>(st.st_size);
        // One buffer per thread, overwritten by the next block that thread reads. A view into it
        // must not be kept beyond the unpacking of its block.
        thread_local std::unique_ptr<std::uint8_t[]> kept;
        block.emplace();
        if (want <= kKeptBlockBytes) {
            if (!kept) kept = std::make_unique_for_overwrite<std::uint8_t[]>(kKeptBlockBytes);
            block->bytes = kept.get();
        } else {
            block->owned = std::make_unique_for_overwrite<std::uint8_t[]>(want);
            block->bytes = block->owned.get();
        }
        while (block->size < want) {
            const ssize_t n = ::read(fd, block->bytes + block->size, want - block->size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // a shorter file leaves its last entries missing
            block->size += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return block;
}

}  // namespace

bool BlockRangeRequest::UnzipOneFile(const Extract& extract, const RPKFileInfo& info, const fs::path& target,
                                     bool overrideFile) {
    // The temporary file lies beside the target, so the final rename stays within one folder and
    // the target never shows a half-written or unchecked file.
    const fs::path temp = target.string() + ".tmp";
    // A withdrawn permission gives -1 and takes the same path as a file that cannot be created.
    const int out = KUInstall::Go() ? ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    if (out < 0) {
        state = State::IOError;
        KUTool::LogError("无法创建文件 " + temp.string());
        return false;
    }
    // The hash covers the bytes as they are written. The pack declares no uncompressed
    // sizes, so what an entry inflates to is counted against the block's budget (free space
    // and the cap) as it is written.
    RPK::Hasher hasher(info.hashMethod, extract.length(info));
    bool wrote = true, overBudget = false;
    std::string error;
    bool ok = extract.bytes(
        info,
        [&](ByteView piece) {
            // The budget is tested before the piece is written and is shared by all entries of the
            // block. With 100 bytes left, a piece of 60 leaves 40, and a following piece of 50 is
            // refused and ends the entry.
            if (static_cast<std::int64_t>(piece.size()) > inflateBudget) {
                overBudget = true;
                return wrote = false;
            }
            inflateBudget -= static_cast<std::int64_t>(piece.size());
            wrote = WriteAll(out, piece);
            hasher.Update(piece);
            return wrote;
        },
        &error);
    // Closing can report a write error that earlier calls did not, so its result counts as part of
    // the writing.
    if (::close(out) != 0 || !KUInstall::Go()) wrote = false;
    std::error_code ec;
    // This test has to come before the one on ok: when the sink refuses a piece, the extraction
    // may fail as well. In the other order a full disk would be reported as damaged data and held
    // against the CDN.
    if (!wrote) {
        if (KUInstall::Go()) fs::remove(temp, ec);
        state = State::IOError;
        KUTool::LogError((overBudget ? "解压超出可用空间或上限 " : "写入失败 ") + temp.string());
        return false;
    }
    if (!ok) {
        // Bytes that do not even decode fail the same check as a wrong hash.
        if (KUInstall::Go()) fs::remove(temp, ec);
        state = State::MD5Error;
        KUTool::LogError("解压失败 " + info.file + " " + error);
        return false;
    }
    Bytes computed = hasher.Final();
    if (!RPK::HashUtils::Validate(computed, info.hash)) {
        if (KUInstall::Go()) fs::remove(temp, ec);
        state = State::MD5Error;
        KUTool::Log(engine::Format("哈希校验失败 {0}  {1}-{2} start-end {3}-{4}", temp.string(),
                                   RPK::HashUtils::BytesToHexString(computed),
                                   RPK::HashUtils::BytesToHexString(info.hash), info.start, info.end));
        KUTool::LogError("哈希校验失败 " + temp.string());
        return false;
    }
    // Asked again although Unzip asked before, because the target may have appeared while this
    // entry was being unpacked. The existing file wins and the result is a success.
    if (!overrideFile && fs::exists(target, ec)) {
        if (KUInstall::Go()) fs::remove(temp, ec);
        return true;
    }
    // A rename replaces the old file in one step.
    if (KUInstall::Go()) fs::rename(temp, target, ec);
    else ec = std::make_error_code(std::errc::operation_canceled);
    if (ec) {
        if (KUInstall::Go()) fs::remove(temp, ec);
        state = State::IOError;
        KUTool::LogError("无法移动文件 " + target.string());
        return false;
    }
    return true;
}

// Unpacks every entry it can and leaves the outcome in state. It runs on a worker thread, or in
// place with SyncWait, so it touches only its own request and reports through the queue.
void BlockRangeRequest::Unzip(bool overrideFile) {
    IsDoneUnzip = false;
    // Free space is turned from MiB into bytes and limited by the cap; a negative figure counts as
    // none. With 3 MiB free the block may unpack to 3145728 bytes, or less if the cap is lower.
    inflateBudget = std::min<std::int64_t>(BlockRangeListDownloader::MaxUnpackedBlockBytes,
                                           std::max<std::int64_t>(platform::FreeDiskSpaceMiB(), 0) * 1048576);
    // The entries are cut from the block in memory, or read from the cache file when the
    // block is too long to hold.
    std::optional<WholeBlock> whole = ReadBlock(m_FilePath, kWholeBlockBytes);
    std::FILE* in = whole ? nullptr : std::fopen(m_FilePath.c_str(), "rb");
    // Room for one inflated entry, shared by the block's entries and let go with the block.
    engine::Gzip::MemberBuffer inflated;
    Extract extract;
    if (whole) {
        // Entry positions are relative to the block and include the last byte, so 0 to 99 is 100
        // bytes. The lambda copies the view, not the data, so the block has to outlive it. An
        // entry reaching past a file that was cut short yields nothing instead of reading beyond
        // the buffer.
        auto entry = [bytes = whole->View()](const RPKFileInfo& info) -> std::optional<ByteView> {
            if (info.start < 0 || info.end < info.start || info.end >= static_cast<std::int64_t>(bytes.size()))
                return std::nullopt;
            return bytes.subspan(static_cast<std::size_t>(info.start), static_cast<std::size_t>(info.end - info.start + 1));
        };
        // The length is needed before the data only for the GitHash method. Other methods, and
        // entries whose length cannot be read, get 0.
        extract.length = [entry](const RPKFileInfo& info) -> std::uint64_t {
            auto e = info.hashMethod == RPK::HashMethod::GitHash ? entry(info) : std::nullopt;
            return e ? RPK::ResourcesPacker::EntryLength(*e).value_or(0) : 0;
        };
        extract.bytes = [this, entry, &inflated](const RPKFileInfo& info, const RPK::ResourcesPacker::Sink& sink,
                                                 std::string* error) {
            auto e = entry(info);
            if (!e) {
                *error = "the entry lies outside the block";
                return false;
            }
            // An entry stating more than the budget left is inflated piece by piece, so that
            // it is written and counted up to the budget as always.
            return RPK::ResourcesPacker::UnPackEntry(*e, sink, error, true, std::uint64_t{1} << 32, &inflated,
                                                     static_cast<std::uint64_t>(std::max<std::int64_t>(inflateBudget, 0)));
        };
    } else {
        // Only the blob hash needs the length first (reading it costs two seeks an entry).
        extract.length = [in](const RPKFileInfo& info) -> std::uint64_t {
            return info.hashMethod == RPK::HashMethod::GitHash
                       ? RPK::ResourcesPacker::EntryLength(in, info.start, info.end).value_or(0)
                       : 0;
        };
        extract.bytes = [in](const RPKFileInfo& info, const RPK::ResourcesPacker::Sink& sink, std::string* error) {
            return RPK::ResourcesPacker::UnPackEntry(in, info.start, info.end, sink, error, true);
        };
    }
    if (!whole && !in) {
        // The block cannot be read at all: the block fails as a whole.
        state = State::IOError;
        KUTool::LogError("无法打开缓存文件 " + m_FilePath.string());
    } else {
        std::set<fs::path> madeFolders;  // a block's files mostly share their folders
        // A failed entry does not stop the rest. The state keeps the last failure, and one failure
        // is enough to have the whole block fetched again.
        for (const RPKFileInfo& info : m_Range.files) {
            const std::string mapped = ProcessPlatformFolder(info.file);
            // The check applies to the path after the platform folder is removed, since that is
            // the one joined to the install folder. Checking the original name would test a
            // different path.
            if (!RPK::IsSafePackPath(mapped)) {
                state = State::Error;
                KUTool::LogError("拒绝不安全的路径 " + info.file);
                continue;
            }
            const fs::path target = m_DistDirectory / mapped;
            std::error_code ec;
            // Spares work after a retry: when files are not to be overridden, entries installed by
            // an earlier attempt are skipped.
            if (!overrideFile && fs::exists(target, ec)) continue;
            std::string why;
            const fs::path parent = fs::path(mapped).parent_path();
            if (!madeFolders.count(parent)) {
                // The install root itself is made with the first folder below it.
                if (!parent.empty() && (!KUInstall::Go() || !engine::MakeFolderBeneath(m_DistDirectory, parent, why))) {
                    state = State::IOError;
                    KUTool::LogError("无法创建目录 " + why);
                    continue;
                }
                if (parent.empty()) fs::create_directories(m_DistDirectory, ec);
                // Noted only after the folder was made, so a folder that failed is tried again for
                // the next file in it.
                madeFolders.insert(parent);
            }
            if (UnzipOneFile(extract, info, target, overrideFile) && CompletedUnzipFile) {
                // The event carries its own copy of the entry, and the job is told on the
                // dispatching side, not from the worker.
                RPKFileInfo copy = info;
                Enqueue([this, copy] {
                    if (CompletedUnzipFile) CompletedUnzipFile(copy);
                });
            }
        }
    }
    if (in) std::fclose(in);
    std::error_code ec;
    // Removed whatever the outcome, so a retry downloads the block from its beginning and cannot
    // continue from bytes that failed their check.
    if (KUInstall::Go()) fs::remove(m_FilePath, ec);
    IsDoneUnzip = true;
    // Queued last, so the events of single files are delivered before the block leaves the job's
    // list.
    Enqueue([this] {
        if (CompletedUnzipRequest) CompletedUnzipRequest(*this);
    });
}

// ---- the job -------------------------------------------------------------------------

std::vector<BlockRange> BlockRangeListDownloader::GetBlockRanges(std::vector<RPKFileInfo>& infos, int headerLength) {
    // Joins neighbouring entries into blocks and rewrites each entry to be relative to its block,
    // so the same vector must not be passed in twice. With a header of 16, entries 0-99 and
    // 100-149 form the block 16-165 and keep 0-99 and 100-149 within it; an entry 300-349 starts a
    // new block 316-365 and becomes 0-49. Entries are taken not to overlap.
    std::stable_sort(infos.begin(), infos.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<BlockRange> blocks;
    for (RPKFileInfo& info : infos) {
        const std::int64_t a = info.start + headerLength, b = info.end + headerLength;
        // A new block starts at a gap or when the joined length would pass the limit. The limit
        // only prevents joining: a single entry longer than it still gets a block of its own.
        if (blocks.empty() || a > blocks.back().end + 1 ||
            blocks.back().Length() + (info.end - info.start + 1) > MaxRangeSize) {
            BlockRange block{a, b, {}};
            info.start = 0;
            info.end = b - a;
            block.files.push_back(info);
            blocks.push_back(std::move(block));
        } else {
            BlockRange& last = blocks.back();
            info.start = last.Length();
            info.end = info.start + (b - a);
            last.end = b;
            last.files.push_back(info);
        }
    }
    return blocks;
}

BlockRangeListDownloader::BlockRangeListDownloader(std::vector<BlockRange> blocks, std::string url,
                                                   fs::path distDirectory, fs::path cacheFolder, CDNSwitcher* switcher)
    : m_Blocks(std::move(blocks)),
      m_Url(std::move(url)),
      m_DistDirectory(std::move(distDirectory)),
      m_CacheFolder(std::move(cacheFolder)),
      m_Switcher(switcher) {
    info.count = static_cast<std::int32_t>(m_Blocks.size());
    for (const auto& b : m_Blocks) {
        info.size += b.Length();
        m_PendingToDownload.push_back(b);
    }
}

BlockRangeListDownloader::~BlockRangeListDownloader() {
    *alive_ = false;
    // Ends the transfers still running. Their callbacks hold weak references, which can no longer
    // be locked during destruction, so none of them reaches the dying job.
    for (const auto& r : m_DownloadingOperations)
        if (r->request) r->request->Abort();
}

void BlockRangeListDownloader::Start() {
    m_IsDone = false;
    m_Retries = 0;
    m_RetryUnzip = 0;
    stopwatch.Restart();
    state = State::Downloading;
    // With nothing to do the job still reports its end through OnComplete, so listeners need no
    // special case for an empty list.
    if (m_PendingToDownload.empty() && m_UnzipingRequests.empty()) {
        state = State::Success;
        OnComplete();
        return;
    }
    // Each call fills at most one slot and checks for itself whether one is free. With SyncWait a
    // call runs its block to the end and goes on to the next.
    for (int i = 0; i < MaxConcurrentRequests; ++i) DownloadNext();
    DispatchEvents();
}

void BlockRangeListDownloader::DispatchEvents() {
    // The job is passed as a parameter and not captured: parameters are copied into the
    // coroutine's frame, while the lambda object is gone after this statement.
    RoutineRunner::Run([](std::weak_ptr<BlockRangeListDownloader> weak) -> engine::Routine {
        for (;;) {
            auto self = weak.lock();
            if (!self || self->m_IsDone) co_return;
            // Last to first: a handler may take its request out of the list.
            for (auto i = self->m_UnzipingRequests.size(); i-- > 0;) {
                if (i >= self->m_UnzipingRequests.size()) continue;
                // This copy keeps the request alive while its completion handler removes it from
                // the list.
                auto request = self->m_UnzipingRequests[i];
                request->DispatchEvents();
            }
            // The strong reference is dropped before the wait, otherwise the routine would keep
            // the job alive from frame to frame.
            self.reset();
            co_await engine::NextFrame{};
        }
    }(weak_from_this()));
}

void BlockRangeListDownloader::DownloadNext() {
    // The state test stops new transfers as soon as the job is paused or has failed, while blocks
    // already being unpacked go on.
    if (state != State::Downloading || m_PendingToDownload.empty() ||
        static_cast<int>(m_DownloadingOperations.size()) >= MaxConcurrentRequests)
        return;
    BlockRange block = std::move(m_PendingToDownload.front());
    m_PendingToDownload.pop_front();
    BeginOperation(std::move(block));
}

void BlockRangeListDownloader::BeginOperation(BlockRange block) {
    // Twice the block's size, in whole MiB rounded up, must be free.
    const std::int64_t needMiB = 2 * ((block.Length() + 1048575) / 1048576);
    // A block's transfer writes its cache file: one change of the update.
    if (!KUInstall::Go()) {
        // The block returns to the front of the queue before the job ends, so a later Resume
        // starts with it.
        m_PendingToDownload.push_front(std::move(block));
        state = State::IOError;
        OnComplete();
        return;
    }
    if (platform::FreeDiskSpaceMiB() < needMiB) {
        KUTool::LogError("空间不足 " + std::to_string(platform::FreeDiskSpaceMiB()) + "MB");
        m_PendingToDownload.push_front(std::move(block));
        state = State::IOError;
        OnComplete();
        return;
    }
    auto request = std::make_shared<BlockRangeRequest>(std::move(block), m_DistDirectory, m_CacheFolder);
    request->request = engine::WebRequest::Get(m_Url);
    request->sourceUrl = m_Url;
    request->request->SetTimeout(m_Timeout);
    // A block fails when no byte came for the no-progress interval, whatever its size: the
    // job watches that on its own clock each frame (FailStalledTransfers); the transfer's
    // own wall-clock limit ends it where a fixed-step frame waits for the transfer.
    request->request->SetStallLimit(static_cast<int>(CHECK_SIZE_INTERVAL));
    request->request->SetMaxBytes(static_cast<std::size_t>(request->Range().Length()) + 1);
    request->CreateDownloadHandler(!SyncWait);
    // The watch starts from the bytes already on disk, so a continued file does not pass for fresh
    // progress.
    request->watchedBytes = request->GetDownloadedBytes();
    request->lastByteAt = stopwatch.Seconds();
    // Must happen before the request is sent, because the completion handler ignores a request
    // that is not in this set.
    m_DownloadingOperations.insert(request);
    m_MaxInFlight = std::max(m_MaxInFlight, static_cast<int>(m_DownloadingOperations.size()));
    std::weak_ptr<BlockRangeListDownloader> weak = weak_from_this();
    if (SyncWait) {
        // The job's time-out bounds the wait: a request never runs past what is left of it.
        if (m_Timeout > 0) {
            // With a time-out of 30 and 12.4 seconds used, 17.6 remain and the request gets 18.
            // The lower bound of 1 keeps a small remainder from becoming 0.
            const double left = m_Timeout - stopwatch.Seconds();
            if (left <= 0) return SyncTimeOut(request);
            request->request->SetTimeout(std::max(1, std::min(m_Timeout, static_cast<int>(std::ceil(left)))));
        }
        request->request->SendAndWait();
        // A transfer that succeeded is accepted even if the time ran out meanwhile; only a failure
        // is turned into a time-out.
        if (m_Timeout > 0 && stopwatch.Seconds() > m_Timeout &&
            request->request->result() != engine::WebRequest::Result::Success)
            return SyncTimeOut(request);
        WebRequestOperationCompleted(request);
        return;
    }
    // Weak, because the web request stores this callback and the block request owns the web
    // request; a strong reference would close a cycle and neither would be freed.
    std::weak_ptr<BlockRangeRequest> pending = request;
    request->request->OnCompleted([weak, pending](engine::AsyncOperation&) {
        auto self = weak.lock();
        if (auto request = pending.lock(); self && request) self->WebRequestOperationCompleted(request);
    });
    request->request->Send();
}

// Ends the job without a retry, since the time for the whole job is used up, and deletes the
// partial cache file.
void BlockRangeListDownloader::SyncTimeOut(const std::shared_ptr<BlockRangeRequest>& request) {
    KUTool::LogError(engine::Format("超时中断:Elapsed={0},Timeout={1}", stopwatch.Seconds(), m_Timeout));
    request->request->Abort();
    m_DownloadingOperations.erase(request);
    request->Cleanup();
    state = State::Interrupted;
    OnComplete();
}

void BlockRangeListDownloader::WebRequestOperationCompleted(const std::shared_ptr<BlockRangeRequest>& request) {
    if (!m_DownloadingOperations.count(request)) return;  // a pause took it out
    m_DownloadingOperations.erase(request);
    const auto& web = *request->request;
    if (web.result() == engine::WebRequest::Result::Success) {
        // Reset by any finished transfer, so the limit applies to failures in a row across all
        // blocks, not to each block.
        m_Retries = 0;
        info.haveDownCount += 1;
        // Includes the part that was on disk before. A block of 1000 bytes continued at 400 adds
        // 400 and 600.
        info.finishedSize += request->m_ContinuedLength + static_cast<std::int64_t>(web.downloadedBytes());
        // The block enters the unpacking list before the next transfer starts, so it is at no
        // moment missing from the job's lists when the end is tested.
        OnCompleteDownload(request);
        DownloadNext();
        return;
    }
    // Zero speed is reported only while there is a network; being offline says nothing about the
    // CDN.
    if (KUManager::netWorkState() != 0 && m_Switcher) m_Switcher->CheckDownloadSpeed(0);
    if (state == State::Downloading && m_Retries < RetryCount) {
        // The retry may go to another CDN, so it begins with an empty file and does not build on
        // bytes of the failed transfer.
        request->Cleanup();
        // Any failure of a transfer (an error status, a reset, a stall, an ignored range, a
        // short or long body) counts against the CDN it came from: the retry goes elsewhere.
        if (web.url() == m_Url && m_Switcher) m_Switcher->ForceSwitch();
        ++m_Retries;
        engine::Log::Error(engine::Format("Web request {0}({1}) failed with error '{2}', responseCode={3}, retrying ({4}/{5})...",
                                          web.url(), request->Range().ToString(), web.error(), web.responseCode(),
                                          m_Retries, RetryCount));
        RestartProgressCheckIfMoved(web.url());
        BeginOperation(request->Range());
        return;
    }
    std::string text = engine::Format("unable to load from url {0}({1}), error='{2}', responseCode={3}.", web.url(),
                                      request->Range().ToString(), web.error(), web.responseCode());
    // No retry is left or allowed from here on. A paused job only logs, because it may be resumed;
    // in the other cases the job ends.
    if (state == State::Interrupted) {
        engine::Log::Info(text);
        OnComplete();
    } else if (state == State::Pause) {
        engine::Log::Info(text);
    } else {
        engine::Log::Error(text);
        state = State::Interrupted;
        OnComplete();
    }
}

void BlockRangeListDownloader::OnCompleteDownload(const std::shared_ptr<BlockRangeRequest>& request) {
    std::weak_ptr<BlockRangeListDownloader> weak = weak_from_this();
    // The handlers are set before unpacking begins, since the worker tests CompletedUnzipFile
    // without a lock.
    request->CompletedUnzipRequest = [weak](BlockRangeRequest& r) {
        if (auto self = weak.lock()) self->Request_UnzipCompleted(r);
    };
    if (!CompletedUnzipFile.Empty())
        request->CompletedUnzipFile = [weak](const RPKFileInfo& f) {
            if (auto self = weak.lock()) self->CompletedUnzipFile.Invoke(f);
        };
    // Listed before unpacking starts: the dispatch routine visits only requests in this list, and
    // Request_UnzipCompleted ignores one it cannot find there.
    m_UnzipingRequests.push_back(request);
    // Copied so that the worker reads no member of the job. Its lambda owns the request, which
    // lets unpacking finish even if the job is destroyed meanwhile.
    const bool override = overrideFile;
    if (SyncWait) {
        request->Unzip(override);
        request->DispatchEvents();
        return;
    }
    ThreadManager::Instance().Run([request, override] { request->Unzip(override); }, false);
}

void BlockRangeListDownloader::Request_UnzipCompleted(BlockRangeRequest& request) {
    auto it = std::find_if(m_UnzipingRequests.begin(), m_UnzipingRequests.end(),
                           [&](const auto& r) { return r.get() == &request; });
    if (it == m_UnzipingRequests.end()) return;
    // Keeps the request alive past the erase below, which may drop the last other reference and
    // leave the parameter dangling.
    std::shared_ptr<BlockRangeRequest> held = *it;
    m_UnzipingRequests.erase(it);
    if (held->state == BlockRangeRequest::State::Success) {
        m_RetryUnzip = 0;
        // Success needs all three places to be empty. While the job is paused the last block does
        // not end it; Resume makes the same test and does so.
        if (m_PendingToDownload.empty() && m_DownloadingOperations.empty() && m_UnzipingRequests.empty() &&
            state == State::Downloading) {
            state = State::Success;
            OnComplete();
        }
        return;
    }
    // Takes back what the finished transfer had added, because the block will be fetched again. A
    // count of 3/10 returns to 2/10.
    info.haveDownCount -= 1;
    info.finishedSize -= held->Range().Length();
    static const char* kNames[] = {"Success", "Error", "MD5Error", "IOError"};
    // Counted apart from transfer failures, as a block may arrive without trouble and still fail
    // its check. Any block unpacked in full resets the count.
    if (m_RetryUnzip < RetryCount) {
        ++m_RetryUnzip;
        // Bytes that failed their check count against the CDN that sent them, as a failed
        // transfer does (a write failure here is not the CDN's).
        if (held->state != BlockRangeRequest::State::IOError && held->sourceUrl == m_Url && m_Switcher) {
            if (KUManager::netWorkState() != 0) m_Switcher->CheckDownloadSpeed(0);
            m_Switcher->ForceSwitch();
        }
        engine::Log::Error(engine::Format("Unzip({0}) failed with error '{1}', retrying ({2}/{3})...",
                                          held->Range().ToString(), kNames[static_cast<int>(held->state.load())],
                                          m_RetryUnzip, RetryCount));
        if (state == State::Downloading) {
            RestartProgressCheckIfMoved(held->sourceUrl);
            BeginOperation(held->Range());
        } else {
            // A job that is not downloading must not open a transfer, so the block waits in the
            // queue for Resume.
            m_PendingToDownload.push_front(held->Range());
        }
        return;
    }
    // Retries are used up, but the block is still queued, so Resume can try it once more after the
    // job has ended.
    m_PendingToDownload.push_front(held->Range());
    switch (held->state.load()) {
        case BlockRangeRequest::State::IOError: state = State::IOError; break;
        case BlockRangeRequest::State::MD5Error: state = State::MD5Error; break;
        default: state = State::Error; break;
    }
    OnComplete();
}

void BlockRangeListDownloader::RestartProgressCheckIfMoved(const std::string& failedUrl) {
    // A retry that moves to another CDN gives it a whole no-progress interval from now: the
    // count the job last saw is what it has to go beyond. A retry on the same CDN (there is
    // only one) keeps the running interval.
    if (failedUrl == m_Url) return;
    sizeCheckTime = static_cast<float>(stopwatch.Seconds()) + CHECK_SIZE_INTERVAL;
    lastCheckSize = info.haveDownSize;
}

void BlockRangeListDownloader::FailStalledTransfers(double now) {
    if (state != State::Downloading) return;
    // Collected first and aborted afterwards: an abort completes at once, and the completion
    // removes the request and may insert its retry into the set being walked.
    std::vector<std::shared_ptr<BlockRangeRequest>> stalled;
    for (const auto& r : m_DownloadingOperations) {
        const std::int64_t bytes = r->GetDownloadedBytes();
        if (bytes != r->watchedBytes) {
            r->watchedBytes = bytes;
            r->lastByteAt = now;
        } else if (now - r->lastByteAt > CHECK_SIZE_INTERVAL) {
            stalled.push_back(r);
        }
    }
    // An aborted transfer completes at once, as a failure: retried or the end of the job.
    for (const auto& r : stalled) {
        // Aborting an earlier request may have ended or paused the job, so each one is checked
        // again to be still in flight.
        if (!m_DownloadingOperations.count(r) || !r->request) continue;
        engine::Log::Warning(engine::Format("Web request {0}({1}): no byte for {2} s", r->request->url(),
                                            r->Range().ToString(), CHECK_SIZE_INTERVAL));
        r->request->Abort();
    }
}

void BlockRangeListDownloader::UpdateDownInfo() {
    // One reading of the clock for both checks: a stalled transfer fails no later than the
    // job's own no-progress check would see it.
    const double now = stopwatch.Seconds();
    FailStalledTransfers(now);
    std::int64_t inFlight = 0;
    for (const auto& r : m_DownloadingOperations) inFlight += r->GetDownloadedBytes();
    // Finished blocks plus the current position of the running ones. A retry that drops its
    // partial file can make this figure fall.
    info.haveDownSize = info.finishedSize + inFlight;
    const auto t = static_cast<float>(now);
    if (t > accCheckTime) {
        // Bytes since the previous sample, not divided by the elapsed time, so the unit depends on
        // CHECK_PER_TIMES. Going from 3000 to 4000 bytes of 10000 gives 1000, and the 6000 left
        // give a time of 6. A speed of 0 gives 0 and avoids the division.
        info.downSpeed = static_cast<float>(info.haveDownSize - oldDownSize);
        if (m_Switcher) m_Switcher->CheckDownloadSpeed(info.downSpeed);
        info.needDownTime =
            info.downSpeed == 0 ? 0 : static_cast<float>(info.size - info.haveDownSize) / info.downSpeed;
        accCheckTime = t + CHECK_PER_TIMES;
        oldDownSize = info.haveDownSize;
    }
    if (info.haveDownSize < info.size && t > sizeCheckTime) {
        // Unpacking can take long without a byte arriving, so the job is not judged stuck while a
        // block is being unpacked.
        if (info.haveDownSize == lastCheckSize && state == State::Downloading && m_UnzipingRequests.empty()) {
            KUTool::LogError("下载失败：没有进度");
            // Pause returns the running blocks to the queue and aborts them. The state is set
            // afterwards, because Pause leaves its own value there.
            Pause();
            state = State::Interrupted;
            OnComplete();
        }
        sizeCheckTime = t + CHECK_SIZE_INTERVAL;
        lastCheckSize = info.haveDownSize;
    }
}

void BlockRangeListDownloader::Pause() {
    stopwatch.Stop();
    state = State::Pause;
    // The set is emptied before any request is aborted. Completions triggered by the aborts then
    // find their request gone and return at once, with no retry and no counting. The explicit
    // clear is needed because a moved-from set has no guaranteed content.
    auto inFlight = std::move(m_DownloadingOperations);
    m_DownloadingOperations.clear();
    for (const auto& r : inFlight) {
        // The partial cache file is left in place, so an asynchronous Resume continues the block
        // where it stopped.
        m_PendingToDownload.push_front(r->Range());
        if (r->request) r->request->Abort();
    }
}

void BlockRangeListDownloader::Resume() {
    stopwatch.Start();
    if (state == State::Downloading) return;
    state = State::Downloading;
    // The dispatch routine ends once the job is done, so a finished job needs a new one. After a
    // plain pause the old routine is still running and a second must not be added.
    if (m_IsDone) {
        m_IsDone = false;
        DispatchEvents();
    }
    // The last blocks may have been unpacked during the pause, when success was not declared;
    // without this test the job would wait forever.
    if (m_PendingToDownload.empty() && m_DownloadingOperations.empty() && m_UnzipingRequests.empty()) {
        state = State::Success;
        OnComplete();
        return;
    }
    for (int i = 0; i < MaxConcurrentRequests; ++i) DownloadNext();
}

void BlockRangeListDownloader::Abort() {
    Pause();
    state = State::Interrupted;
    OnComplete();
}

void BlockRangeListDownloader::OnInterrupt() {
    state = State::Interrupted;
    OnComplete();
}

void BlockRangeListDownloader::OnComplete() {
    // Several paths can reach this point, and only the first one per run is reported. The caller
    // sets the final state beforehand, as listeners are called from here. The flag is raised
    // before they run, so a listener may start or resume the job.
    if (m_IsDone) return;
    m_IsDone = true;
    stopwatch.Stop();
    engine::Log::Warning(engine::Format("OnComplete:{0},Elapsed:{1}", StateName(state), ElapsedMilliseconds()));
    Completed.Invoke();
}

// ---- figures as text -----------------------------------------------------------------

namespace {
std::string SizeText(std::int64_t bytes) {
    char text[64];
    // The comparisons are strict, so exactly 1048576 bytes reads "1024.0KB" and exactly 1024 reads
    // "1024B", while 1536 reads "1.5KB".
    if (bytes > 1048576) std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(bytes) / 1048576.0);
    else if (bytes > 1024) std::snprintf(text, sizeof text, "%.1fKB", static_cast<double>(bytes) / 1024.0);
    else std::snprintf(text, sizeof text, "%lldB", static_cast<long long>(bytes));
    return text;
}
}  // namespace

std::string BlockRangeListDownloader::GetDownCount() const {
    return std::to_string(info.haveDownCount) + "/" + std::to_string(info.count);
}

std::string BlockRangeListDownloader::GetDownSize() const {
    return SizeText(info.haveDownSize) + "/" + SizeText(info.size);
}

std::string BlockRangeListDownloader::NeedDownTime() const {
    if (info.needDownTime > 60) {
        // Fractions are cut off: 125.7 becomes 125 and reads as 2 minutes 5 seconds. Exactly 60
        // stays in the seconds form.
        const int whole = static_cast<int>(info.needDownTime);
        return std::to_string(whole / 60) + "分" + std::to_string(whole % 60) + "秒";
    }
    return std::to_string(static_cast<int>(info.needDownTime)) + "秒";
}

std::string BlockRangeListDownloader::GetSpeed() const {
    // nearbyint follows the current rounding mode, by default to the nearest even number at a tie:
    // 1536 gives 2, and 2560 gives 2 as well.
    return std::to_string(static_cast<long long>(std::nearbyint(info.downSpeed / 1024.0f))) + "KB/s";
}

std::string BlockRangeListDownloader::GetDownInfo() const {
    return GetDownCount() + " " + GetDownSize() + " " + NeedDownTime() + " " + GetSpeed();
}

}  // namespace KStore::HotUpdate
