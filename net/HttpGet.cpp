// HttpService::HttpGet: the transport's synchronous GET with the process's cookie store.
#include "engine/Log.h"
#include "net/HttpService.h"

std::optional<std::string> HttpService::HttpGet(const std::string& url, const std::string& queryData) {
    auto request = engine::WebRequest::Get(queryData.empty() ? url : url + "?" + queryData);
    request->SetRequestHeader("Content-Type", "text/html;charset=UTF-8");
    request->SetCookieJar(mCookie);
    request->SetTimeout(kGetTimeoutSeconds);
    request->SendAndWait();
    if (request->result() != engine::WebRequest::Result::Success) {
        engine::Log::Error("HttpGet " + url + " failed: " + request->error());
        return std::nullopt;
    }
    return request->text();
}
