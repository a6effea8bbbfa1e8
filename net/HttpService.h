#pragma once
// Carries every game-server request as an HTTP POST on one background worker (strictly one
// at a time, in queue order) and hands the replies back on the main thread in Update.
// Also watches network reachability and announces changes (event 101).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <optional>

#include "core/Links.h"
#include "core/Singleton.h"
#include "engine/net/WebRequest.h"
#include "net/ByteArray.h"

class HttpService : public KStore::Singleton<HttpService> {
public:
    using ResponseByte = std::function<void(bool success, ByteArray& reply)>;

    struct RequestData {
        std::string url;
        std::unique_ptr<ByteArray> data;
        std::string responseResult;
        bool isSuccess = false;
        int timeout = 10;
        ResponseByte responseByte;
        void OnResponse();
    };

    static constexpr float netCheckInterval = 10.0f;
    // Replies larger than this are cut off and delivered as failed.
    static constexpr size_t kMaxReplyBytes = 4 * 1024 * 1024;
    static constexpr int kMaxRedirects = 5;

    ~HttpService();

    void Init();
    // Queues one request; `response` is called exactly once from a later Update. An empty
    // address or a missing package is delivered there as failed.
    void HttpPost(const std::string& url, std::unique_ptr<ByteArray> postData, ResponseByte response,
                  int timeout = 10);
    // Main-thread step: delivers finished requests, then advances the reachability check by
    // the scaled frame time. A second call within the same frame only delivers.
    void Update(float scaledDeltaTime, int64_t frameCount);
    void Close();

    // A GET to `url`, followed by "?" and `queryData` unless that is empty; content type
    // "text/html;charset=UTF-8" and the cookie store mCookie (posts carry none). `done` gets
    // the reply body as text on the main thread, never waited for; none for any failure
    // (logged without the query), at the latest after kGetTimeoutSeconds.
    static constexpr int kGetTimeoutSeconds = 30;
    void HttpGet(const std::string& url, const std::string& queryData, std::function<void(std::optional<std::string>)> done);
    std::shared_ptr<engine::CookieJar> mCookie = std::make_shared<engine::CookieJar>();

    std::string sessionId() const;
    void SetSessionId(const std::string& value);

    // Seam to the platform, connected by the SDK's install: whether the device reports the
    // network as reachable (unconnected: reachable, logged once). A change is announced on
    // the message bus as event 101.
    void SetReachabilityProbe(std::function<bool()> probe) { reachabilityProbe_ = std::move(probe); }
    void UnconnectedLinks(std::vector<std::string>& out) const {
        links::CollectUnconnected(out, reachabilityProbe_);
    }

    bool lastConnect() const { return lastConnect_; }

    // On the engine's fixed step, a frame starts only once every request queued before it
    // has its reply (or its time-out passed): the frame a reply is delivered on follows the
    // requests, not the speed of the machine or the server. Real-time frames never wait.
    void SettleForFixedStep();

    // Length of one unit of a request's time-out (one second); tests shorten it.
    void SetTimeoutUnit(std::chrono::milliseconds unit) { timeoutUnit_ = unit; }

private:
    friend class KStore::Singleton<HttpService>;
    HttpService() = default;

    void WorkerLoop();
    void Post(RequestData& request);
    void PushReply(std::unique_ptr<RequestData> request);

    mutable std::mutex sessionMutex_;
    std::string sessionId_ = "2";

    std::mutex requestMutex_;
    std::condition_variable requestCv_;
    std::deque<std::unique_ptr<RequestData>> mRequestQueue_;
    // Under requestMutex_: requests queued or on the worker, the time-out of the one the
    // worker posts, and a count of requests finished (settledCv_ tells of each).
    int unanswered_ = 0;
    int postingTimeout_ = 0;
    uint64_t finished_ = 0;
    std::condition_variable settledCv_;
    int gate_ = 0;
    std::mutex responseMutex_;
    std::deque<std::unique_ptr<RequestData>> mResponseQueue_;

    std::thread mThread_;
    std::atomic<bool> stop_{false};
    // The last "could not be reached" said (the worker's own).
    std::string unreachable_;
    std::atomic<std::chrono::milliseconds> timeoutUnit_{std::chrono::seconds(1)};
    void* curl_ = nullptr;  // the worker's handle, reused so connections are kept alive

    bool lastConnect_ = true;
    float netCheckTimer_ = 0;
    int64_t lastCheckedFrame_ = -1;
    std::function<bool()> reachabilityProbe_ =
        links::Missing<bool()>("HttpService.reachabilityProbe", [] { return true; });
};
