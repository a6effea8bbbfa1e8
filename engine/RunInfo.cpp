#include "engine/RunInfo.h"

#include <malloc.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/Runtime.h"

namespace engine {
namespace {

struct Graphics {
    std::string name = "headless", vendor = "headless", version = "headless";
};

Graphics& graphics() {
    static Graphics g;
    return g;
}

int& quality() {
    static int* level = [] {
        Runtime::AddResetHook([] { *level = 2; });
        return new int(2);
    }();
    return *level;
}

long long StatusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) {
            std::istringstream fields(line.substr(key.size() + 1));
            long long kb = 0;
            fields >> kb;
            return kb;
        }
    return 0;
}

}  // namespace

MemoryFigures RunInfo::Memory() {
    MemoryFigures m;
    m.reserved = StatusKb("VmSize") * 1024;
    m.allocated = StatusKb("VmRSS") * 1024;
    struct mallinfo2 info = mallinfo2();
    m.heapSize = static_cast<long long>(info.arena + info.hblkhd);
    m.heapUsed = static_cast<long long>(info.uordblks + info.hblkhd);
    return m;
}

void RunInfo::TrimHeap() { malloc_trim(0); }

std::string RunInfo::OperatingSystem() {
    struct utsname u {};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string RunInfo::ProcessorType() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            auto colon = line.find(':');
            if (colon != std::string::npos) return line.substr(std::min(line.size(), colon + 2));
        }
    return "unknown";
}

const std::string& RunInfo::graphicsDeviceName() { return graphics().name; }
const std::string& RunInfo::graphicsVendor() { return graphics().vendor; }
const std::string& RunInfo::graphicsVersion() { return graphics().version; }

void RunInfo::SetGraphics(std::string name, std::string vendor, std::string version) {
    graphics() = {std::move(name), std::move(vendor), std::move(version)};
}

std::string RunInfo::DeviceModel() { return "pairtable stand-in phone"; }

std::string RunInfo::DeviceName() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return "unknown";
    return host;
}

std::string RunInfo::DeviceUniqueIdentifier() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    std::getline(in, id);
    if (id.empty()) return "unknown";
    // The id itself stays on the machine: a digest of it is enough to tell devices apart.
    std::ostringstream out;
    out << std::hex << std::hash<std::string>{}(id);
    return out.str();
}

const std::vector<std::string>& QualityLevels::names() {
    static const std::vector<std::string> levels{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return levels;
}

int QualityLevels::current() { return quality(); }

void QualityLevels::Set(int level) {
    quality() = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
}

}  // namespace engine
