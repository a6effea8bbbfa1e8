#pragma once
// Small helpers of the benchmark programs that run servers: a scratch folder of the run's own
// and a process's resident memory.
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

// "<temporary folder>/<prefix><process id>", made at first use; one per program run.
inline const std::filesystem::path& RunFolder(const std::string& prefix) {
    static const std::filesystem::path dir = [&] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The resident memory of process `pid`, in kilobytes; -1 when it cannot be read.
inline long RssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace bench
