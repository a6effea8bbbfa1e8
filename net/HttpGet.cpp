// HttpService::HttpGet: a GET with the process's cookie store, answered on the main thread.
#include "engine/Log.h"
#include "net/HttpService.h"

// queryData is joined to the address as it stands, without encoding; when it is empty no "?" is
// added.
void HttpService::HttpGet(const std::string& url, const std::string& queryData,
                          std::function<void(std::optional<std::string>)> done) {
    auto request = engine::WebRequest::Get(queryData.empty() ? url : url + "?" + queryData);
    request->SetRequestHeader("Content-Type", "text/html;charset=UTF-8");
    request->SetCookieJar(mCookie);
    request->SetTimeout(kGetTimeoutSeconds);
    // Registered before Send, so the handler is in place when the request starts. It holds its own
    // copy of url because it may run after this call has returned.
    request->OnCompleted([url, done = std::move(done)](engine::AsyncOperation& op) {
        const auto& reply = static_cast<const engine::WebRequest&>(op);
        // Failure answers nullopt, which keeps it distinct from a successful reply with an empty
        // text.
        if (reply.result() != engine::WebRequest::Result::Success) {
            engine::Log::Error("HttpGet " + url + " failed: " + reply.error());
            if (done) done(std::nullopt);
            return;
        }
        if (done) done(reply.text());
    });
    request->Send();
}
