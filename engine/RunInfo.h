#pragma once
// Run-time facts and controls for developer tools: the process's memory, the machine, the
// graphics context, the device stand-in, and the quality levels.
#include <string>
#include <vector>

namespace engine {

struct MemoryFigures {
    long long reserved = 0;       // bytes of address space the process holds
    long long allocated = 0;      // bytes resident
    long long heapSize = 0;       // bytes the allocator holds
    long long heapUsed = 0;       // bytes the allocator has handed out
};

class RunInfo {
public:
    static MemoryFigures Memory();
    // Gives free allocator memory back to the system (the nearest thing to a collection).
    static void TrimHeap();
    static std::string OperatingSystem();
    static std::string ProcessorType();
    // Set by the GPU backend from its context; "headless" without one.
    static const std::string& graphicsDeviceName();
    static const std::string& graphicsVendor();
    static const std::string& graphicsVersion();
    static void SetGraphics(std::string name, std::string vendor, std::string version);
    static std::string DeviceModel();
    static std::string DeviceName();
    static std::string DeviceUniqueIdentifier();
};

class QualityLevels {
public:
    static const std::vector<std::string>& names();
    static int current();
    static void Set(int level);  // clamped to the list
    static void IncreaseLevel() { Set(current() + 1); }
    static void DecreaseLevel() { Set(current() - 1); }
};

}  // namespace engine
