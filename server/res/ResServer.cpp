#include "server/res/ResServer.h"

#include <httplib.h>

#include <algorithm>
#include <fstream>

namespace resserver {
namespace fs = std::filesystem;

namespace {
constexpr std::uintmax_t kMaxFileBytes = 512u << 20;
}

ResServer::ResServer(fs::path root) : http_(std::make_unique<httplib::Server>()) {
    std::error_code ec;
    root_ = fs::weakly_canonical(root, ec);
    if (ec) root_ = root;
    http_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        fs::path file = Resolve(req.path);
        std::error_code e;
        auto size = file.empty() ? 0 : fs::file_size(file, e);
        if (file.empty() || e || size > kMaxFileBytes) {
            res.status = 404;
            return;
        }
        std::ifstream in(file, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), {});
        if (!in.good() && !in.eof()) {
            res.status = 500;
            return;
        }
        std::string type = file.extension() == ".json" ? "application/json" : "application/octet-stream";
        res.set_content(std::move(body), type);  // byte ranges are answered from this
    });
}

ResServer::~ResServer() { Stop(); }

fs::path ResServer::Resolve(const std::string& requestPath) const {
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
    if (thread_.joinable()) return true;
    port_ = port == 0 ? http_->bind_to_any_port("127.0.0.1") : (http_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    while (!http_->is_running()) std::this_thread::yield();
    return true;
}

void ResServer::Stop() {
    if (!thread_.joinable()) return;
    http_->stop();
    thread_.join();
}

}  // namespace resserver
