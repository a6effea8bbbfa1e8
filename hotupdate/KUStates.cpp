/*
 * Carries the update from first-run unpacking through address and version requests to downloading
 * and installing changed files, with the zip helpers and the journalled commit this needs. Execute
 * is polled; when a step starts work on a thread, coroutine or callback, the state usually parks
 * in None until the result selects the next step. Addresses, versions and digests travel between
 * states through KUManager. The resource update's workers fill a shared result object under its
 * lock and post the next step last. On disk, verified files gather in a staging folder per
 * version, and KUInstall moves them into place.
 */
#include "hotupdate/KUStates.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/AppInfo.h"
#include "core/AppManager.h"
#include "core/AssetPathDefine.h"
#include "core/EncryptTool.h"
#include "core/GameSetting.h"
#include "core/RoutineRunner.h"
#include "core/ThreadManager.h"
#include "engine/DateTime.h"
#include "engine/FileIO.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Json.h"
#include "engine/codec/Zip.h"
#include "engine/net/WebRequest.h"
#include "hotupdate/BlockRangeListDownloader.h"
#include "hotupdate/KUTool.h"
#include "hotupdate/RPKHeaderLoader.h"
#include "net/account/ServerCtrl.h"

namespace KStore::HotUpdate {
namespace fs = std::filesystem;
using namespace KStore::RPK;

namespace {

KUManager& Mgr() { return KUManager::Instance(); }

// Searching backwards from position 0 tests just the start of the text. The match is
// case-sensitive, so an address with an upper-case scheme is refused.
bool IsHttp(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// For prefix "newHeadFile" and version 12 this gives "newHeadFile12.dat" in the download folder.
// KUInstall builds the same names by hand, so a change of pattern has to be made in both places.
std::string HeadFile(const KUManager& m, const char* prefix, std::int64_t v) {
    return engine::Format("{0}/{1}{2}.dat", m.ExternalFilePath, prefix, v);
}

// "path:hash" lines of a record; a torn last line (no line break) and unreadable lines are
// left out.
std::vector<std::pair<std::string, Bytes>> ReadRecordLines(const std::string& file, std::string* firstError) {
    // A missing file gives the same empty result as an empty record. For "a.ab:0f", a line break,
    // then "b.ab:1" without one, just a.ab is returned, since the second line may have been cut
    // off in mid-write.
    std::vector<std::pair<std::string, Bytes>> out;
    auto text = engine::ReadFileText(file);
    if (!text) return out;
    std::size_t pos = 0;
    while (pos < text->size()) {
        auto nl = text->find('\n', pos);
        if (nl == std::string::npos) break;  // torn: its file is fetched again
        std::string line = text->substr(pos, nl - pos);
        pos = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // The split is at the last colon: the hexadecimal hash cannot contain one, whereas the
        // path in front of it might.
        auto colon = line.rfind(':');
        std::string why;
        auto hash = colon == std::string::npos ? std::nullopt
                                               : HashUtils::HexStringToBytes(std::string_view(line).substr(colon + 1), &why);
        if (!hash) {
            // The first bad line alone is described. Callers that pass null accept the loss of bad
            // lines; StartMerge passes a string and treats its content as a failure.
            if (firstError && firstError->empty()) *firstError = "bad record line '" + line + "' " + why;
            continue;
        }
        out.emplace_back(line.substr(0, colon), std::move(*hash));
    }
    return out;
}

bool WriteHead(const std::string& file, RPKHeader header, std::string& why) {
    Bytes bytes = header.Write();
    return engine::WriteFileAtomically(file, engine::ToString(bytes), why);
}

}  // namespace

// ======================================================================================
// state 0: first-run unpacking
// ======================================================================================

std::string ZipUtil::SafeEntryName(const std::string& name) {
    // Removes one leading slash and nothing more: "/a/b" becomes "a/b", but "//a" still starts
    // with a slash. It doesn't check the name, so UnZipArchive tests the result before writing.
    std::string n = name;
    if (!n.empty() && n.front() == '/') n.erase(0, 1);
    return n;
}

std::string ZipUtil::ErrorText(const std::string& message, const std::string& detail) {
    std::string d = detail;
    // Keeps long details short enough for a dialog: a detail of 120 bytes becomes its first 50, a
    // line break and its last 16. Up to 100 bytes pass unchanged.
    if (d.size() >= 101) d = d.substr(0, 50) + "\n" + d.substr(d.size() - 16);
    return "(" + message + "\n" + d + ")";
}

namespace {

// The packaged archive may be large: its own limits, not the bundle reader's.
constexpr engine::ZipLimits kPackagedArchive{std::uint64_t{1} << 30, std::uint64_t{4} << 30};
// 1 GiB, or 1073741824 bytes. It caps an archive read into memory, a single file added to an
// archive and the joined output of UnZip. The cast makes the shift happen in size_t.
constexpr std::size_t kPackagedArchiveBytes = std::size_t{1} << 30;

// The archive's entries below `unZipDir`. The progress counts the archive bytes consumed
// (each entry's compressed size, in step with what it inflated so far) out of the archive's.
std::optional<std::string> UnZipArchive(engine::Bytes data, const std::string& unZipDir) {
    std::error_code ec;
    fs::create_directories(unZipDir, ec);
    // The length has to be taken here, because data is moved into the archive reader just below
    // and can't be asked for its size afterwards.
    const auto length = static_cast<std::int64_t>(data.size());
    std::string openError;
    auto archive = engine::ZipArchive::OpenBytes(std::move(data), &openError, kPackagedArchive);
    // Every failure after this point leaves through this helper, so the shared progress counters
    // go back to 0 and don't keep showing a half-finished job. The returned text marks failure;
    // success is nullopt.
    auto fail = [](std::string message, const std::string& detail) {
        ZipUtil::allSize = ZipUtil::curSize = 0;
        engine::Log::Error("解压失败 " + message + " " + detail);
        return ZipUtil::ErrorText(message, detail);
    };
    if (!archive) return fail("cannot open the archive", openError);
    ZipUtil::allSize = length;
    ZipUtil::curSize = 0;
    std::int64_t consumed = 0;
    for (const auto& raw : archive->EntryNames()) {
        std::string name = ZipUtil::SafeEntryName(raw);
        const auto packed = static_cast<std::int64_t>(archive->EntryCompressedSize(raw).value_or(0));
        // Folder entries still add their compressed size to the progress. One with an unsafe name
        // is passed over, whereas a file entry with an unsafe name stops the unpacking.
        if (name.empty() || name.back() == '/') {
            if (!name.empty() && engine::IsSafeEntryName(name)) {
                std::string why;
                engine::MakeFolderBeneath(unZipDir, name, why);
            }
            consumed += packed;
            continue;
        }
        // Both checks must pass before anything is written under this name. Entries unpacked
        // earlier stay on disk when a later one is refused.
        if (!engine::IsSafeEntryName(name) || !IsSafePackPath(name)) return fail("unsafe entry name", raw);
        const auto size = static_cast<std::int64_t>(archive->EntrySize(raw).value_or(0));
        std::string error;
        auto bytes = archive->Read(
            raw, kPackagedArchive.maxEntryBytes,
            [&](std::uint64_t inflated) {
                // Scales the inflated share of this entry to its compressed size. With 1000 bytes
                // consumed, 400 packed, a full size of 1600 and 800 inflated, the value is 1000 +
                // 400 * 800 / 1600 = 1200. Multiplying first keeps integer division from rounding
                // the share to 0, and the size test avoids dividing by zero for empty files.
                if (size > 0) ZipUtil::curSize = consumed + packed * static_cast<std::int64_t>(inflated) / size;
            },
            &error);
        if (!bytes) return fail("cannot read " + raw, error);
        std::string why;
        if (!engine::WriteFileBeneath(unZipDir, name, engine::ToString(*bytes), why))
            return fail("cannot write " + name, why);
        consumed += packed;
        // Sets the exact total after the entry, which also covers empty files, for which the
        // callback above changes nothing.
        ZipUtil::curSize = consumed;
    }
    // Success clears the counters as well, so a reader of the progress sees 0 of 0 whenever no
    // unpacking is running and must not divide by allSize then.
    ZipUtil::allSize = ZipUtil::curSize = 0;
    return std::nullopt;
}

}  // namespace

// Returns nullopt on success and a text for the log or dialog otherwise. An empty path, a missing
// file and an unreadable file each get their own text before any unpacking starts.
std::optional<std::string> ZipUtil::UnZipFile(const std::string& zipFilePath, const std::string& unZipDir) {
    if (zipFilePath.empty()) {
        engine::Log::Error("压缩文件不能为空！");
        return std::string("(ZipFilePath is Null)");
    }
    std::error_code ec;
    if (!fs::exists(zipFilePath, ec)) {
        engine::Log::Error("压缩文件不存在！");
        return "(Not find the file:" + zipFilePath + ")";
    }
    // No folder named: one beside the archive, named after it without its extension.
    std::string folder = unZipDir;
    // For "/x/Data.zip" the default folder is "/x/Data".
    if (folder.empty()) folder = fs::path(zipFilePath).replace_filename(fs::path(zipFilePath).stem()).string();
    // Read through the file helpers, so a link out of its folder is refused.
    auto bytes = engine::ReadFileBytes(zipFilePath, kPackagedArchiveBytes);
    if (!bytes) {
        engine::Log::Error("解压失败 cannot read " + zipFilePath);
        return ErrorText("cannot read the archive", zipFilePath);
    }
    return UnZipArchive(std::move(*bytes), folder);
}

std::optional<std::string> ZipUtil::UnZipFileByBytes(const engine::Bytes& bytes, const std::string& unZipDir, bool) {
    if (bytes.empty()) return std::string("bytes为空");
    return UnZipArchive(bytes, unZipDir);
}

std::optional<std::string> ZipUtil::UnZipFile(std::istream& iStream, const std::string& unZipDir, bool) {
    engine::Bytes data;
    char buffer[4096];
    // The last read is usually short and sets the stream's fail state, so gcount decides whether
    // there is still a tail to keep. A stream of 5000 bytes gives 4096, then 904, then ends the
    // loop. Testing the cap after each block limits the overshoot to one buffer.
    while (iStream.read(buffer, sizeof buffer) || iStream.gcount() > 0) {
        data.insert(data.end(), buffer, buffer + iStream.gcount());
        if (data.size() > kPackagedArchiveBytes) {
            engine::Log::Error("解压失败 the archive is larger than " + std::to_string(kPackagedArchiveBytes) + " bytes");
            return ErrorText("archive too large", std::to_string(data.size()));
        }
    }
    if (iStream.bad()) return ErrorText("cannot read the archive stream", "");
    return UnZipArchive(std::move(data), unZipDir);
}

// Joins the contents of the file entries in archive order, without names or separators. If an
// entry can't be read or would pass the cap, the loop stops and the bytes gathered so far are
// returned; the error goes to the log alone.
engine::Bytes ZipUtil::UnZip(const engine::Bytes& source) {
    engine::Bytes out;
    std::string error;
    auto archive = engine::ZipArchive::OpenBytes(source, &error, kPackagedArchive);
    if (!archive) {
        engine::Log::Error("UnZip: " + error);
        return out;
    }
    for (const auto& name : archive->EntryNames()) {
        if (!name.empty() && name.back() == '/') continue;
        auto bytes = archive->Read(name, &error);
        if (!bytes || out.size() + bytes->size() > kPackagedArchiveBytes) {
            engine::Log::Error("UnZip: " + (bytes ? name + ": the entries exceed the archive cap" : error));
            break;
        }
        out.insert(out.end(), bytes->begin(), bytes->end());
    }
    return out;
}

engine::Bytes ZipUtil::LoadBytes(const std::string& filename) {
    auto bytes = engine::ReadFileBytes(filename, kPackagedArchiveBytes);
    if (!bytes) engine::Log::Error("LoadBytes: cannot read " + filename);
    // An unreadable file and an empty one both come back as empty bytes; the log entry is what
    // tells them apart.
    return bytes.value_or(engine::Bytes{});
}

engine::Bytes ZipUtil::Zip(const engine::Bytes& source, const std::string& fileName) {
    engine::ZipWriter writer;
    writer.Add(fileName, source);
    std::string error;
    auto archive = writer.CommitToBytes(&error);
    if (!archive) engine::Log::Error("Zip " + fileName + ": " + error);
    return archive.value_or(engine::Bytes{});
}

bool ZipUtil::ZipDir(const std::string& sourcePath, const std::string& desPath, bool isContainRoot, bool isEncrypt,
                     bool isRootLower, const std::vector<std::string>& exclude) {
    // A trailing separator would make filename() empty, and the root folder name that
    // CreateZipFiles cuts paths by would be lost.
    if (sourcePath.empty() || sourcePath.back() == '/' || sourcePath.back() == '\\') return false;
    engine::ZipWriter writer(desPath);
    const std::string folder = fs::path(sourcePath).filename().string() + "/";
    if (!CreateZipFiles(sourcePath, writer, folder, isContainRoot, isEncrypt, isRootLower, exclude)) return false;
    std::string error;
    if (!writer.Commit(&error)) {
        engine::Log::Error("ZipDir " + desPath + ": " + error);
        return false;
    }
    return true;
}

bool ZipUtil::CreateZipFiles(const std::string& sourcePath, engine::ZipWriter& zipStream, const std::string& folder,
                             bool isContainRoot, bool isEncrypt, bool isRootLower,
                             const std::vector<std::string>& exclude) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    // The entries are collected first and sorted below, because directory iteration has no fixed
    // order; sorting gives the same tree the same archive order on each run.
    for (fs::directory_iterator it(sourcePath, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    if (ec) {
        engine::Log::Error("CreateZipFiles " + sourcePath + ": " + ec.message());
        return false;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
    auto replaceAll = [](std::string text, char from, char to) {
        std::replace(text.begin(), text.end(), from, to);
        return text;
    };
    for (const auto& entry : entries) {
        const fs::path& path = entry.path();
        if (entry.is_symlink(ec)) continue;  // nothing outside the folder goes into the archive
        if (entry.is_directory(ec)) {
            if (path.extension() == ".svn") continue;
            // The recursion passes on the same root name, so files at any depth are named relative
            // to the top folder, not to their own.
            if (!CreateZipFiles(path.string(), zipStream, folder, isContainRoot, isEncrypt, isRootLower, exclude))
                return false;
            continue;
        }
        if (!entry.is_regular_file(ec)) continue;
        const std::string extension = path.extension().string();
        if (extension == ".meta" || path.filename() == ".DS_Store" || extension == ".DS_Store") continue;
        // The last element of exclude is an extension and the ones before it are path parts; a
        // file is left out if it matches the extension and at least one part. A list with a single
        // element therefore excludes nothing. Paths are compared with backslashes, so the parts
        // must be written that way: "\Temp\" together with ".txt" drops "/a/Temp/b.txt".
        if (!exclude.empty() && exclude.size() > 1 && extension.find(exclude.back()) != std::string::npos) {
            const std::string backslashed = replaceAll(path.string(), '/', '\\');
            if (std::any_of(exclude.begin(), exclude.end() - 1,
                            [&](const std::string& part) { return backslashed.find(part) != std::string::npos; }))
                continue;
        }
        std::string name = replaceAll(path.string(), '\\', '/');
        // With the root "Data/", the path "/build/Data/Ui/a.txt" is stored as "Data/Ui/a.txt" when
        // the root is kept, as "Ui/a.txt" when it isn't, and as "data/Ui/a.txt" with a lower-case
        // root. Just the root part is lowered.
        if (auto at = name.find(folder); at != std::string::npos) {
            name = name.substr(at);
            if (!isContainRoot) name = name.substr(folder.size());
            else if (isRootLower) {
                std::string lower = folder;
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                name = lower + name.substr(folder.size());
            }
        }
        auto bytes = engine::ReadFileBytes(path, kPackagedArchiveBytes);
        if (!bytes) {
            engine::Log::Error("CreateZipFiles: cannot read " + path.string());
            return false;
        }
        if (isEncrypt) EncryptTool::Encrypt(*bytes, path.string());
        zipStream.Add(name, std::move(*bytes));
    }
    return true;
}

// ---- one unpacking job ---------------------------------------------------------------

KUUnOneZip::KUUnOneZip(engine::Bytes data, std::string out) : outPath(std::move(out)), bytes(std::move(data)) {
    size = static_cast<int>(bytes.size());
}

// The path is copied into the first argument, not moved, because the same call derives the file
// name from it and the order in which arguments are evaluated isn't fixed.
KUUnOneZip::KUUnOneZip(std::string zip, std::string out, int length)
    : KUUnOneZip(zip, std::move(out), fs::path(zip).filename().string(), length) {}

KUUnOneZip::KUUnOneZip(std::string zip, std::string out, std::string name, int length)
    : zipPath(std::move(zip)), outPath(std::move(out)), fileName(std::move(name)), size(length) {}

// Runs on the calling thread and returns after finish has been called, so finish may use
// references to the caller's local variables.
void KUUnOneZip::BeginUnOneZip(const Finish& finish) {
    const auto begin = std::chrono::steady_clock::now();
    auto error = ZipUtil::UnZipFile(zipPath, outPath);
    Done(std::move(error), std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), finish);
}

void KUUnOneZip::BeginUnOneZipByBytes(const Finish& finish) {
    const auto begin = std::chrono::steady_clock::now();
    auto error = ZipUtil::UnZipFileByBytes(bytes, outPath, false);
    Done(std::move(error), std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), finish);
}

// An empty result is the sign of success. State and result are set before finish runs, since the
// callback decides on a retry from them. The measured time is stored just when KUManager::isLog is
// on; otherwise the log line prints the field's existing value.
void KUUnOneZip::Done(std::optional<std::string> error, double seconds, const Finish& finish) {
    result = error.value_or("");
    if (KUManager::isLog) unZipTime = static_cast<float>(seconds);
    if (result.empty()) {
        state = State::Success;
        KUTool::Log(engine::Format("解压成功 {0} 解压时间 {1}s 解压时的系统时间 {2}", fileName, unZipTime,
                                   engine::DateTime::Now().ToString()));
    } else {
        state = State::Error;
        KUTool::LogError(engine::Format("!!!!!!!!!!解压出错 name {0} result {1}", fileName, result));
    }
    if (finish) finish(*this);
}

void KUClientResState::Enter() {
    KUTool::Log("-----------步骤1 ：持久化目录处理");
    state = State::RemoveClientRes;
    Report(OutState::Enter);
    AndroidFileName = GameSetting::hotUpdateMode ? AssetPathDefine::HotUpdateDataZipName() : "Data.zip";
    // The relative path is for the StreamingAssets lookup in HandleRes; the full path below is
    // what the worker opens.
    ZipFileAndroidPath = AndroidFloder + "/" + AndroidFileName;
    dataZipPath = StreamingAssets::streamingAssetsPath() + "/" + AndroidFloder + "/" + AndroidFileName;
}

bool KUClientResState::Execute() {
    KUManager& m = Mgr();
    // The job is polled here instead of changing the state from the worker thread. Phase 1 means
    // running, 2 finished and 3 already handled; since 3 matches neither test, a finished job
    // isn't processed again on later steps.
    if (job_ && (state == State::None || state == State::HandlingData)) {
        const int phase = job_->phase;
        if (phase == 1) state = State::HandlingData;
        if (phase == 2) state = State::HandleDataFinish;
    }
    switch (state) {
        case State::RemoveClientRes: state = State::Check; return false;
        case State::Check: {
            std::error_code ec;
            // In hot-update mode the later comparison needs the local head file, so losing it
            // forces a fresh unpacking even when the version still matches.
            bool headMissing = GameSetting::hotUpdateMode && !fs::exists(m.ExternalFilePath + "/localHeadFile.dat", ec);
            // A package of version 4 over a record of version 3 wipes the downloads and unpacks
            // again. Without the wipe, files downloaded for the old package would stay in use with
            // the new one.
            if (m.appVersion != AppInfo::game_version() || headMissing) {
                m.RemoveAllData();
                state = State::HandleData;
            } else {
                state = State::Finish;
            }
            return false;
        }
        case State::HandleData:
            KUTool::Log("解压Data.zip");
            Report(OutState::UnZipDataBegin);
            HandleRes();
            return false;
        case State::HandlingData: Report(OutState::UnZipDataIng); return false;
        case State::HandleDataFinish:
            Report(OutState::UnZipDataFinish);
            job_->phase = 3;  // handled
            if (!job_ || !job_->error.empty()) {
                KUTool::Log("解压Data.zip失败");
                state = State::None;
                Report(OutState::UnZipDataFail);
            } else {
                m.appVersion = AppInfo::game_version();
                // 0 makes the record differ from a non-zero version on the server, so the update
                // compares the unpacked files with the server's list instead of assuming they are
                // current.
                m.resVersion = 0;
                m.SaveRecordText();
                state = State::Finish;
            }
            return false;
        case State::NoDataZip:
            // With nothing to unpack, the package's own resource version is the starting point.
            // Saving the record stops the next start from wiping the folder again over the version
            // difference.
            m.appVersion = AppInfo::game_version();
            m.resVersion = AppInfo::res_version();
            m.SaveRecordText();
            state = State::Finish;
            KUTool::Log("没有Data.zip，无需解压");
            return false;
        case State::Finish: Report(OutState::Finish); return true;
        case State::None: return false;
    }
    return false;
}

void KUClientResState::HandleRes() {
    // None is the waiting state: Execute does nothing in it until the job's phase moves on. It is
    // set before the worker is queued.
    state = State::None;
    if (!StreamingAssets::Exists(ZipFileAndroidPath)) {
        state = State::NoDataZip;
        return;
    }
    // The worker gets copies of what it reads and writes only the shared job.
    job_ = std::make_shared<Job>();
    ThreadManager::Instance().Run(
        [job = job_, zip = dataZipPath, out = Mgr().ExternalFilePath, name = AndroidFileName] {
            UnZipData(job, zip, out, name);
        },
        false);
}

void KUClientResState::UnZipData(std::shared_ptr<Job> job, std::string zip, std::string out, std::string name) {
    job->phase = 1;
    KUUnOneZip oneZip(std::move(zip), std::move(out), std::move(name), 0);
    oneZip.BeginUnOneZip([&job](KUUnOneZip& done) { UnCurZipFinish(job, done); });
}

void KUClientResState::UnCurZipFinish(const std::shared_ptr<Job>& job, KUUnOneZip& done) {
    // A failed attempt is queued again while retries are left; the last one hands its
    // outcome to the state (the error text before the phase).
    if (done.state == KUUnOneZip::State::Error && job->accError < UN_ZIP_RETRY) {
        ++job->accError;
        ThreadManager::Instance().Run(
            [job, zip = done.zipPath, out = done.outPath, name = done.fileName] { UnZipData(job, zip, out, name); },
            false);
        return;
    }
    job->error = done.state == KUUnOneZip::State::Error ? done.result : std::string();
    job->phase = 2;
}

// ======================================================================================
// state 1: addresses
// ======================================================================================

std::optional<KUGetUrlState::RequestResUrlBackInfo> KUGetUrlState::RequestResUrlBackInfo::Parse(const std::string& text,
                                                                                              std::string* error) {
    std::string why;
    auto json = engine::JsonText::Parse(text, &why);
    // The outVO object is the one required part. Fields inside it that are missing or of the wrong
    // type become an empty string or 0, and the callers treat those as not given.
    if (!json || !json->is_object() || !json->contains("outVO") || !(*json)["outVO"].is_object()) {
        if (error) *error = why.empty() ? "no outVO object" : why;
        return std::nullopt;
    }
    RequestResUrlBackInfo out;
    if (json->contains("code") && (*json)["code"].is_number_integer()) out.code = (*json)["code"].get<int>();
    const auto& vo = (*json)["outVO"];
    auto str = [&](const char* key) {
        return vo.contains(key) && vo[key].is_string() ? vo[key].get<std::string>() : std::string();
    };
    out.outVO.resourceClientGameAddress = str("resourceClientGameAddress");
    out.outVO.resourceCdnAddress = str("resourceCdnAddress");
    out.outVO.reviewVersionsSwitch = str("reviewVersionsSwitch");
    out.outVO.channelUpdateUrl = str("channelUpdateUrl");
    out.outVO.forceUpdateVersions = vo.contains("forceUpdateVersions") && vo["forceUpdateVersions"].is_number_integer()
                                        ? vo["forceUpdateVersions"].get<int>()
                                        : 0;
    out.outVO.announceTexts = str("announceTexts");
    out.outVO.resourceHeaderDigest = str("resourceHeaderDigest");
    // {"<sub-package version>": "<header SHA-256>"}; entries that are not a number and a text are left out.
    if (vo.contains("subPackageHeaderDigests") && vo["subPackageHeaderDigests"].is_object()) {
        for (const auto& [key, value] : vo["subPackageHeaderDigests"].items()) {
            // The whole key must be a number: "12" is taken, "12a", "-1" and an empty key are left
            // out. The upper bound keeps the cast to int in range and also drops overflowing keys,
            // which strtol clamps to a far larger value.
            char* end = nullptr;
            const long v = std::strtol(key.c_str(), &end, 10);
            if (!key.empty() && end && *end == '\0' && v >= 0 && v <= 1000000000 && value.is_string())
                out.outVO.subPackageHeaderDigests[static_cast<int>(v)] = value.get<std::string>();
        }
    }
    return out;
}

void KUGetUrlState::Enter() {
    KUTool::Log("---------步骤2：请求资源服地址和CDN地址");
    m_tryCount = 0;
    m_curStatus = NoticeStatus::CheckNetwork;
    Report(OutState::Enter);
}

// Removes the subscription if the state is left before a CDN was chosen, for instance through a
// retry.
void KUGetUrlState::Exit() {
    if (cdnHandle_) {
        Mgr().CDNSwitcher.onChanged.Remove(cdnHandle_);
        cdnHandle_ = 0;
    }
}

bool KUGetUrlState::Execute() {
    if (!GameSetting::hotUpdateMode) {
        Report(OutState::Finish);
        return true;
    }
    switch (m_curStatus) {
        case NoticeStatus::CheckNetwork:
            if (KUManager::netWorkState() != 0) {
                m_curStatus = NoticeStatus::Connect;
                return false;
            }
            KUTool::Log("没有网络");
            // Being offline doesn't block the player: this flag makes the machine skip the
            // remaining states, and the game starts with the resources it already has.
            isForceOverAndEnterGame = true;
            Report(OutState::NoNetwork);
            m_curStatus = NoticeStatus::None;
            return true;
        case NoticeStatus::Connect:
            Connect();
            KUTool::Log("连接服务器");
            return false;
        case NoticeStatus::RequestNotice:
            // RequestCallBack returns to this step for two reasons. With the flag set the update
            // is to be skipped and the state ends here; without it the request is sent again.
            if (isForceOverAndEnterGame) return true;
            KUTool::Log("请求资源服和CDN地址和公告信息");
            Request();
            return false;
        case NoticeStatus::Finish: Report(OutState::Finish); return true;
        default: return false;
    }
}

void KUGetUrlState::Connect() {
    // The step is cleared before Report, because the front end may answer inside that call and the
    // answer sets the next step. Clearing it afterwards would wipe the answer out.
    m_curStatus = NoticeStatus::None;
    if (m_tryCount >= TYR_COUNT) {
        KUTool::LogError("连接服务器失败");
        Report(OutState::ConnectFail);
        return;
    }
    ++m_tryCount;
    KUTool::Log("尝试重新连接:" + std::to_string(m_tryCount));
    // The reply can arrive after a retry has destroyed this state. The weak pointer expires with
    // it, and the callback then returns without touching this.
    std::weak_ptr<bool> alive = alive_;
    Report(OutState::Connet, [this, alive](std::any obj) {
        if (alive.expired()) return;
        ConnectCallBack(std::move(obj));
    });
}

void KUGetUrlState::ConnectCallBack(std::any obj) {
    if (const bool* ok = std::any_cast<bool>(&obj)) {
        // A refused connection goes back to Connect, which counts the attempt and reports failure
        // once TYR_COUNT have been made.
        m_curStatus = *ok ? NoticeStatus::RequestNotice : NoticeStatus::Connect;
        return;
    }
    KUTool::LogError("类型转换失败");
}

void KUGetUrlState::Request() {
    m_curStatus = NoticeStatus::None;
    // Counts requests apart from connections. Failed replies and replies without a usable CDN
    // address both lead back here, so they share the same TYR_COUNT attempts.
    if (tryRequestCount < TYR_COUNT) {
        ++tryRequestCount;
        std::weak_ptr<bool> alive = alive_;
        Report(OutState::Request, [this, alive](std::any obj) {
            if (alive.expired()) return;
            RequestCallBack(std::move(obj));
        });
        return;
    }
    KUTool::LogError("协议请求失败");
    Report(OutState::RequestFail);
}

void KUGetUrlState::RequestCallBack(std::any obj) {
    const auto* info = std::any_cast<RequestBackInfo>(&obj);
    if (!info) {
        KUTool::LogError("类型转换失败");
        return;
    }
    if (!info->isSucess) {
        m_curStatus = NoticeStatus::RequestNotice;
        return;
    }
    KUManager& m = Mgr();
    // Only http(s) addresses are used; others are dropped with a log.
    m.res_url.clear();
    for (const auto& u : info->resUrl) {
        // Empty addresses are kept on purpose: an empty first entry is how the server asks for no
        // update, which is tested further down. Dropping it would let a second address take its
        // place.
        if (u.empty() || IsHttp(u)) m.res_url.push_back(u);
        else engine::Log::Warning("资源服地址不是 http(s)，不用: " + u);
    }
    m.serverHeaderDigest = info->headerDigest;
    m.subPackageHeaderDigests = info->subPackageHeaderDigests;
    // Decided before the announcement and the CDN set-up, because a client this old has to be
    // replaced first. Without a download address there is nothing to offer, and the normal update
    // continues.
    if (AppManager::clientVersion < info->forceUpdateVersions && !info->channelUpdateUrl.empty()) {
        m.client_pakeage_url = info->channelUpdateUrl;
        Report(OutState::EarlyForceUpdate);
        m_curStatus = NoticeStatus::WaitForEarlyForceUpdate;
        return;
    }
    ServerCtrl::Instance().SetAnnounce(info->announceText);
    if (AppManager::IsVersionInPingShen() || m.res_url.empty() || m.res_url.front().empty()) {
        // The update is skipped and the game goes on: no CDN set-up.
        isForceOverAndEnterGame = true;
        m_curStatus = NoticeStatus::RequestNotice;
        return;
    }
    std::vector<std::string> cdn;
    for (const auto& u : info->cdnUrl)
        if (IsHttp(u)) cdn.push_back(u);
    if (!cdn.empty()) {
        m.CDNSwitcher.SetupUrls(cdn);
        std::weak_ptr<bool> alive = alive_;
        if (cdnHandle_) m.CDNSwitcher.onChanged.Remove(cdnHandle_);
        // The handler is added before StartPing, so a result that arrives at once isn't missed.
        // Any handler from an earlier reply is removed first, which keeps a single subscription.
        cdnHandle_ = m.CDNSwitcher.onChanged.Add([this, alive](std::string url) {
            if (alive.expired()) return;
            CDNSwitcher_onChanged(url);
        });
        m.CDNSwitcher.StartPing();
        return;
    }
    KUTool::LogError("backInfo.cdnUrl == null || backInfo.cdnUrl.Count == 0");
    m_curStatus = NoticeStatus::RequestNotice;
}

void KUGetUrlState::CDNSwitcher_onChanged(const std::string& url) {
    // This handler works once: the first chosen CDN ends the state. Later changes reach cdn_url
    // through the manager's own subscription.
    if (cdnHandle_) {
        Mgr().CDNSwitcher.onChanged.Remove(cdnHandle_);
        cdnHandle_ = 0;
    }
    Mgr().cdn_url = url;
    std::string list;
    for (const auto& u : Mgr().res_url) list += (list.empty() ? "" : ";") + u;
    KUTool::Log(engine::Format("资源列表地址={0} CDN地址={1}", list, url));
    m_curStatus = NoticeStatus::Finish;
}

// ======================================================================================
// state 2: resource list
// ======================================================================================

KURequestListState::~KURequestListState() = default;

std::string KURequestListState::ListUrl(const std::string& base, const KUManager& m) {
    // The file name is joined directly to the base, so a configured resource address must end with
    // a slash. The recorded version goes along as the client's current one.
    return engine::Format("{0}resList.do?lang=LANG_ZH_HANS&version={1}&phone={2}&channel={3}&gameVersion={4}", base,
                          m.resVersion, "Android", m.channelId, AppInfo::game_version());
}

// Fills the manager from the server's reply. The checks that can refuse it come before the first
// assignment to m, so a false result leaves the earlier values as they were. The version and
// update type may be numbers or numeric strings.
bool KURequestListState::ReadList(const std::string& text, KUManager& m, bool trusted) {
    std::string error;
    auto json = engine::JsonText::Parse(text, &error);
    if (!json || !json->is_object()) return false;
    const auto& j = *json;
    if (!j.contains("version") || !j.contains("forceUpdateResPackageUrl") || !j.contains("relative_path") ||
        !j.contains("updateType"))
        return false;
    std::int64_t version = 0;
    const auto& v = j["version"];
    if (v.is_number_integer()) {
        version = v.get<std::int64_t>();
    } else if (v.is_string()) {
        const std::string s = v.get<std::string>();
        char* end = nullptr;
        // strtoll reports overflow through errno and doesn't reset it on success, so an old value
        // would refuse a good number. "12" passes; "12x", an empty text and a number beyond 64
        // bits fail the whole reply.
        errno = 0;
        long long n = std::strtoll(s.c_str(), &end, 10);
        if (s.empty() || *end != '\0' || errno != 0) return false;
        version = n;
    } else {
        return false;
    }
    if (!j["relative_path"].is_string()) return false;
    const std::string relative = j["relative_path"].get<std::string>();
    // A pack path stays below the CDN base: no climbing, query, fragment, scheme or host.
    if (relative.find("..") != std::string::npos || relative.find_first_of("?#\\") != std::string::npos ||
        relative.rfind("//", 0) == 0 || relative.find("://") != std::string::npos || relative.find(':') != std::string::npos)
        return false;
    int type = 0;
    const auto& t = j["updateType"];
    if (t.is_number_integer()) type = t.get<int>();
    else if (t.is_string()) {
        const std::string s = t.get<std::string>();
        char* end = nullptr;
        long n = std::strtol(s.c_str(), &end, 10);
        // An update type that can't be read doesn't fail the reply: "2" becomes 2, while "2x" or
        // an empty text becomes 0 and no new client is offered.
        type = !s.empty() && *end == '\0' ? static_cast<int>(n) : 0;
    }
    // Only 1 and 2 ask for a new client; any other value counts as none.
    m.update_type = type == 1 ? KUManager::eClientUpdateType::Force
                  : type == 2 ? KUManager::eClientUpdateType::Option
                              : KUManager::eClientUpdateType::None;
    m.version = version;
    if (j["forceUpdateResPackageUrl"].is_string()) {
        std::string url = j["forceUpdateResPackageUrl"].get<std::string>();
        // Another kind of address is ignored and the rest of the reply still counts.
        if (IsHttp(url)) m.client_pakeage_url = url;
    }
    m.relative_path = relative;
    m.headerDigest = j.contains("headerDigest") && j["headerDigest"].is_string() ? j["headerDigest"].get<std::string>() : "";
    // Remembered with the digest because the header download chooses by it: a digest from a
    // trusted list is used, otherwise the one from the game server's reply.
    m.headerDigestTrusted = trusted;
    return true;
}

void KURequestListState::Enter() {
    KUTool::Log("----------步骤3：向资源服请求热更信息");
    state = State::RequestList;
    errorCount = 0;
    Report(OutState::Enter);
}

bool KURequestListState::Execute() {
    if (!GameSetting::hotUpdateMode || state == State::Finish) {
        Report(OutState::Finish);
        return true;
    }
    if (state == State::RequestList) {
        Report(OutState::RequestResServer);
        resUrlIdx = 0;
        RoutineRunner::Run(RequestList());
    }
    return false;
}

engine::Routine KURequestListState::RequestList() {
    std::weak_ptr<bool> alive = alive_;
    for (;;) {
        KUManager& m = Mgr();
        if (resUrlIdx >= static_cast<int>(m.res_url.size())) {
            Report(OutState::RequestFail);
            co_return;
        }
        const std::string url = ListUrl(m.res_url[static_cast<std::size_t>(resUrlIdx)], m);
        KUTool::Log(engine::Format("请求资源列表url {0}", url));
        // While the request is under way the state isn't RequestList, so Execute doesn't start a
        // second routine next to this one.
        state = State::None;
        ++m_requests;
        auto request = engine::WebRequest::Get(url);
        request->SetTimeout(wwwTimeOut);
        // The reply is a short JSON text, so it is cut off at 1 MiB.
        request->SetMaxBytes(1 << 20);
        request->Send();
        co_await request;
        // The state may have been destroyed while the routine was suspended. This has to be tested
        // after each co_await, before any member is touched.
        if (alive.expired()) co_return;
        if (request->result() != engine::WebRequest::Result::Success || !IsHttp(request->url())) {
            // The error text is copied because the request is released before the wait, while the
            // text is still needed for the log at the end.
            const std::string why = request->error();
            request.reset();
            co_await engine::WaitForSecondsRealtime{0.5f};
            if (alive.expired()) co_return;
            // Each address gets one request plus ERROR_COUNT retries, half a second apart. After
            // that the count starts again at 0 for the next address, and failure is reported when
            // the last one is used up.
            if (errorCount < ERROR_COUNT) {
                ++errorCount;
                continue;
            }
            if (resUrlIdx + 1 < static_cast<int>(Mgr().res_url.size())) {
                errorCount = 0;
                ++resUrlIdx;
                continue;
            }
            KUTool::LogError(engine::Format("请求资源服失败 {0}", why));
            Report(OutState::RequestFail);
            co_return;
        }
        KUTool::Log(engine::Format("请求资源列表返回 {0}", request->text()));
        // The list's header digest counts only over https (validated).
        const bool trusted = request->url().rfind("https://", 0) == 0;
        if (!ReadList(request->text(), m, trusted)) {
            Report(OutState::RequestReturnFail);
            co_return;
        }
        KUTool::Log(engine::Format("本地版本：{0} 最新版本：{1} 更新类型：{2} 新包地址：{3}", m.resVersion, m.version,
                                   static_cast<int>(m.update_type), m.client_pakeage_url));
        state = State::Finish;
        co_return;
    }
}

// ======================================================================================
// state 3: new client
// ======================================================================================

void KUNewAppDownState::Enter() {
    KUTool::Log("--------- 步骤4：新的App下载(版本公告)");
    state = State::CheckNewVersion;
    Report(OutState::Enter);
}

void KUNewAppDownState::VerifyVersion() {
    state = Mgr().update_type == KUManager::eClientUpdateType::None ? State::Finish : State::ShowVersion;
}

bool KUNewAppDownState::Execute() {
    if (!GameSetting::hotUpdateMode || state == State::Finish) {
        Report(OutState::Finish);
        return true;
    }
    if (state == State::CheckNewVersion) {
        Report(OutState::CheckVersion);
        VerifyVersion();
    } else if (state == State::ShowVersion) {
        // Cleared before the report so the dialog is shown once and not on each step; the state
        // then waits for the player's choice.
        state = State::None;
        Report(OutState::ShowVersion, [this] { OptionDownCancle(); });
    }
    return false;
}

// ======================================================================================
// state 4: resource update
// ======================================================================================

std::string KUResUpdateState::StagingFolder(const KUManager& m, std::int64_t v) {
    // For version 12 this is "Staging/12" in the download folder. KUInstall spells out the same
    // path itself, so the two must stay alike.
    return m.ExternalFilePath + "/Staging/" + std::to_string(v);
}

KUResUpdateState::~KUResUpdateState() = default;

void KUResUpdateState::Report(OutState s, std::function<void()> cb) {
    // The download list passed on is null until DownList has created one, so receivers have to
    // test it.
    if (outState) outState(s, downList.get(), std::move(cb));
}

void KUResUpdateState::Enter() {
    KUTool::Log("-----------步骤5 : 资源更新");
    state = State::CheckLocalRes;
    Report(OutState::Enter);
    HookCdn();
}

void KUResUpdateState::OnCdnChange(const std::string&) {
    // A CDN switch in the middle of a download points the running header loader and block list at
    // the new base, so the work goes on without being restarted.
    if (headerLoader) headerLoader->SetUrl(Mgr().requestUrl());
    if (downList) downList->SetUrl(Mgr().requestUrl());
}

void KUResUpdateState::Exit() {
    // Unhooked first, so a CDN change can't reach the download list while it is being stopped.
    UnhookCdn();
    if (downList) {
        {
            // A worker may still hold the shared result object, so its dictionary is changed under
            // the lock.
            std::lock_guard lock(work_->lock);
            work_->localDict.reset();
        }
        header.reset();
        InterruptDownload(*downList);
    }
}

void KUResUpdateState::DownContinue() {
    state = State::DownLoading;
    if (downList) downList->Resume();
}

bool KUResUpdateState::Execute() {
    if (!GameSetting::hotUpdateMode) {
        if (state != State::Finish) KUTool::Log("非热更模式或开发模式，跳过检查更新");
        Report(OutState::Finish);
        return true;
    }
    KUManager& m = Mgr();
    // Takes the worker's posted step exactly once; -1 means nothing is waiting. The workers post
    // here instead of setting the state, so their results take effect at the start of a step.
    if (int next = work_->next.exchange(-1); next >= 0) state = static_cast<State>(next);
    switch (state.load()) {
        case State::None: Report(OutState::None); break;
        case State::CheckLocalRes:
            state = State::None;
            StartMerge();
            break;
        case State::Check:
            Report(OutState::Check);
            // The test is for a difference, not for a newer number: with 12 recorded and 10 on the
            // server the update runs too, which lets the server go back to an earlier version.
            state = m.version == m.resVersion ? State::Finish : State::DownHeadFile;
            break;
        case State::DownHeadFile: {
            Report(OutState::DownHeadFile);
            // Waits in None until the loader calls back. The callback stores the header before
            // choosing Comparison, since that step reads it; a missing header leads to DownError.
            state = State::None;
            std::weak_ptr<bool> alive = alive_;
            const std::int64_t v = m.version;
            // Over plain http the header is used only when its SHA-256 is the digest a trusted
            // source named: the resource list over https, or the game server's address reply.
            std::string expected = m.headerDigestTrusted ? m.headerDigest : m.serverHeaderDigest;
            auto check = RPKHeaderLoader::DigestCheck(expected, m.requestUrl().rfind("https://", 0) == 0);
            headerLoader = std::make_shared<RPKHeaderLoader>(
                m.requestUrl(), HeadFile(m, "newHeadFile", v),
                [this, alive](std::optional<RPKHeader> h) {
                    if (alive.expired()) return;
                    header = std::move(h);
                    state = header ? State::Comparison : State::DownError;
                },
                false, &m.CDNSwitcher, check);
            headerLoader->StartLoad();
            break;
        }
        case State::Comparison: ComparisonStep(); break;
        case State::AskForDown: AskForDownStep(); break;
        case State::NoReachable:
            // Polled on each step, so the download resumes by itself once a network is back.
            if (KUManager::netWorkState() != 0) {
                KUTool::Log("从恢复网络，继续下载");
                state = State::DownContinue;
            }
            break;
        case State::DownContinue: DownContinue(); break;
        case State::DownZips: DownZipsStep(); break;
        case State::DownLoading: Downloading(); break;
        case State::DownFinish: DownsFinish(); break;
        case State::DownError:
            // The flag keeps this error to one report, even if the state is entered again. The
            // Error step that follows offers the retry.
            if (!downErrorReported_) {
                downErrorReported_ = true;
                Report(OutState::DownError);
            }
            state = State::Error;
            break;
        case State::Error: ReportWithRetry(OutState::Error); break;
        case State::Finish: return FinishStep();
    }
    return false;
}

// Runs on a worker. When it returns nothing, the error and the DownError step have already been
// posted, so the caller just returns.
std::optional<RPKHeader> KUResUpdateState::ReadLocalHead(const std::string& external, WorkerResult& work) {
    std::string error;
    auto head = RPKHeader::ReadFile(external + "/localHeadFile.dat", &error);
    if (!head) {
        // Missing or unreadable: the update fails with its retry dialog instead of waiting.
        engine::Log::Error(engine::Format("localHeader not exist! path={0}", external + "/localHeadFile.dat"));
        std::lock_guard lock(work.lock);
        work.error = error;
        work.next = static_cast<int>(State::DownError);
    }
    return head;
}

// Brings the local head file up to date with files noted in ExtractRecord.dat, so that the
// comparison sees their real hashes. Without a record there is nothing to merge and the worker
// goes straight to Check.
void KUResUpdateState::StartMerge() {
    KUManager& m = Mgr();
    const std::string external = m.ExternalFilePath, record = m.ExtractRecord();
    const std::string merged = HeadFile(m, "mergeHeadFile", m.version);
    auto work = work_;
    // The worker writes only `work`: its results under the lock, then the next step.
    ThreadManager::Instance().Run(
        [work, external, record, merged] {
            auto stepOut = &work->next;
            auto begin = std::chrono::steady_clock::now();
            std::error_code ec;
            if (!fs::exists(record, ec)) {
                *stepOut = static_cast<int>(State::Check);
                return;
            }
            auto head = ReadLocalHead(external, *work);
            if (!head) return;
            RPKDict dict(*head);
            std::string lineError;
            for (auto& [path, hash] : ReadRecordLines(record, &lineError)) {
                // A file already listed gets the new hash and keeps its other fields; an unknown
                // one is added with path and hash.
                if (RPKFileInfo* known = dict.Dict().Find(path)) {
                    known->hash = hash;
                } else {
                    RPKFileInfo info(dict.hashMethod);
                    info.file = path;
                    info.hash = hash;
                    dict.Add(info);
                }
            }
            // A bad line stops the merge before anything is written, so head file and record both
            // stay as they were. A torn last line isn't reported as an error and is simply left
            // out.
            if (!lineError.empty()) {
                std::lock_guard lock(work->lock);
                work->error = lineError;
                *stepOut = static_cast<int>(State::DownError);
                return;
            }
            std::string why = "ended before the merge";
            // KUInstall::Go() is asked before each change on disk, and false stops the worker
            // there. The merged head is written under its own name first, so the local head file
            // stays whole until the rename.
            if (!KUInstall::Go() || !WriteHead(merged, dict.ToRPKHeader(), why)) {
                std::lock_guard lock(work->lock);
                work->error = why;
                *stepOut = static_cast<int>(State::DownError);
                return;
            }
            const bool moved = KUInstall::Go();
            if (moved) fs::rename(merged, external + "/localHeadFile.dat", ec);
            if (!moved || !KUInstall::Go()) {
                std::lock_guard lock(work->lock);
                work->error = "ended before the merge was installed";
                *stepOut = static_cast<int>(State::DownError);
                return;
            }
            // The record goes last and just after a successful rename. If the program ends between
            // the two, the next start merges the same hashes again and arrives at the same head
            // file.
            if (!ec) fs::remove(record, ec);
            {
                std::lock_guard lock(work->lock);
                // Kept so that StartComparison can use it without reading the head file again.
                work->localDict = std::move(dict);
            }
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
            engine::Log::Warning(engine::Format("合并文件头耗时:{0}", static_cast<long long>(ms.count())));
            *stepOut = static_cast<int>(State::Check);
        },
        false);
}

void KUResUpdateState::StartComparison() {
    KUManager& m = Mgr();
    auto work = work_;
    RPKHeader remote = *header;
    const std::string external = m.ExternalFilePath;
    const std::string staging = StagingFolder(m, m.version);
    ThreadManager::Instance().Run(
        [work, remote, external, staging] {
            auto stepOut = &work->next;
            engine::Log::Warning("差异对比");
            auto begin = std::chrono::steady_clock::now();
            std::optional<RPKDict> local;
            {
                std::lock_guard lock(work->lock);
                // Copied under the lock, so the long comparison below runs without holding it. It
                // is empty when no merge took place, and the head file is read instead.
                local = work->localDict;
            }
            if (!local) {
                engine::Log::Warning("读取本地资源目录。");
                auto head = ReadLocalHead(external, *work);
                if (!head) return;
                local.emplace(*head);
            }
            // What an earlier run for this version verified into staging is kept.
            // Staged files are checked again before they count (staging is not flushed to disk
            // file by file).
            std::map<std::string, Bytes> staged;
            // Bad lines are ignored here: a file that isn't counted as staged is just downloaded
            // again.
            for (auto& [path, hash] : ReadRecordLines(staging + "/ExtractRecord.dat", nullptr)) {
                auto have = HashUtils::ComputeHashOfFile(remote.hashMethod, staging + "/" + path);
                if (have && HashUtils::Validate(*have, hash)) staged[path] = hash;
            }
            RPKDict remoteDict(remote);
            std::vector<RPKFileInfo> diff;
            for (const auto& [path, info] : remoteDict.Dict()) {
                std::string mapped = path;
                auto slash = path.find('/');
                // Pack paths may start with a platform folder. "Android/ui/a.ab" is compared as
                // "ui/a.ab", "iOS/ui/a.ab" is skipped, and "ui/a.ab" is compared as it stands,
                // because local and staged files carry no platform folder.
                if (slash != std::string::npos && KUManager::IsPlatformFolder(path.substr(0, slash))) {
                    std::string folder = path.substr(0, slash);
                    std::transform(folder.begin(), folder.end(), folder.begin(),
                                   [](unsigned char c) { return std::tolower(c); });
                    if (folder != "android") continue;
                    mapped = path.substr(slash + 1);
                }
                const RPKFileInfo* have = local->Dict().Find(mapped);
                // A file needs no download if the installed copy or the staged copy has the wanted
                // hash. The rest are collected with their original pack path.
                if (have && HashUtils::Validate(have->hash, info.hash)) continue;
                auto s = staged.find(mapped);
                if (s != staged.end() && HashUtils::Validate(s->second, info.hash)) continue;
                diff.push_back(info);
            }
            std::vector<BlockRange> blocks = PlanDiffBlocks(remote, diff, begin);
            {
                std::lock_guard lock(work->lock);
                // Handed back because CommitVersion builds the new head file on top of this
                // dictionary. The next step is posted after the lock is released, when both
                // results are in place.
                work->localDict = std::move(local);
                work->downLoadBlock = std::move(blocks);
            }
            *stepOut = static_cast<int>(State::DownZips);
        },
        false);
}

void KUResUpdateState::DownList_CompletedUnzipFile(const RPKFileInfo& info) {
    KUManager& m = Mgr();
    const std::string path = BlockRangeRequest::ProcessPlatformFolder(info.file);
    KUTool::Log("解压文件成功:" + path);
    std::string why = "ended before the record";
    // Each verified file adds one line to the staging record. A later run resumes from these
    // lines, and Commit takes its list of files to move from them. If the program ends in
    // mid-write, the torn line is ignored on reading and that file is fetched again.
    if (!KUInstall::Go() || !engine::AppendToFile(StagingFolder(m, m.version) + "/ExtractRecord.dat",
                              path + ":" + HashUtils::BytesToHexString(info.hash) + "\n", why))
        engine::Log::Error("ExtractRecord 写入失败 " + why);
}

void KUResUpdateState::DownList() {
    KUManager& m = Mgr();
    std::vector<BlockRange> blocks;
    {
        std::lock_guard lock(work_->lock);
        blocks = work_->downLoadBlock;
    }
    // The block cache belongs to one target version; another target starts it afresh.
    std::error_code ec;
    const std::string marker = m.DownloadCache() + "/target.txt";
    auto had = engine::ReadFileText(marker);
    bool going = true;
    // With "12" in the marker and 13 as the target, the block cache and "Staging/12" are deleted
    // while "Staging/13" is kept. The marker is written after the clean-up, so an interrupted
    // clean-up is repeated on the next run.
    if (!had || *had != std::to_string(m.version)) {
        // Once going is false it stays false, and the later disk steps in this method are skipped.
        // The test below then reports an IO error.
        if ((going = going && KUInstall::Go())) fs::remove_all(m.DownloadCache(), ec);
        for (auto& entry : fs::directory_iterator(m.ExternalFilePath + "/Staging", ec))
            if (entry.path().filename() != std::to_string(m.version) && (going = going && KUInstall::Go()))
                fs::remove_all(entry.path(), ec);
        if ((going = going && KUInstall::Go())) fs::create_directories(m.DownloadCache(), ec);
        std::string why;
        if ((going = going && KUInstall::Go())) engine::WriteFileAtomically(marker, std::to_string(m.version), why);
    }
    if ((going = going && KUInstall::Go())) fs::create_directories(StagingFolder(m, m.version), ec);
    if (!going) {
        state = State::None;
        Report(OutState::DownIOError);
        return;
    }
    // Nothing differs: the update finishes at once.
    if (blocks.empty()) {
        // The commit is needed even with nothing to download: an earlier run may have left
        // verified files in staging, and the version record still has to move on.
        if (CommitVersion()) FinishUpdate();
        return;
    }
    std::int64_t total = 0;
    for (const auto& b : blocks) total += b.Length();
    engine::Log::Warning(engine::Format("需要下载大小：{0}, block={1}", total, blocks.size()));
    state = State::DownLoading;
    downList = std::make_shared<BlockRangeListDownloader>(std::move(blocks), m.requestUrl(), StagingFolder(m, m.version),
                                                          m.DownloadCache(), &m.CDNSwitcher);
    WatchDownloadEnd();
    std::weak_ptr<bool> alive = alive_;
    downList->CompletedUnzipFile.Add([this, alive](const RPKFileInfo& info) {
        if (!alive.expired()) DownList_CompletedUnzipFile(info);
    });
    downList->Start();
}

// Decides how a download waiting on mobile data goes on. Wi-Fi continues at once. Mobile data asks
// the first time; later calls continue if is4GDown was set and wait otherwise. No network waits.
// The question is remembered in the manager, so it isn't asked on each step.
CarrierStep CarrierNetworkStep() {
    KUManager& m = Mgr();
    const int reach = KUManager::netWorkState();
    if (reach == 2) {
        KUTool::Log("从4G恢复到Wifi网络，继续下载");
        return CarrierStep::Continue;
    }
    if (reach != 1) return CarrierStep::Wait;
    if (!m.isAsk) {
        m.isAsk = true;
        KUTool::Log("当前是4G网络，询问是否继续下载");
        return CarrierStep::Ask;
    }
    return m.is4GDown ? CarrierStep::Continue : CarrierStep::Wait;
}

std::vector<BlockRange> PlanDiffBlocks(const RPKHeader& remote, std::vector<RPKFileInfo>& diff,
                                       std::chrono::steady_clock::time_point begin) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    engine::Log::Warning(engine::Format("差异对比结束,总共对比了{0}个文件，差异{1}个，耗时={2}", remote.fileCount,
                                        diff.size(), static_cast<long long>(ms.count())));
    // An empty list is a normal result: DownList takes it as nothing to fetch and commits
    // directly.
    if (diff.empty()) {
        engine::Log::Warning("没有差异，不需要更新。");
        return {};
    }
    return BlockRangeListDownloader::GetBlockRanges(diff, remote.headerLength);
}

// Pauses first and sets the state before OnInterrupt, so whatever reacts to that call already
// finds the list marked Interrupted.
void InterruptDownload(BlockRangeListDownloader& down) {
    down.Pause();
    down.state = BlockRangeListDownloader::State::Interrupted;
    down.OnInterrupt();
}

DownloadWatch WatchDownload(BlockRangeListDownloader& down) {
    KUManager& m = Mgr();
    const int reach = KUManager::netWorkState();
    if (reach == 0) {
        down.Pause();
        return DownloadWatch::NotReachable;
    }
    // Whole MiB still to load; the division drops the remainder. With 50 MiB in total and 20 MiB
    // loaded, 30 is compared with downloadNoticeSize. A remainder at or below the limit continues
    // on mobile data without a question.
    const std::int64_t leftMiB = (down.info.size - down.info.haveDownSize) / 1048576;
    if (reach == 1 && static_cast<float>(leftMiB) > GameSetting::downloadNoticeSize && !m.is4GDown) {
        down.Pause();
        // Asked tells the caller that the question was already put, so the list stays paused
        // without a second dialog.
        return m.isAsk ? DownloadWatch::Asked : DownloadWatch::Ask;
    }
    down.UpdateDownInfo();
    return DownloadWatch::Running;
}

void KUResUpdateState::DownsFinish() {
    using DState = BlockRangeListDownloader::State;
    // Without a download list there was nothing to fetch, which counts as success.
    const DState result = downList ? downList->state : DState::Success;
    if (result == DState::Success) {
        // The new version is installed before DownFinish is reported, so the front end's
        // reload reads it.
        if (!CommitVersion()) return;
        Report(OutState::DownFinish);
        KUTool::Log("下载列表成功");
        FinishUpdate();
        return;
    }
    Report(OutState::DownFinish);
    // Ask is a pause for the player's answer, so it isn't logged as an error.
    if (result != DState::Ask) engine::Log::Error(engine::Format("下载列表出错 {0}", StateName(result)));
    switch (result) {
        case DState::Ask: state = State::AskForDown; break;
        // A disk error parks the state in None, while a hash error or an unknown result goes to
        // Error, which reports with a retry on the next step. A lost network waits in NoReachable.
        case DState::IOError: state = State::None; Report(OutState::DownIOError); break;
        case DState::MD5Error: state = State::Error; Report(OutState::DownMD5Error); break;
        case DState::NotReachable: state = State::NoReachable; Report(OutState::NoReachable); break;
        default: state = State::Error; Report(OutState::DownError); break;
    }
}

// Builds the head file of the new version in memory: the local dictionary with the hashes of the
// staged files laid over it. KUInstall::Commit then puts it on disk. On failure the recorded
// version isn't changed and an IO error is reported.
bool KUResUpdateState::CommitVersion() {
    KUManager& m = Mgr();
    RPKDict merged(RPK::HashMethod::MD5);
    {
        std::lock_guard lock(work_->lock);
        if (work_->localDict) merged = *work_->localDict;
    }
    // The starting value is a placeholder; the remote header names the method its hashes were made
    // with, and it must be set before the entries below are created from it.
    if (header) merged.hashMethod = header->hashMethod;
    for (auto& [path, hash] : ReadRecordLines(StagingFolder(m, m.version) + "/ExtractRecord.dat", nullptr)) {
        RPKFileInfo info(merged.hashMethod);
        info.file = path;
        info.hash = hash;
        if (RPKFileInfo* known = merged.Dict().Find(path)) known->hash = hash;
        else merged.Add(info);
    }
    std::string why;
    if (!KUInstall::Commit(m, m.version, merged, why)) {
        engine::Log::Error("安装更新失败 " + why);
        state = State::None;
        Report(OutState::DownIOError);
        return false;
    }
    return true;
}

void KUResUpdateState::FinishUpdate() {
    KUManager& m = Mgr();
    std::error_code ec;
    if (KUInstall::Go()) fs::remove(HeadFile(m, "newHeadFile", m.version), ec);
    // Commit takes the manager as const and stores the new version on disk alone. The field must
    // follow before SaveRecordText, which would otherwise write the old number back.
    m.resVersion = m.version;
    if (KUInstall::Go()) m.SaveRecordText();
    state = State::Finish;
}

// ======================================================================================
// the crash-safe install
// ======================================================================================
//
// Verified files of version v wait in "Staging/<v>" below the downloaded-resource folder.
// The commit writes the merged head file and a journal (each through a temporary name,
// flushed and renamed), then moves the staged files into place, renames the merged head
// onto "localHeadFile.dat", writes the record and removes staging, journal and the fetched
// header. Every step can run again, so a start after a crash finishes what the journal
// names; without a journal the old version is untouched.

namespace KUInstall {
namespace {
// While this file exists an install is unfinished. It is created before the first staged file is
// moved and deleted as the last step.
constexpr const char* kJournal = "updateJournal.json";

// Shared by Commit and RollForward. Each step first checks whether it still has work, or can be
// repeated without effect, so the journal can be applied again from the top. Each return of false
// comes before the journal is deleted, so the next start can try again.
bool Apply(const std::string& external, const engine::OrderedJson& journal, std::string& why) {
    const std::int64_t v = journal.value("res_version", std::int64_t{0});
    const int app = journal.value("app_version", 0);
    const std::string staging = external + "/Staging/" + std::to_string(v);
    std::error_code ec;
    for (const auto& f : journal["files"]) {
        if (!f.is_string()) continue;
        const std::string path = f.get<std::string>();
        // The list may have been read back from disk after a crash, so each path is checked again
        // before it takes part in a move.
        if (!IsSafePackPath(path)) continue;
        const fs::path from = fs::path(staging) / path, to = fs::path(external) / path;
        if (!fs::exists(from, ec)) continue;  // moved before the crash
        if (!Go()) return false;
        if (to.has_parent_path() && fs::path(path).has_parent_path() &&
            !engine::MakeFolderBeneath(external, fs::path(path).parent_path(), why))
            return false;
        fs::rename(from, to, ec);
        if (ec) {
            why = "cannot move " + from.string() + ": " + ec.message();
            return false;
        }
    }
    const std::string merged = external + "/mergeHeadFile" + std::to_string(v) + ".dat";
    // The head file follows once the files have been moved, so it doesn't announce hashes of files
    // still in staging. If it is missing here, an earlier run has already renamed it.
    if (fs::exists(merged, ec)) {
        if (!Go()) return false;
        fs::rename(merged, external + "/localHeadFile.dat", ec);
        if (ec) {
            why = "cannot move the head file: " + ec.message();
            return false;
        }
    }
    if (!Go()) return false;
    // The record is saved before staging is cleared. If the program ends at any point from here
    // on, the journal is still there and the next run repeats these steps, finding nothing left to
    // move.
    AppInfo::SaveAll(app, v);
    if (!Go()) return false;
    fs::remove_all(staging, ec);
    if (!Go()) return false;
    fs::remove(external + "/newHeadFile" + std::to_string(v) + ".dat", ec);
    if (!Go()) return false;
    fs::remove(external + "/" + kJournal, ec);
    return true;
}
}  // namespace

// Prepares the install, then carries it out. For version 13 it writes mergeHeadFile13.dat, then
// the journal naming version and files, and then calls Apply. Until the journal is in place a
// failure leaves the installed files alone; after that the install is meant to be completed, not
// undone.
bool Commit(const KUManager& m, std::int64_t v, const RPKDict& merged, std::string& why) {
    const std::string external = m.ExternalFilePath;
    std::error_code ec;
    fs::create_directories(external, ec);
    if (!Go()) return false;
    if (!WriteHead(external + "/mergeHeadFile" + std::to_string(v) + ".dat", merged.ToRPKHeader(), why)) return false;
    engine::OrderedJson journal;
    journal["res_version"] = v;
    journal["app_version"] = m.appVersion;
    journal["files"] = engine::OrderedJson::array();
    // The staging record supplies the list, so a staged file without a whole line in it is not
    // moved.
    for (auto& [path, hash] : ReadRecordLines(m.ExternalFilePath + "/Staging/" + std::to_string(v) + "/ExtractRecord.dat",
                                              nullptr))
        journal["files"].push_back(path);
    if (!Go()) return false;
    if (!engine::WriteFileAtomically(external + "/" + kJournal, journal.dump(), why)) return false;
    if (!Apply(external, journal, why)) return false;
    FilePath::Clear();
    return true;
}

// Completes an install whose journal survived the last run. No journal means nothing to do and
// counts as success. False means a step failed; the journal then stays for another attempt.
bool RollForward(const std::string& external, std::string& why) {
    auto text = engine::ReadFileText(external + "/" + kJournal);
    if (!text) return true;
    std::string error;
    auto json = engine::JsonText::ParseOrdered(*text, &error);
    if (!json || !json->is_object() || !(*json)["files"].is_array()) {
        // A journal is written whole through a rename: an unreadable one was never complete.
        std::error_code ec;
        fs::remove(external + "/" + kJournal, ec);
        return true;
    }
    engine::Log::Warning("完成上次中断的资源安装");
    bool ok = Apply(external, *json, why);
    FilePath::Clear();
    return ok;
}

}  // namespace KUInstall

}  // namespace KStore::HotUpdate
