#include "server/res/ResourceSite.h"

#include <algorithm>
#include <charconv>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/codec/Json.h"

namespace resserver {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxVersionFileBytes = 64 * 1024;
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;
constexpr int kResourceAddressCmd = 21;

std::optional<int64_t> WholeNumber(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}

std::optional<engine::Json> ReadJson(const fs::path& file, std::size_t maxBytes) {
    auto bytes = engine::ReadFileBytes(file, maxBytes);
    if (!bytes) return std::nullopt;
    auto doc = engine::Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    return doc;
}

// A published "relative_path" names a file below the CDN base: no scheme, no climbing.
bool PlainRelativePath(const std::string& p) {
    if (p.empty() || p.front() == '/' || p.find_first_of("?#\\:") != std::string::npos) return false;
    for (const auto& part : fs::path(p))
        if (part == "..") return false;
    return true;
}

std::optional<PublishedVersion> ReadVersion(const fs::path& folder, int64_t number) {
    auto doc = ReadJson(folder / "version.json", kMaxVersionFileBytes);
    if (!doc) return std::nullopt;
    PublishedVersion v;
    v.version = number;
    auto path = doc->find("relative_path");
    auto type = doc->find("updateType");
    auto digest = doc->find("headerDigest");
    auto stated = doc->find("version");
    if (path == doc->end() || !path->is_string() || !PlainRelativePath(path->get<std::string>())) return std::nullopt;
    if (stated == doc->end() || !stated->is_number_integer() || stated->get<int64_t>() != number) return std::nullopt;
    v.relativePath = path->get<std::string>();
    if (type != doc->end() && type->is_number_integer()) v.updateType = type->get<int>();
    if (digest != doc->end() && digest->is_string()) v.headerDigest = digest->get<std::string>();
    return v;
}

}  // namespace

std::optional<PublishedVersion> NewestPublished(const fs::path& root) {
    std::error_code ec;
    std::optional<PublishedVersion> best;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        auto number = WholeNumber(it->path().filename().string());
        if (!number || !it->is_directory(ec)) continue;
        if (best && *number <= best->version) continue;
        if (auto v = ReadVersion(it->path(), *number)) best = std::move(v);
    }
    return best;
}

std::vector<PublishedVersion> PublishedSubPackages(const fs::path& root) {
    std::vector<PublishedVersion> out;
    std::error_code ec;
    for (fs::directory_iterator it(root / kSubPackageFolder, ec), end; !ec && it != end; it.increment(ec)) {
        auto number = WholeNumber(it->path().filename().string());
        if (!number || !it->is_directory(ec)) continue;
        if (auto v = ReadVersion(it->path(), *number)) out.push_back(std::move(*v));
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.version < b.version; });
    return out;
}

std::optional<AddressSettings> LoadAddressSettings(const fs::path& file, std::string* error) {
    std::error_code ec;
    AddressSettings s;
    if (!fs::exists(file, ec)) return s;
    auto doc = ReadJson(file, kMaxSettingsBytes);
    if (!doc) {
        if (error) *error = file.string() + " is not a JSON object";
        return std::nullopt;
    }
    auto text = [&](const char* key, std::string& out) {
        auto it = doc->find(key);
        if (it != doc->end() && it->is_string()) out = it->get<std::string>();
    };
    text("reviewVersionsSwitch", s.reviewVersionsSwitch);
    text("channelUpdateUrl", s.channelUpdateUrl);
    text("announceTexts", s.announceTexts);
    if (auto it = doc->find("forceUpdateVersions"); it != doc->end() && it->is_number_integer())
        s.forceUpdateVersions = it->get<int>();
    return s;
}

fs::path DefaultAddressSettingsFile() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::path(".") : self.parent_path()) / "deploy" / "resources.json";
}

ResourceSite::ResourceSite(Options options) : options_(std::move(options)) {
    faults_.resize(options_.cdnHosts.size());
}

ResourceSite::~ResourceSite() { Stop(); }

void ResourceSite::AddRoutes(gameserver::HttpServer& game) {
    game.AddPost("/json", [this](std::string_view body) { return AnswerJson(body); });
    game.AddGet("/resList.do", [this](std::string_view query) { return AnswerResList(query); });
}

