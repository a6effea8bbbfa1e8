#include "server/res/ResServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "engine/FileIO.h"
#include "engine/Log.h"

namespace resserver {
namespace fs = std::filesystem;

ResServer::ResServer(fs::path root) : ResServer(std::move(root), Options{}) {}

ResServer::ResServer(fs::path root, Options options) {
    std::error_code ec;
    root_ = fs::weakly_canonical(root, ec);
    if (ec) root_ = root;
    rootFd_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (rootFd_ < 0) engine::Log::Error("[res] cannot open the folder " + root_.string() + "; nothing is served");
    gameserver::HttpRoutes routes;
    routes.posts = std::move(options.posts);
    routes.faults = std::move(options.faults);
    routes.files = [this](std::string_view target) { return Open(target); };
    http_ = std::make_unique<gameserver::HttpServer>(std::move(routes), options.http);
}

ResServer::~ResServer() {
    Stop();
    if (rootFd_ >= 0) ::close(rootFd_);
}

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

int ResServer::Open(std::string_view target) const {
    auto decoded = DecodedPath(target);
    if (!decoded || rootFd_ < 0) return -1;
    const std::string& requestPath = *decoded;
    if (requestPath.empty() || requestPath.front() != '/' || requestPath.find('\0') != std::string::npos ||
        requestPath.find('\\') != std::string::npos)
        return -1;
    fs::path rel;
    for (const auto& part : fs::path(requestPath.substr(1))) {
        std::string p = part.string();
        if (p.empty()) continue;
        if (p == "." || p == ".." || p.front() == '.') return -1;
        rel /= part;
    }
    if (rel.empty()) return -1;
    // Opened beneath the folder's descriptor: nothing on the way, whatever is swapped in
    // while the request runs, may lead out of it. Non-blocking, so a FIFO never waits.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
    int fd = engine::OpenAt(rootFd_, rel, kFlags);
    if (fd < 0 && errno == EXDEV) {
        // An absolute link: served when where it leads lies inside, opened beneath the
        // folder again by the path without links (so a swap meanwhile still cannot lead out).
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(root_ / rel, ec);
        auto [r, f] = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
        if (!ec && r == root_.end() && f != real.end()) fd = engine::OpenAt(rootFd_, real.lexically_relative(root_), kFlags);
    }
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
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
