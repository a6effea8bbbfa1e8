/*
 * Obtains a pack header from the kept head file or, failing that, from one or two range requests,
 * and passes the result to the owner's callback. StartLoad begins an attempt; OnFirst and OnSecond
 * collect the replies and hand the bytes to UseBytes, which measures, checks, parses and saves
 * them before reporting. A failed request or refused reply goes to Fail, which starts a new
 * attempt or gives up with an empty result. The loader must be owned by a shared_ptr, because
 * StartLoad calls shared_from_this.
 */
#include "hotupdate/RPKHeaderLoader.h"

#include <filesystem>

#include "engine/FileIO.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/codec/Digest.h"
#include "hotupdate/CDNSwitcher.h"
#include "hotupdate/KUTool.h"

namespace KStore::HotUpdate {
namespace fs = std::filesystem;
using engine::Bytes;

RPKHeaderLoader::RPKHeaderLoader(std::string url, std::string headFilePath,
                                 std::function<void(std::optional<RPK::RPKHeader>)> action, bool synchronous,
                                 CDNSwitcher* switcher, Check check)
    : m_Url(std::move(url)),
      m_HeadFilePath(std::move(headFilePath)),
      m_Action(std::move(action)),
      m_Synchronous(synchronous),
      m_Switcher(switcher),
      m_Check(std::move(check)) {}

// A digest that is given must match over https too; the scheme matters only when it is empty. The
// comparison is on hexadecimal text, so `expected` needs the letter case that Sha256Hex produces.
RPKHeaderLoader::Check RPKHeaderLoader::DigestCheck(std::string expected, bool https) {
    return [expected = std::move(expected), https](engine::ByteView head, std::string& why) {
        if (https && expected.empty()) return true;
        if (expected.empty()) {
            why = "no trusted digest for a header fetched over http";
            return false;
        }
        if (engine::Digest::Sha256Hex(head) != expected) {
            why = "the header's digest does not match";
            return false;
        }
        return true;
    };
}

std::shared_ptr<RPKHeaderLoader> RPKHeaderLoader::StartLoad() {
    auto self = shared_from_this();
    KUTool::Log(engine::Format("开始下载文件头，url={0}", m_Url));
    startedAt = engine::Time::realtimeSinceStartupAsDouble();
    std::error_code ec;
    if (fs::exists(m_HeadFilePath, ec)) {
        // A kept head file is checked like a fresh one on every run (its size first: it
        // holds at most the first response or the whole header); one that does not pass or
        // parse is deleted and fetched again.
        std::string why = "unreadable or too large";
        auto bytes = engine::ReadFileBytes(
            m_HeadFilePath, static_cast<std::size_t>(RPK::RPKHeader::kMaxHeaderLength + tryHeaderLength));
        // With a usable head file the owner's callback has already run when StartLoad returns,
        // even in asynchronous mode, and no request is sent.
        if (bytes && UseBytes(*bytes, why)) return self;
        engine::Log::Warning("文件头缓存无效，重新下载: " + why);
        if (KUInstall::Go()) fs::remove(m_HeadFilePath, ec);
    }
    SendFirst();
    return self;
}

void RPKHeaderLoader::Send(const std::string& range, std::int64_t start, std::int64_t end, bool first) {
    ++m_Requests;
    request = engine::WebRequest::Get(m_Url);
    request->SetRequestHeader("Range", range);
    request->RequireRange(start, end);
    request->SetTimeout(m_Timeout);
    request->SetMaxBytes(static_cast<std::size_t>(end - start + 1));
    // OnFirst and Report reset the member, so this copy keeps the request alive while the
    // synchronous branch passes it by reference.
    auto req = request;
    if (m_Synchronous) {
        req->SendAndWait();
        first ? OnFirst(*req) : OnSecond(*req);
        return;
    }
    std::weak_ptr<RPKHeaderLoader> weak = weak_from_this();
    req->OnCompleted([weak, first](engine::AsyncOperation& op) {
        auto self = weak.lock();
        // A completion counts only while its request is the current one: a late reply to a request
        // that has been replaced is dropped, as is one whose loader is gone.
        if (!self || self->request.get() != &op) return;
        const auto& reply = static_cast<const engine::WebRequest&>(op);
        first ? self->OnFirst(reply) : self->OnSecond(reply);
    });
    req->Send();
}

void RPKHeaderLoader::SendFirst() {
    std::error_code ec;
    if (KUInstall::Go()) fs::create_directories(fs::path(m_HeadFilePath).parent_path(), ec);
    Send("bytes=0-" + std::to_string(tryHeaderLength - 1), 0, tryHeaderLength - 1, true);
}

void RPKHeaderLoader::OnFirst(const engine::WebRequest& req) {
    if (req.result() != engine::WebRequest::Result::Success) return Fail(&req, req.error());
    downloadedData = req.data();
    std::string why;
    auto length = RPK::RPKHeader::ReadHeaderLength(downloadedData, &why);
    if (!length) return Fail(&req, "no valid pack header: " + why);
    KUTool::Log(engine::Format("headLength={0},dataLength={1}", *length, downloadedData.size()));
    if (static_cast<std::size_t>(*length) <= downloadedData.size()) {
        if (!UseBytes(downloadedData, why)) return Fail(&req, why);
        return;
    }
    request.reset();
    // With a header length of 20000 and 16384 bytes in hand this asks for bytes=16384-19999, the
    // 3616 bytes still needed.
    Send("bytes=" + std::to_string(downloadedData.size()) + "-" + std::to_string(*length - 1),
         static_cast<std::int64_t>(downloadedData.size()), *length - 1, false);
}

void RPKHeaderLoader::OnSecond(const engine::WebRequest& req) {
    if (req.result() != engine::WebRequest::Result::Success) return Fail(&req, req.error());
    Bytes all = downloadedData;
    all.insert(all.end(), req.data().begin(), req.data().end());
    std::string why;
    if (!UseBytes(all, why)) return Fail(&req, why);
}

bool RPKHeaderLoader::UseBytes(const Bytes& bytes, std::string& why) {
    // Only the fixed fields are read before the digest has passed: a forged table is never
    // inflated or parsed.
    auto length = RPK::RPKHeader::ReadHeaderLength(bytes, &why);
    if (!length) return false;
    if (static_cast<std::size_t>(*length) > bytes.size()) {
        why = "the header ends after the bytes fetched";
        return false;
    }
    // The first response may run on past the header, so the view is cut at the header length: the
    // digest and the parser see exactly the header.
    engine::ByteView head(bytes.data(), static_cast<std::size_t>(*length));
    if (m_Check && !m_Check(head, why)) return false;
    auto header = RPK::RPKHeader::Read(head, &why);
    if (!header) return false;
    // Only checked bytes are kept, written whole through a temporary name.
    std::error_code ec;
    // Bytes that came from the head file match its size, so a successful load from disk does not
    // write it again.
    if (!fs::exists(m_HeadFilePath, ec) || fs::file_size(m_HeadFilePath, ec) != bytes.size()) {
        std::string writeWhy;
        if (!KUInstall::Go() || !engine::WriteFileAtomically(m_HeadFilePath, engine::ToString(bytes), writeWhy))
            engine::Log::Warning("文件头保存失败 " + writeWhy);
    }
    Report(std::move(header), "");
    return true;
}

// Failures one to three start over from StartLoad, so a failed second range also fetches the first
// one again; the fourth reports an empty header. In synchronous mode the attempts nest on the
// stack, which this limit keeps shallow.
void RPKHeaderLoader::Fail(const engine::WebRequest* req, const std::string& why) {
    KUTool::LogError(engine::Format("Request failed! url={0}, responseCode={1}, error={2}", req ? req->url() : m_Url,
                                    req ? req->responseCode() : 0, why));
    std::error_code ec;
    if (KUInstall::Go()) fs::remove(m_HeadFilePath, ec);
    ++m_Retries;
    if (m_Retries > RetryCount) {
        m_Retries = 0;
        Report(std::nullopt, why);
        return;
    }
    KUTool::LogError(engine::Format("文件头下载失败, url={0}, 重试中({1}/{2})", m_Url, m_Retries, RetryCount));
    if (m_Switcher) m_Switcher->ForceSwitch();  // the owner's handler replaces m_Url
    request.reset();
    StartLoad();
}

void RPKHeaderLoader::Report(std::optional<RPK::RPKHeader> header, const std::string& error) {
    // StartLoad restarts the clock, so after retries this covers the last attempt only.
    auto ms = static_cast<long long>((engine::Time::realtimeSinceStartupAsDouble() - startedAt) * 1000.0);
    if (header)
        engine::Log::Warning(engine::Format("头部下载完成:大小={0}, 文件数={1}, 耗时={2}", header->headerLength,
                                            header->fileCount, ms));
    else
        KUTool::LogError(engine::Format("下载头文件失败: result {0} url {1}", error, m_Url));
    request.reset();
    // The callback runs last and from a local copy, so the function object stays valid whatever
    // the owner does with the loader inside it.
    auto action = m_Action;
    if (action) action(std::move(header));
}

}  // namespace KStore::HotUpdate
