#pragma once
// Fetches the header of a remote resource pack with range requests (the first 16 KiB, then
// the rest when the header is longer), keeps its bytes in a head file for later runs, and
// hands the parsed header to its owner. A failed request is retried three times, each after
// a forced CDN switch.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/WebRequest.h"
#include "hotupdate/rpk/RPK.h"

namespace KStore::HotUpdate {

class CDNSwitcher;

class RPKHeaderLoader : public std::enable_shared_from_this<RPKHeaderLoader> {
public:
    static constexpr int tryHeaderLength = 16384;
    static constexpr int m_Timeout = 15;
    static constexpr int RetryCount = 3;

    // `check` (when given) decides whether header bytes may be used (the digest the resource
    // list named); bytes it refuses are deleted and count as a failed request.
    using Check = std::function<bool(engine::ByteView headerBytes, std::string& why)>;

    // Header bytes fetched over plain http count only when their SHA-256 is `expected` (a
    // digest from a trusted source); over https an empty `expected` accepts any header.
    static Check DigestCheck(std::string expected, bool https);

    RPKHeaderLoader(std::string url, std::string headFilePath, std::function<void(std::optional<RPK::RPKHeader>)> action,
                    bool synchronous, CDNSwitcher* switcher = nullptr, Check check = nullptr);
    std::shared_ptr<RPKHeaderLoader> StartLoad();
    void SetUrl(const std::string& url) { m_Url = url; }
    const std::string& Url() const { return m_Url; }
    int Requests() const { return m_Requests; }

private:
    void SendFirst();
    void OnFirst(const engine::WebRequest& request);
    void OnSecond(const engine::WebRequest& request);
    void Fail(const engine::WebRequest* request, const std::string& why);
    // Parses and checks the head bytes; on success reports and returns true.
    bool UseBytes(const engine::Bytes& bytes, std::string& why);
    void Report(std::optional<RPK::RPKHeader> header, const std::string& error);
    void Send(const std::string& range, std::int64_t start, std::int64_t end, bool first);

    std::string m_Url;
    std::string m_HeadFilePath;
    std::function<void(std::optional<RPK::RPKHeader>)> m_Action;
    bool m_Synchronous;
    CDNSwitcher* m_Switcher;
    Check m_Check;
    int m_Retries = 0;
    int m_Requests = 0;
    engine::Bytes downloadedData;
    std::shared_ptr<engine::WebRequest> request;
    double startedAt = 0;
};

}  // namespace KStore::HotUpdate