bool ResourceSite::Start(int gamePort) {
    gamePort_ = gamePort;
    // One port on every CDN host: the first free one, then the same on the others.
    for (int attempt = 0; attempt < 20 && cdns_.empty(); ++attempt) {
        int port = options_.cdnPort;
        for (size_t i = 0; i < options_.cdnHosts.size(); ++i) {
            ResServer::Options o;
            o.http = options_.http;
            o.http.address = options_.cdnHosts[i];
            o.faults = [this, i] {
                std::lock_guard lock(faultsLock_);
                return faults_[i];
            };
            auto cdn = std::make_unique<ResServer>(options_.published, std::move(o));
            if (!cdn->Start(port)) break;
            port = cdn->Port();
            cdns_.push_back(std::move(cdn));
        }
        if (cdns_.size() == options_.cdnHosts.size()) {
            cdnPort_ = port;
            return true;
        }
        for (auto& c : cdns_) c->Stop();
        cdns_.clear();
        if (options_.cdnPort != 0) break;  // a chosen port that is taken stays taken
    }
    return false;
}

void ResourceSite::Stop() {
    for (auto& c : cdns_) c->Stop();
}

std::vector<std::string> ResourceSite::CdnBases() const {
    std::vector<std::string> out;
    for (const auto& host : options_.cdnHosts) out.push_back("http://" + host + ":" + std::to_string(cdnPort_));
    return out;
}

std::string ResourceSite::ResourceBase() const { return "http://127.0.0.1:" + std::to_string(gamePort_) + "/"; }

void ResourceSite::SetFaults(size_t index, gameserver::FileFaults faults) {
    std::lock_guard lock(faultsLock_);
    if (index < faults_.size()) faults_[index] = faults;
}

gameserver::HttpTextReply ResourceSite::AnswerJson(std::string_view body) const {
    auto doc = engine::Json::parse(body, nullptr, false);
    auto cmd = doc.is_object() ? doc.find("cmd") : doc.end();
    if (cmd == doc.end() || !cmd->is_number_integer()) {
        engine::Log::Warning("[json] a request without a command was refused");
        return {400, "application/json", R"({"code":-1,"msg":"no command"})"};
    }
    const int64_t command = cmd->get<int64_t>();
    if (command != kResourceAddressCmd) {
        engine::Log::Warning("[json] command " + std::to_string(command) + " is not served; refused");
        return {400, "application/json", R"({"code":-1,"msg":"command not served"})"};
    }
    std::string cdns;
    for (const auto& base : CdnBases()) cdns += (cdns.empty() ? "" : ";") + base;
    engine::OrderedJson vo;
    vo["resourceClientGameAddress"] = ResourceBase();
    vo["resourceCdnAddress"] = cdns;
    vo["reviewVersionsSwitch"] = options_.settings.reviewVersionsSwitch;
    vo["channelUpdateUrl"] = options_.settings.channelUpdateUrl;
    vo["forceUpdateVersions"] = options_.settings.forceUpdateVersions;
    vo["announceTexts"] = options_.settings.announceTexts;
    auto newest = NewestPublished(options_.published);
    vo["resourceHeaderDigest"] = newest ? newest->headerDigest : "";
    engine::OrderedJson sub = engine::OrderedJson::object();
    for (const auto& v : PublishedSubPackages(options_.published)) sub[std::to_string(v.version)] = v.headerDigest;
    vo["subPackageHeaderDigests"] = sub;
    engine::OrderedJson reply;
    reply["code"] = 0;
    reply["msg"] = "";
    reply["outVO"] = vo;
    return {200, "application/json", reply.dump()};
}

gameserver::HttpTextReply ResourceSite::AnswerResList(std::string_view query) const {
    // Without a published version the client is told its own version is the newest.
    int64_t asked = 0;
    for (size_t start = 0; start <= query.size();) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        std::string_view pair = query.substr(start, end - start);
        if (pair.rfind("version=", 0) == 0) asked = WholeNumber(pair.substr(8)).value_or(0);
        start = end + 1;
    }
    auto newest = NewestPublished(options_.published);
    engine::OrderedJson j;
    j["version"] = newest ? newest->version : asked;
    j["forceUpdateResPackageUrl"] = nullptr;
    j["relative_path"] = newest ? newest->relativePath : "";
    j["updateType"] = newest ? newest->updateType : 0;
    j["headerDigest"] = newest ? newest->headerDigest : "";
    return {200, "application/json", j.dump()};
}

}  // namespace resserver
