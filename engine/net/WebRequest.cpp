/*
 * Runs web requests through libcurl, one thread per sent request, and hands each outcome back by
 * way of the dispatcher. Send copies the settings into a Shared block, lists it in the
 * process-wide registry and starts the thread; Perform drives curl, whose callbacks fill the
 * block, and a posted task calls Complete, which moves the results into the request. The
 * registry's mutex guards its lists, while progress and the stop signal cross threads as atomics.
 * The plain result fields may be read only after the thread has ended or set finished. SendAndWait
 * takes the same path without a thread or a registry entry.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Jars and transfer threads may get here at the same time; call_once lets one of them initialise
// curl and holds the others until that is done.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string s) {
    // The cast to unsigned char matters: std::tolower is undefined for a negative char, which a
    // byte above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// ---- cookie jar ----

struct CookieLock {
    std::mutex mutex;
};

// Builds a curl share handle for cookies only. Transfers on several threads may use one jar at the
// same time, so curl is given lock and unlock callbacks around its access.
CookieJar::CookieJar() {
    GlobalInit();
    CURLSH* share = curl_share_init();
    // On the heap, because curl keeps this address as the callbacks' user pointer for as long as
    // the share lives.
    auto* lock = new CookieLock();
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data, curl_lock_access, void* p) {
        static_cast<CookieLock*>(p)->mutex.lock();
    });
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC,
                      +[](CURL*, curl_lock_data, void* p) { static_cast<CookieLock*>(p)->mutex.unlock(); });
    curl_share_setopt(share, CURLSHOPT_USERDATA, lock);
    share_ = share;
    lock_ = lock;
}

CookieJar::~CookieJar() {
    // The share goes first: its cleanup still calls the lock callbacks, which need the mutex
    // deleted on the next line.
    curl_share_cleanup(static_cast<CURLSH*>(share_));
    delete static_cast<CookieLock*>(lock_);
}

// ---- the transfer ----

struct WebRequest::Shared {
    // Settings, copied at Send.
    std::string url, method;
    Bytes body;
    std::map<std::string, std::string> requestHeaders;
    int timeoutSeconds = 0;
    int stallSeconds = 0;
    // A negative rangeStart means that no range is required. Both ends are inclusive.
    std::int64_t rangeStart = -1, rangeEnd = -1;
    std::size_t maxBytes = 0;
    Target target = Target::Memory;
    fs::path file;
    // Keeps the jar alive until the transfer has let go of its share, even if the request is
    // destroyed earlier.
    std::shared_ptr<CookieJar> jar;

    // Set from outside the transfer; the thread sees it in OnProgress, and again when Perform
    // sorts out the result.
    std::atomic<bool> abort{false};
    std::atomic<bool> finished{false};
    // Body bytes accepted so far. Those of a discarded error body are not counted.
    std::atomic<std::uint64_t> received{0};
    // Stays 0 until the server has announced a length.
    std::atomic<std::uint64_t> total{0};
    std::thread thread;

    // Results, read once `finished` is set.
    Result result = Result::InProgress;
    long code = 0;
    std::string error;
    std::map<std::string, std::string> headers;
    Bytes data;
    std::FILE* out = nullptr;
    // Tells an exceeded limit from a failed disk write, since curl reports both as the same write
    // error.
    bool tooLarge = false;
    // The handle while Perform runs, so that CheckRange can ask it for the status.
    void* curl = nullptr;
    // Set at the first body chunk. Still false after a ranged transfer, it means that no body
    // came.
    bool rangeChecked = false;
    bool rangeRefused = false;
    bool discardBody = false;  // an error status's body, never part of the range
    std::int64_t rangeAnsweredEnd = -1;
    std::string rangeWhy;

    // Before the first body byte: a ranged request takes only a matching 206.
    bool CheckRange();

    void Perform();
};

namespace {

// Tracks the transfers whose threads still have to be joined and the requests waiting to complete.
// The two lists are separate because an aborted request leaves inFlight at once, while its thread
// stays in running until it is reaped.
struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<WebRequest::Shared>> running;
    // The requests sent and not yet completed: held here, so a caller need not keep its
    // request alive (and must not, by capturing it in its own completion callback).
    std::vector<std::shared_ptr<WebRequest>> inFlight;
    std::condition_variable finished;  // a transfer's thread set its `finished` (under mutex)
    // Zero while no fixed-step gate is installed; Send then adds one.
    int gate = 0;
    ~Registry() { StopAll(); }

    // Before a fixed-step frame: waits until every transfer sent so far has finished (its
    // completion is then queued for this frame's dispatcher step), each within its own
    // time-out and a second more; a transfer without one is given 30 s.
    void Settle() {
        std::unique_lock lock(mutex);
        // Waiting releases the mutex, so the list may change meanwhile. Each round therefore
        // searches from the start, and a shared_ptr of its own keeps the awaited transfer alive.
        for (;;) {
            auto it = std::find_if(running.begin(), running.end(), [](const auto& s) { return !s->finished && !s->abort; });
            if (it == running.end()) return;
            std::shared_ptr<WebRequest::Shared> s = *it;
            auto bound = std::chrono::seconds(s->timeoutSeconds > 0 ? s->timeoutSeconds + 1 : 30);
            if (!finished.wait_for(lock, bound, [&] { return s->finished || s->abort; })) {
                Log::Warning("WebRequest: " + s->url + " outlived its time-out; the frame goes on without it");
                return;
            }
        }
    }
    // Stops every transfer, waits for its thread and lets go of the requests, whose
    // completion callbacks never run.
    void StopAll() {
        // Both lists are emptied under the lock but handled outside it. A transfer thread needs
        // the same mutex to set finished, so joining it with the lock held would deadlock.
        std::vector<std::shared_ptr<WebRequest::Shared>> all;
        std::vector<std::shared_ptr<WebRequest>> held;
        {
            std::lock_guard lock(mutex);
            all.swap(running);
            held.swap(inFlight);
        }
        for (auto& s : all) {
            s->abort = true;
            if (s->thread.joinable()) s->thread.join();
        }
        // Letting go of a request can destroy it along with whatever its callbacks captured, so
        // this too happens without the lock.
        held.clear();
    }
    void Hold(std::shared_ptr<WebRequest> request) {
        std::lock_guard lock(mutex);
        inFlight.push_back(std::move(request));
    }
    // The registry's hold on `request`, handed to the caller (who lets it go when done).
    std::shared_ptr<WebRequest> Release(const WebRequest* request) {
        // Gives null when the request is not held, as after SendAndWait or an earlier release. The
        // reference leaves the lock with the caller, so a destructor never runs inside it.
        std::lock_guard lock(mutex);
        auto it = std::find_if(inFlight.begin(), inFlight.end(), [&](const auto& r) { return r.get() == request; });
        if (it == inFlight.end()) return nullptr;
        std::shared_ptr<WebRequest> out = std::move(*it);
        inFlight.erase(it);
        return out;
    }
    // Joins the threads that have ended and forgets their state. Finished entries are moved out
    // under the lock; their threads have only the notification left, so the joins are brief.
    // Complete may have joined one already, hence the joinable test.
    void Reap() {
        std::vector<std::shared_ptr<WebRequest::Shared>> done;
        {
            std::lock_guard lock(mutex);
            auto it = std::stable_partition(running.begin(), running.end(), [](const auto& s) { return !s->finished; });
            done.assign(std::make_move_iterator(it), std::make_move_iterator(running.end()));
            running.erase(it, running.end());
        }
        for (auto& s : done)
            if (s->thread.joinable()) s->thread.join();
    }
};

// The reset hook is added on first use, so a program that makes no requests has none.
Registry& registry() {
    static Registry r;
    static std::once_flag hook;
    std::call_once(hook, [] {
        Runtime::AddResetHook([] {
            registry().StopAll();
            registry().gate = 0;  // the gates are gone with the reset
        });
    });
    return r;
}

// Takes one chunk of the body. Returning anything but the full chunk size makes curl end the
// transfer with a write error; the flags set on the way let Perform name the real cause. The range
// is checked first, so a refused reply leaves no byte in the file or in memory.
size_t OnWrite(char* ptr, size_t size, size_t count, void* user) {
    auto& s = *static_cast<WebRequest::Shared*>(user);
    size_t n = size * count;
    if (!s.CheckRange()) return 0;
    // Claims the bytes as taken, so the transfer ends normally and the HTTP status is what gets
    // reported.
    if (s.discardBody) return n;
    // A chunk that would pass the limit is refused whole: with a limit of 100 and 90 bytes
    // received, 20 more are rejected, while 10 more still fit.
    if (s.received + n > s.maxBytes) {
        s.tooLarge = true;
        return 0;
    }
    if (s.out) {
        if (std::fwrite(ptr, 1, n, s.out) != n) return 0;
    } else {
        s.data.insert(s.data.end(), reinterpret_cast<std::uint8_t*>(ptr), reinterpret_cast<std::uint8_t*>(ptr) + n);
    }
    s.received += n;
    return n;
}

// Called by curl with one header line at a time, not null-terminated. Names are stored in lower
// case to match GetResponseHeader, and a repeated name keeps its last value. Once 256 names are
// stored, further lines are ignored.
size_t OnHeader(char* ptr, size_t size, size_t count, void* user) {
    auto& s = *static_cast<WebRequest::Shared*>(user);
    std::string line(ptr, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        s.headers.clear();  // a new reply (after a redirect or a 100)
    } else if (auto colon = line.find(':'); colon != std::string::npos && s.headers.size() < 256) {
        std::string value = line.substr(colon + 1);
        // For a blank value the search gives npos, and the erase then empties the string.
        value.erase(0, value.find_first_not_of(" \t"));
        s.headers[Lower(line.substr(0, colon))] = value;
    }
    return size * count;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
    auto& s = *static_cast<WebRequest::Shared*>(user);
    // curl passes 0 while the length is unknown; the last known length is kept then.
    if (dltotal > 0) s.total = static_cast<std::uint64_t>(dltotal);
    // A non-zero return makes curl stop the transfer.
    return s.abort ? 1 : 0;
}

}  // namespace

bool WebRequest::Shared::CheckRange() {
    // Without a required range this is true at once; after the first chunk it repeats the verdict
    // already taken.
    if (rangeStart < 0 || rangeChecked) return !rangeRefused;
    rangeChecked = true;
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(curl), CURLINFO_RESPONSE_CODE, &status);
    auto it = headers.find("content-range");
    long long a = -1, b = -1;
    // An error status passes here, so that Perform reports a ProtocolError with its code instead
    // of a range fault.
    if (status >= 400) {
        discardBody = true;  // an HTTP error, reported as such
        return true;
    }
    if (status != 206) {
        rangeWhy = "a range request was answered with status " + std::to_string(status);
    } else if (it == headers.end() || std::sscanf(it->second.c_str(), "bytes %lld-%lld", &a, &b) != 2) {
        rangeWhy = "a 206 reply without a Content-Range";
    } else if (a != rangeStart || b < a || b > rangeEnd) {
        rangeWhy = "Content-Range " + it->second + " does not answer bytes=" + std::to_string(rangeStart) + "-" +
                   std::to_string(rangeEnd);
    } else {
        rangeAnsweredEnd = b;
        return true;
    }
    rangeRefused = true;
    return false;
}

// Does one whole transfer on the calling thread and leaves the outcome in this block. It never
// touches the WebRequest, which may be gone by then. The stages are: open the output, set up curl,
// run it, pick the result, close the output.
void WebRequest::Shared::Perform() {
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result = Result::ConnectionError;
        error = "cannot make a web request";
        return;
    }
    fs::path temp;
    if (target == Target::File) {
        // An error here is not looked at, because a missing folder makes the fopen below fail, and
        // that is reported.
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        // The temporary file lies beside its target, so the final rename stays within one folder.
        temp = file;
        temp += ".tmp";
        out = std::fopen(temp.c_str(), "wb");
        if (!out) {
            result = Result::DataProcessingError;
            error = "cannot write " + temp.string();
            curl_easy_cleanup(curl);
            return;
        }
    } else if (target == Target::Append) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        out = std::fopen(file.c_str(), "ab");
        if (!out) {
            result = Result::DataProcessingError;
            error = "cannot write " + file.string();
            curl_easy_cleanup(curl);
            return;
        }
    }
    // A header with no value removes curl's own Expect header, which could hold up a larger POST
    // while curl waits for an interim reply.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : requestHeaders) list = curl_slist_append(list, (name + ": " + value).c_str());

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Needed with several threads: curl must not use signals for its time-outs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // Local files can be read by GET only, and the next option keeps a server's redirect from
    // leading to one.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, method == "GET" ? "http,https,file" : "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // With 0 the transfer as a whole has no limit, though curl keeps its own default for
    // connecting.
    if (timeoutSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds) * 1000L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutSeconds) * 1000L);
    }
    if (stallSeconds > 0) {
        // Less than one byte per second for stallSeconds counts as a stall; curl then ends with a
        // time-out error.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallSeconds));
    }
    this->curl = curl;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // curl makes no progress calls by default, and without them an abort would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // curl keeps this pointer without copying, so body must stay unchanged until the transfer
        // ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    if (jar) {
        curl_easy_setopt(curl, CURLOPT_SHARE, static_cast<CURLSH*>(jar->Share()));
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    }

    CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    // The order matters. An abort, a refused range and an exceeded limit all make curl return an
    // error too, so they are tested before the general error code, which would hide the cause.
    if (abort) {
        result = Result::Aborted;
        error = "aborted";
    } else if (rangeRefused) {
        result = Result::DataProcessingError;
        error = rangeWhy;
    } else if (rangeStart >= 0 && rc == CURLE_OK && code < 400 &&
               (!rangeChecked || received != static_cast<std::uint64_t>(rangeAnsweredEnd - rangeStart + 1))) {
        // The count must match what Content-Range promised: bytes 100 to 149 need exactly 149 -
        // 100 + 1 = 50.
        result = Result::DataProcessingError;
        error = rangeChecked ? "the ranged reply ended after " + std::to_string(received.load()) + " bytes"
                             : "a range request was answered without a body";
    } else if (tooLarge) {
        result = Result::DataProcessingError;
        error = "the reply is larger than " + std::to_string(maxBytes) + " bytes";
    } else if (rc != CURLE_OK) {
        // A write error that reaches this point comes from the output file; other curl errors
        // count as connection trouble.
        result = rc == CURLE_WRITE_ERROR ? Result::DataProcessingError : Result::ConnectionError;
        error = curl_easy_strerror(rc);
    } else if (code >= 400) {
        result = Result::ProtocolError;
        error = "HTTP/1.1 " + std::to_string(code);
    } else {
        result = Result::Success;
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    this->curl = nullptr;

    // What was appended stays, whatever the result. Clearing out keeps the block below for the
    // temporary file alone.
    if (out && target == Target::Append) {
        bool closed = std::fclose(out) == 0;
        out = nullptr;
        if (result == Result::Success && !closed) {
            result = Result::DataProcessingError;
            error = "cannot write " + file.string();
        }
    }

    if (out) {
        // fclose writes out the last buffered bytes and can fail on a full disk, so it is checked
        // before the file may replace the target.
        bool closed = std::fclose(out) == 0;
        out = nullptr;
        std::error_code ec;
        if (result == Result::Success && !closed) {
            result = Result::DataProcessingError;
            error = "cannot write " + temp.string();
        }
        if (result == Result::Success) {
            fs::rename(temp, file, ec);
            if (ec) {
                result = Result::DataProcessingError;
                error = "cannot move " + temp.string() + " into place: " + ec.message();
            }
        }
        // A failed download leaves no temporary file, and an existing target stays as it was.
        if (result != Result::Success) fs::remove(temp, ec);
    }
}

// ---- the request ----

WebRequest::WebRequest(std::string url, std::string method)
    : AsyncOperation(nullptr), url_(std::move(url)), method_(std::move(method)) {}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    // The constructor is private, so std::make_shared cannot be used.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), "GET"));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, Bytes body, std::string contentType) {
    auto r = std::shared_ptr<WebRequest>(new WebRequest(std::move(url), "POST"));
    r->body_ = std::move(body);
    r->SetRequestHeader("Content-Type", contentType);
    return r;
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // A header that would split the request is refused.
    if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
        Log::Error("WebRequest: refused header " + name);
        return;
    }
    requestHeaders_[name] = value;
}

void WebRequest::DownloadToFile(fs::path file) {
    // The target is a single setting, so the last Download call before Send decides.
    target_ = Target::File;
    file_ = std::move(file);
}

void WebRequest::DownloadAppendToFile(fs::path file) {
    target_ = Target::Append;
    file_ = std::move(file);
}

// Only sets what the reply is checked against. The Range header itself is not added here; the
// caller sets it with SetRequestHeader.
void WebRequest::RequireRange(std::int64_t start, std::int64_t end) {
    rangeStart_ = start;
    rangeEnd_ = end;
}

// Copies every setting, so the transfer thread never reads the request, and setters called after
// Send have no effect on it.
std::shared_ptr<WebRequest::Shared> WebRequest::Prepare() {
    shared_ = std::make_shared<Shared>();
    Shared& s = *shared_;
    s.url = url_;
    s.method = method_;
    s.body = body_;
    s.requestHeaders = requestHeaders_;
    s.timeoutSeconds = timeoutSeconds_;
    s.stallSeconds = stallSeconds_;
    s.rangeStart = rangeStart_;
    s.rangeEnd = rangeEnd_;
    s.maxBytes = maxBytes_;
    s.target = target_;
    s.file = file_;
    s.jar = jar_;
    return shared_;
}

std::shared_ptr<WebRequest> WebRequest::Send() {
    auto self = std::static_pointer_cast<WebRequest>(shared_from_this());
    if (sent_) return self;
    sent_ = true;
    // Joins threads that ended since the last call, so they do not pile up.
    registry().Reap();
    Prepare();
    // The thread gets only a weak reference; the registry's hold below is what keeps the request
    // alive until it completes.
    std::weak_ptr<WebRequest> weak = self;
    auto state = shared_;
    {
        std::lock_guard lock(registry().mutex);
        registry().running.push_back(state);
    }
    registry().Hold(self);
    if (!registry().gate)
        registry().gate = Application::AddFixedStepGate([] { registry().Settle(); });
    state->thread = std::thread([state, weak] {
        state->Perform();
        // An aborted request was already finished by Abort or dropped by StopAll, so nothing is
        // posted. If the abort comes after this point, Complete finds the request done and
        // returns.
        bool aborted = state->abort;
        // Queued before it reads as finished, so a frame that waited for it delivers it.
        if (!aborted) Dispatcher::Post([weak] {
            if (auto r = weak.lock()) r->Complete();
        });
        {
            // Set under the mutex so that Settle cannot miss the change between testing its
            // condition and going to sleep.
            std::lock_guard lock(registry().mutex);
            state->finished = true;
        }
        registry().finished.notify_all();
    });
    return self;
}

// Nothing is listed in the registry, so the caller's own reference must keep the request alive. On
// a request already sent it returns at once, without waiting.
std::shared_ptr<WebRequest> WebRequest::SendAndWait() {
    auto self = std::static_pointer_cast<WebRequest>(shared_from_this());
    if (sent_) return self;
    sent_ = true;
    Prepare();
    shared_->Perform();
    shared_->finished = true;
    Complete();
    return self;
}

void WebRequest::Abort() {
    if (IsDone()) return;
    if (!shared_) {
        // Marks it as sent, so that a later Send does not start an aborted request.
        sent_ = true;
        result_ = Result::Aborted;
        error_ = "aborted";
        Finish();
        return;
    }
    // The thread notices at its next progress call and ends; it is joined later.
    shared_->abort = true;
    // The request is done at once, and its callbacks run while the thread may still be winding
    // down.
    result_ = Result::Aborted;
    error_ = "aborted";
    // Kept until this call returns, though the registry lets go of it now.
    auto keep = registry().Release(this);
    Finish();
}

WebRequest::~WebRequest() {
    // The thread shares ownership of the state, so it can go on for a moment after the request is
    // gone.
    if (shared_ && !shared_->finished) shared_->abort = true;
}

void WebRequest::Complete() {
    // Catches a request aborted between the posting of this call and its turn.
    if (IsDone() || !shared_) return;
    Shared& s = *shared_;
    // The completion is posted before the thread ends, so it may still be running. Joining it
    // makes the plain result fields complete and readable here.
    if (s.thread.joinable() && s.thread.get_id() != std::this_thread::get_id()) s.thread.join();
    result_ = s.abort ? Result::Aborted : s.result;
    if (s.abort) error_ = "aborted";
    else error_ = s.error;
    responseCode_ = s.code;
    headers_ = std::move(s.headers);
    data_ = std::move(s.data);
    if (target_ == Target::Bundle && result_ == Result::Success) bundle_ = AssetBundle::LoadFromMemory(data_);
    // Held until this function returns, so a callback that drops the last outside reference does
    // not destroy the request in the middle of Finish.
    auto keep = registry().Release(this);
    Finish();
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    auto it = headers_.find(Lower(name));
    return it == headers_.end() ? std::string{} : it->second;
}

std::uint64_t WebRequest::downloadedBytes() const {
    // For file targets data_ stays empty, so the running count is used; the others report the size
    // of the body they hold.
    if (IsDone()) return target_ == Target::File || target_ == Target::Append ? (shared_ ? shared_->received.load() : 0) : data_.size();
    return shared_ ? shared_->received.load() : 0;
}

float WebRequest::Progress() const {
    if (IsDone()) return 1.0f;
    if (!shared_ || shared_->total == 0) return 0.0f;
    // 50 bytes of an announced 200 give 0.25; the cap keeps the value within 1.
    return std::min(1.0f, static_cast<float>(shared_->received.load()) / static_cast<float>(shared_->total.load()));
}

int WebRequest::RunningCount() {
    // Ended transfers are cleared first. An aborted one still counts until its thread has stopped.
    registry().Reap();
    std::lock_guard lock(registry().mutex);
    return static_cast<int>(registry().running.size());
}

}  // namespace engine
