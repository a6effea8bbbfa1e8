#pragma once
// The hot update's web side beside the game server, all on loopback:
//   - the game server's JSON channel, POST "/json" with {"cmd": N, "data": {...}}: command 21
//     (the resource addresses) is answered with {"code": 0, "outVO": {...}} naming the
//     resource server, the content-delivery servers (CDNs), the deployment's review switch,
//     new-client address, forced version and announcement, and the SHA-256 of the newest
//     published pack's header ("resourceHeaderDigest") and of each published sub-package
//     ("subPackageHeaderDigests": {"<v>": digest}); every other command is refused
//     with a log;
//   - the resource list, GET "/resList.do?...": the newest published version, its pack's
//     path below a CDN base, its update type and the header digest;
//   - two CDNs on their own loopback hosts (127.0.0.2 and 127.0.0.3 by default, one port for
//     both) serving the published folder's files by single byte ranges: the packs
//     ("<v>/res.rpk") and the sub-packages ("while_playing_update/<v>/<v>.rpk"); each CDN
//     can be told to fail (server/HttpServer.h FileFaults).
//
// The published folder holds one folder per version, named by its number, with the pack
// and "version.json" ({"version", "relative_path", "updateType", "headerDigest"}) that the
// resource-pack tool writes when it publishes (rpktool publish). A version folder without
// a readable "version.json" is not published yet.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/HttpServer.h"
#include "server/res/ResServer.h"

namespace resserver {

struct PublishedVersion {
    int64_t version = 0;
    std::string relativePath;
    int updateType = 0;
    std::string headerDigest;
};

// The sub-packages' folder below the published root: "<v>/<v>.rpk" and "<v>/version.json".
inline constexpr const char* kSubPackageFolder = "while_playing_update";
// The sub-packages published below `root`, by version.
std::vector<PublishedVersion> PublishedSubPackages(const std::filesystem::path& root);

// The newest version published below `root`, or none.
std::optional<PublishedVersion> NewestPublished(const std::filesystem::path& root);

// The deployment's answers of command 21 that are not addresses.
struct AddressSettings {
    std::string reviewVersionsSwitch;
    std::string channelUpdateUrl;
    int forceUpdateVersions = 0;
    std::string announceTexts;
};
// Reads the settings file; a missing file gives the defaults, a broken one none with the reason.
std::optional<AddressSettings> LoadAddressSettings(const std::filesystem::path& file, std::string* error);
// deploy/resources.json beside this program.
std::filesystem::path DefaultAddressSettingsFile();

class ResourceSite {
public:
    struct Options {
        std::filesystem::path published;
        AddressSettings settings;
        std::vector<std::string> cdnHosts = {"127.0.0.2", "127.0.0.3"};
        int cdnPort = 0;  // 0: a free port, the same on every CDN host
        gameserver::HttpOptions http;
    };

    explicit ResourceSite(Options options);
    ~ResourceSite();
    ResourceSite(const ResourceSite&) = delete;
    ResourceSite& operator=(const ResourceSite&) = delete;

    // Adds the JSON channel and the resource list to the game server (before it starts).
    void AddRoutes(gameserver::HttpServer& game);
    // Starts the CDNs; the game server's port makes the resource server's address.
    bool Start(int gamePort);
    void Stop();

    int CdnPort() const { return cdnPort_; }
    std::vector<std::string> CdnBases() const;
    std::string ResourceBase() const;

    // What CDN `index` does wrong from now on.
    void SetFaults(size_t index, gameserver::FileFaults faults);

    // The answers, public for the tests.
    gameserver::HttpTextReply AnswerJson(std::string_view body) const;
    gameserver::HttpTextReply AnswerResList(std::string_view query) const;

private:
    Options options_;
    int gamePort_ = 0;
    int cdnPort_ = 0;
    std::vector<std::unique_ptr<ResServer>> cdns_;
    mutable std::mutex faultsLock_;
    std::vector<gameserver::FileFaults> faults_;
};

}  // namespace resserver
