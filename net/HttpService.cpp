/*
 * Posts requests one at a time on a worker thread and hands the replies back through a second
 * queue. HttpPost queues a request, WorkerLoop takes it and runs it with curl in Post, and Update
 * later calls its callback on the thread that calls Update. requestMutex_ guards the request queue
 * and the counters SettleForFixedStep waits on, while responseMutex_ guards only the replies. Init
 * starts the worker and registers the gate; Close undoes both, with stop_ ending waits and running
 * transfers.
 */
#include "net/HttpService.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <exception>

#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "engine/Application.h"
#include "engine/Log.h"

namespace {

// Held as a function-local static in Init, so curl's global set-up runs once in the process,
// before the first worker starts.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// Only s is lowered, so prefix must be given in lower case. An s shorter than prefix does not
// match.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

// Scheme, host and port of an absolute address, for the same-origin rule of redirects.
std::string Origin(const std::string& url) {
    CURLU* u = curl_url();
    std::string origin;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(u, CURLUPART_HOST, &host, 0);
        // The default port is filled in, so an https address without a port and the same one with
        // port 443 compare equal.
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
        if (scheme && host && port) origin = std::string(scheme) + "://" + host + ":" + port;
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    std::string lower;
    for (char c : origin) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// A header value never carries line breaks or other control characters.
std::string HeaderSafe(const std::string& value) {
    std::string out;
    // The cast keeps bytes from 0x80 up, such as UTF-8 text, which would be negative where char is
    // signed. Tabs are dropped too.
    for (char c : value)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

struct ReplySink {
    ByteArray* data;
    bool tooLarge = false;
};

size_t WriteReply(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* sink = static_cast<ReplySink*>(userdata);
    size_t n = size * nmemb;
    // Checked before appending, so the buffer never holds more than the limit; a reply of exactly
    // kMaxReplyBytes still passes. The flag lets Post tell this abort from other curl errors.
    if (static_cast<size_t>(sink->data->DataSize()) + n > HttpService::kMaxReplyBytes) {
        sink->tooLarge = true;
        return 0;  // aborts the transfer
    }
    sink->data->writeBytes(std::span(reinterpret_cast<const uint8_t*>(ptr), n));
    return n;
}

// A non-zero answer makes curl abort the transfer, which lets Close interrupt a running request.
// clientp must be the address of a std::atomic<bool>; Post passes stop_.
int Progress(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(clientp)->load() ? 1 : 0;
}

}  // namespace

void HttpService::RequestData::OnResponse() {
    if (!responseByte) return;
    // The callback takes a reference, so a request without data gets an empty buffer.
    if (!data) data = std::make_unique<ByteArray>();
    responseByte(isSuccess, *data);
}

HttpService::~HttpService() { Close(); }

void HttpService::Init() {
    static CurlGlobal global;
    // A second call while the worker exists changes nothing. After Close the thread is no longer
    // joinable, so the service can be started again.
    if (mThread_.joinable()) return;
    stop_ = false;
    mThread_ = std::thread([this] { WorkerLoop(); });
    gate_ = engine::Application::AddFixedStepGate([this] { SettleForFixedStep(); });
}

// Blocks its caller until every counted request has its reply in the response queue, so that the
// next Update can deliver it. The wait releases requestMutex_, and each finished request starts a
// new round with a fresh bound.
void HttpService::SettleForFixedStep() {
    std::unique_lock lock(requestMutex_);
    while (unanswered_ > 0 && !stop_) {
        // Each request ends within its own time-out; a little more for the worker's pause
        // between two requests and a thread that is slow to be scheduled.
        int timeout = postingTimeout_ > 0 ? postingTimeout_ : (mRequestQueue_.empty() ? 0 : mRequestQueue_.front()->timeout);
        auto bound = std::max(timeout, 1) * timeoutUnit_.load() + std::chrono::seconds(1);
        // finished_ only grows, so it shows progress even when a new post raises unanswered_ at
        // the same moment.
        const uint64_t before = finished_;
        if (!settledCv_.wait_for(lock, bound, [&] { return stop_ || finished_ != before; })) {
            engine::Log::Warning("[HTTP] a request outlived its time-out; the frame goes on without its reply");
            return;
        }
    }
}

void HttpService::HttpPost(const std::string& url, std::unique_ptr<ByteArray> postData, ResponseByte response,
                           int timeout) {
    auto request = std::make_unique<RequestData>();
    request->url = url;
    request->data = std::move(postData);
    request->responseByte = std::move(response);
    request->timeout = timeout;
    if (url.empty() || !request->data) {
        // Nothing to post: answered as failed at the next delivery, never dropped.
        request->isSuccess = false;
        // Goes straight to the replies without raising unanswered_, since the worker will never
        // see it.
        PushReply(std::move(request));
        return;
    }
    {
        std::lock_guard lock(requestMutex_);
        mRequestQueue_.push_back(std::move(request));
        // Counted under the same lock as the push, so the gate cannot see a queued request that is
        // not counted.
        ++unanswered_;
    }
    requestCv_.notify_one();
}

void HttpService::PushReply(std::unique_ptr<RequestData> request) {
    std::lock_guard lock(responseMutex_);
    mResponseQueue_.push_back(std::move(request));
}

void HttpService::Update(float scaledDeltaTime, int64_t frameCount) {
    std::deque<std::unique_ptr<RequestData>> ready;
    {
        std::lock_guard lock(responseMutex_);
        // The swap keeps the lock short. Replies that arrive while the callbacks run wait for the
        // next Update.
        ready.swap(mResponseQueue_);
    }
    // Callbacks run outside the lock, so they may queue new requests; one that fails is
    // logged and the others are still delivered.
    for (auto& request : ready) {
        try {
            request->OnResponse();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("HTTP callback failed: ") + e.what());
        } catch (...) {
            engine::Log::Error("HTTP callback failed");
        }
    }

    if (frameCount == lastCheckedFrame_) return;  // the check advances once per frame
    lastCheckedFrame_ = frameCount;
    netCheckTimer_ += scaledDeltaTime;
    if (netCheckTimer_ >= netCheckInterval) {
        netCheckTimer_ = 0;
        // Without a probe the network counts as reachable. The event is sent only when the answer
        // differs from the previous check.
        bool reachable = reachabilityProbe_ ? reachabilityProbe_() : true;
        if (reachable != lastConnect_)
            KStore::EventManager::Instance().NotifyEvent(EventDefine::OnNetTypeChange, KStore::ObjectArray{reachable});
        lastConnect_ = reachable;
    }
}

// Can be called repeatedly, and the destructor calls it too. Requests the worker has not taken
// stay queued, and a later Init would send them.
void HttpService::Close() {
    if (gate_) engine::Application::RemoveFixedStepGate(gate_);
    gate_ = 0;
    if (!mThread_.joinable()) return;
    {
        // stop_ is atomic, yet it is set under the lock: otherwise the worker could test its
        // condition, miss the notification and then sleep, leaving join waiting.
        std::lock_guard lock(requestMutex_);
        stop_ = true;
    }
    requestCv_.notify_all();
    settledCv_.notify_all();
    mThread_.join();
    mThread_ = std::thread();
}

std::string HttpService::sessionId() const {
    std::lock_guard lock(sessionMutex_);
    return sessionId_;
}

void HttpService::SetSessionId(const std::string& value) {
    std::lock_guard lock(sessionMutex_);
    sessionId_ = value;
}

void HttpService::WorkerLoop() {
    // The handle is created, used and released on this thread, and is reused by successive
    // requests. If creation fails, Post returns at once and each request is answered as failed.
    curl_ = curl_easy_init();
    while (!stop_) {
        std::unique_ptr<RequestData> request;
        {
            std::unique_lock lock(requestMutex_);
            requestCv_.wait(lock, [this] { return stop_ || !mRequestQueue_.empty(); });
            if (stop_) break;
            request = std::move(mRequestQueue_.front());
            mRequestQueue_.pop_front();
            // Set under the lock that covers the removal, so the gate always finds the time-out of
            // the request now in flight.
            postingTimeout_ = request->timeout;
        }
        Post(*request);
        // The reply is queued before unanswered_ drops; the other way round, the gate could let
        // the frame go on before the reply is there to deliver.
        PushReply(std::move(request));
        std::unique_lock lock(requestMutex_);
        postingTimeout_ = 0;
        --unanswered_;
        ++finished_;
        settledCv_.notify_all();
        // At least 10 ms between two requests; Close cuts the pause short.
        requestCv_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_.load(); });
    }
    curl_easy_cleanup(static_cast<CURL*>(curl_));
    curl_ = nullptr;
}

