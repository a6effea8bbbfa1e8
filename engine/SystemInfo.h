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

// The platform the program runs on; the stand-in platform is an Android phone.
enum class DevicePlatform { Android = 0, IOS = 1, Desktop = 2 };

class Platform {
public:
    static DevicePlatform current();
    static void Set(DevicePlatform platform);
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

// The device's own vibrator, as the engine offers it; headless runs count the requests.
class Handheld {
public:
    static void Vibrate();
    static int vibrateCount();
};

}  // namespace engine
