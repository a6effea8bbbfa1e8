#pragma once
// Facts about the device (as the platform reports them; headless runs and tests set them)
// and the graphics quality switches.
#include <string>

namespace engine {

class SystemInfo {
public:
    static const std::string& graphicsDeviceName();
    static int systemMemorySize();    // megabytes
    static int processorFrequency();  // megahertz
    static int processorCount();
    // The graphics processor's core count (a native query on a phone; 0 when unknown).
    static int graphicsCoreCount();
    static void Set(std::string graphicsDeviceName, int memoryMb, int frequencyMhz, int processors, int graphicsCores);
};

class QualitySettings {
public:
    // Mip levels dropped from every texture (0 full resolution).
    static int masterTextureLimit();
    static void SetMasterTextureLimit(int limit);
    // The highest shader level of detail in use.
    static int globalMaximumLOD();
    static void SetGlobalMaximumLOD(int lod);
};

}  // namespace engine