void HttpService::Post(RequestData& request) {
    CURL* h = static_cast<CURL*>(curl_);
    request.isSuccess = false;
    if (!h) return;
    // The header value is taken once per request, so a login reply arriving meanwhile
    // cannot tear it.
    const std::string session = "sessionId: " + HeaderSafe(sessionId());
    const std::string origin = Origin(request.url);
    const ByteArray& body = *request.data;
    // curl does not copy the posted bytes, so request.data must stay untouched until the loop is
    // over.
    const auto* bodyBytes = body.DataSize() > 0 ? body.GetBuffer().data() + body.ReadOffset() : nullptr;
    const long bodyLength = body.DataSize();

    // One deadline covers all hops: if a redirect uses up 2 of 5 seconds, the next hop gets 3.
    const auto deadline = std::chrono::steady_clock::now() + request.timeout * timeoutUnit_.load();
    std::string url = request.url;
    auto reply = std::make_unique<ByteArray>();
    bool ok = false;
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Zero must not reach curl, where a time-out of 0 means no limit.
        if (left.count() <= 0) break;
        // A fresh buffer for each hop keeps a redirect's own body out of the final reply.
        reply = std::make_unique<ByteArray>();
        ReplySink sink{reply.get()};

        // Clears the options of the previous hop or request but keeps open connections for reuse.
        curl_easy_reset(h);
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        headers = curl_slist_append(headers, session.c_str());
        // An empty value removes the Expect header, which curl may otherwise add to larger posts
        // and then wait for the server's go-ahead.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // An empty body needs a non-null pointer, since with null curl would ask a read callback
        // for the data.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, bodyBytes ? reinterpret_cast<const char*>(bodyBytes) : "");
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, bodyLength);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
        // Keeps curl from using signals for time-outs, which do not suit a multi-threaded process.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are checked below
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteReply);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        // curl calls the progress function only when this is switched off.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &stop_);
        if (StartsWithNoCase(url, "https")) {
            curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        }
        CURLcode rc = curl_easy_perform(h);
        // The list must outlive the transfer, as curl keeps only a pointer to it.
        curl_slist_free_all(headers);
        // Tested before rc, because the aborted write also gives a curl error and would be logged
        // as an unreachable address.
        if (sink.tooLarge) {
            engine::Log::Warning("[HTTP] reply larger than " + std::to_string(kMaxReplyBytes) + " bytes dropped");
            break;
        }
        if (rc != CURLE_OK) {
            // Said once for each address and reason in a row: a newcomer without a server
            // reads which address the client could not reach.
            const std::string where = Origin(url);
            std::string why = (where.empty() ? "\"" + url + "\"" : where) + " could not be reached: " + curl_easy_strerror(rc);
            if (why != unreachable_) engine::Log::Warning("[HTTP] " + why);
            unreachable_ = std::move(why);
            break;
        }
        // After any answer from a server, the same failure is logged again if it returns.
        unreachable_.clear();
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 300 && status < 400 && status != 304) {
            char* location = nullptr;
            curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
            if (!location) break;
            // The text belongs to the curl handle, so it is copied before the next hop resets the
            // handle.
            std::string next = location;
            // Only same-origin redirects are followed: the session header stays with its host.
            if (Origin(next) != origin) {
                engine::Log::Warning("[HTTP] redirect to another host refused");
                break;
            }
            url = next;
            continue;
        }
        // 200 and 204 succeed, 304 and 404 do not. ok is set nowhere else, so running out of hops
        // or time counts as failure.
        ok = status < 400 && status != 304 && status != 0;
        break;
    }
    // Handed over on failure as well: the callback for a 404 gets the body the server sent, with
    // isSuccess false.
    request.data = std::move(reply);
    request.responseResult.clear();
    request.isSuccess = ok;
}
