#include "server/res/ResServer.h"

#include <algorithm>

namespace resserver {
namespace fs = std::filesystem;

ResServer::ResServer(fs::path root) : ResServer(std::move(root), Options{}) {}

ResServer::ResServer(fs::path root, Options options) {
    std::error_code ec;
    root_ = fs::weakly_canonical(root, ec);
    if (ec) root_ = root;
    gameserver::HttpRoutes routes;
    routes.posts = std::move(options.posts);
    routes.faults = std::move(options.faults);
    routes.files = [this](std::string_view target) -> std::optional<fs::path> {
        fs::path file = Resolve(target);
        if (file.empty()) return std::nullopt;
        return file;
    };
    http_ = std::make_unique<gameserver::HttpServer>(std::move(routes), options.http);
}

ResServer::~ResServer() { Stop(); }

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a target with its %XX escapes decoded; none for a bad escape.
std::optional<std::string> DecodedPath(std::string_view target) {
    target = target.substr(0, target.find('?'));
    std::string out;
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] != '%') {
            out.push_back(target[i]);
            continue;
        }
        if (i + 2 >= target.size()) return std::nullopt;
        int hi = HexDigit(target[i + 1]), lo = HexDigit(target[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

}  // namespace

fs::path ResServer::Resolve(std::string_view target) const {
    auto decoded = DecodedPath(target);
    if (!decoded) return {};
    const std::string& requestPath = *decoded;
    if (requestPath.empty() || requestPath.front() != '/' || requestPath.find('\0') != std::string::npos ||
        requestPath.find('\\') != std::string::npos)
        return {};
    fs::path rel;
    for (const auto& part : fs::path(requestPath.substr(1))) {
        std::string p = part.string();
        if (p.empty()) continue;
        if (p == "." || p == ".." || p.front() == '.') return {};
        rel /= part;
    }
    if (rel.empty()) return {};
    std::error_code ec;
    fs::path full = fs::weakly_canonical(root_ / rel, ec);
    if (ec || !fs::is_regular_file(full, ec)) return {};
    // A link may not lead out of the folder.
    auto [r, f] = std::mismatch(root_.begin(), root_.end(), full.begin(), full.end());
    if (r != root_.end()) return {};
    return full;
}

bool ResServer::Start(int port) {
    if (port_ > 0) return true;
    if (!http_->Start(port)) return false;
    port_ = http_->Port();
    return true;
}

void ResServer::Stop() { http_->Stop(); }

size_t ResServer::Connections() const { return http_->Connections(); }

}  // namespace resserver
