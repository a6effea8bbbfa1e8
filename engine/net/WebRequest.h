#pragma once
// Web requests: a GET or POST to an http(s) address (a GET may also read a "file://"
// address), with request headers, a time-out, a size limit and a cookie jar; the reply goes
// into memory, into a file (written under "<file>.tmp" and renamed once complete) or into
// an asset bundle. The transfer runs on a thread of its own; the request completes on the
// main thread (in the frame's dispatcher step), so routines may co_await it. Certificates
// and host names are checked for https; redirects are followed to http(s) only.
//
// A sent request is held by the engine until it completes (or is aborted) or the runtime
// resets; its completion callbacks are let go once they ran, and never run after a reset.
// So a caller keeps no reference of its own to a request in flight: a callback reads the
// request it is handed (static_cast<WebRequest&>(op)), and one that must reach the request
// later (to abort it) holds a std::weak_ptr.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/codec/Bytes.h"

namespace engine {

// Cookies shared by the requests that are given the jar.
class CookieJar {
public:
    CookieJar();
    ~CookieJar();
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;
    void* Share() const { return share_; }

private:
    void* share_;
    void* lock_;
};

class WebRequest : public AsyncOperation {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError, Aborted };
    enum class Target { Memory, File, Bundle, Append };

    static constexpr std::size_t kDefaultMaxBytes = 256u << 20;

    ~WebRequest() override;
    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, Bytes body,
                                            std::string contentType = "application/x-www-form-urlencoded");

    // Settings, before Send.
    void SetRequestHeader(const std::string& name, const std::string& value);
    void SetTimeout(int seconds) { timeoutSeconds_ = seconds; }  // 0: none
    void SetMaxBytes(std::size_t bytes) { maxBytes_ = bytes; }
    void DownloadToFile(std::filesystem::path file);
    void DownloadAssetBundle() { target_ = Target::Bundle; }
    // Appends the body to `file` as it arrives (made when missing); what arrived stays there
    // when the transfer fails, so a later request can go on from its end.
    void DownloadAppendToFile(std::filesystem::path file);
    // The reply must answer a range request for bytes start..end (inclusive): status 206 and
    // a Content-Range beginning at `start` and ending at or before `end`, and then exactly
    // that many bytes. Anything else (a 200 with the whole file included) is refused before
    // a byte of its body is written, as a DataProcessingError.
    void RequireRange(std::int64_t start, std::int64_t end);
    // Fails the transfer (ConnectionError) once no byte arrived for `seconds`; 0: no limit.
    void SetStallLimit(int seconds) { stallSeconds_ = seconds; }
    void SetCookieJar(std::shared_ptr<CookieJar> jar) { jar_ = std::move(jar); }

    // Starts the transfer; returns itself. A second call does nothing.
    std::shared_ptr<WebRequest> Send();
    // Runs the whole transfer on the calling thread and completes there (for callers that
    // must have the answer before they go on; the time-out bounds the wait).
    std::shared_ptr<WebRequest> SendAndWait();
    // Stops the transfer; the request completes with Result::Aborted.
    void Abort();

    const std::string& url() const { return url_; }
    Result result() const { return result_; }
    long responseCode() const { return responseCode_; }
    const std::string& error() const { return error_; }
    bool isHttpError() const { return result_ == Result::ProtocolError; }
    bool isNetworkError() const { return result_ == Result::ConnectionError || result_ == Result::Aborted; }
    // Response headers of the final reply; names compared without regard to case.
    std::string GetResponseHeader(const std::string& name) const;
    const std::map<std::string, std::string>& responseHeaders() const { return headers_; }
    // Memory and bundle targets: the reply body.
    const Bytes& data() const { return data_; }
    std::string text() const { return ToString(data_); }
    // Bundle target: the bundle made from the reply (none when it was no bundle).
    const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }
    std::uint64_t downloadedBytes() const;
    // Received bytes over the announced length (0 until a length is known), 1 once done.
    float Progress() const override;

    // Transfers still running (every one is stopped and waited for by a runtime reset).
    static int RunningCount();

    // The transfer's state, shared with its thread (defined in the implementation).
    struct Shared;

private:
    WebRequest(std::string url, std::string method);
    std::shared_ptr<Shared> Prepare();
    void Complete();

    std::string url_, method_;
    Bytes body_;
    std::map<std::string, std::string> requestHeaders_;
    int timeoutSeconds_ = 30;
    int stallSeconds_ = 0;
    std::int64_t rangeStart_ = -1, rangeEnd_ = -1;
    std::size_t maxBytes_ = kDefaultMaxBytes;
    Target target_ = Target::Memory;
    std::filesystem::path file_;
    std::shared_ptr<CookieJar> jar_;
    std::shared_ptr<Shared> shared_;
    bool sent_ = false;

    Result result_ = Result::InProgress;
    long responseCode_ = 0;
    std::string error_;
    std::map<std::string, std::string> headers_;
    Bytes data_;
    std::shared_ptr<AssetBundle> bundle_;
};

}  // namespace engine
