/*
 * Keeps the device facts, the quality switches and the vibration count in one shared State, which
 * the getters read and the setters change, so that a run can describe the device it pretends to
 * be.
 */
#include "engine/SystemInfo.h"

#include "engine/Runtime.h"

namespace engine {
namespace {

struct State {
    std::string gpu = "Headless Renderer";
    int memory = 4096;
    int frequency = 2000;
    int processors = 8;
    int gpuCores = 0;
    int textureLimit = 0;
    int maximumLOD = -1;
    int vibrations = 0;
    DevicePlatform platform = DevicePlatform::Android;
};

State& state() {
    // Built at the first call and kept for the life of the process. The reset hook assigns a fresh
    // State to the same object, so the defaults above come back while references to it stay valid.
    static State* s = [] {
        Runtime::AddResetHook([] { *s = State(); });
        return new State();
    }();
    return *s;
}

}  // namespace

// Refers to the stored string itself, so a later Set changes what a holder of the reference reads.
const std::string& SystemInfo::graphicsDeviceName() { return state().gpu; }
int SystemInfo::systemMemorySize() { return state().memory; }
int SystemInfo::processorFrequency() { return state().frequency; }
int SystemInfo::processorCount() { return state().processors; }
int SystemInfo::graphicsCoreCount() { return state().gpuCores; }

void SystemInfo::Set(std::string gpu, int memoryMb, int frequencyMhz, int processors, int graphicsCores) {
    State& s = state();
    s.gpu = std::move(gpu);
    s.memory = memoryMb;
    s.frequency = frequencyMhz;
    s.processors = processors;
    s.gpuCores = graphicsCores;
}

int QualitySettings::masterTextureLimit() { return state().textureLimit; }
// A negative limit is stored as 0: -3 reads back as full resolution.
void QualitySettings::SetMasterTextureLimit(int limit) { state().textureLimit = limit < 0 ? 0 : limit; }
int QualitySettings::globalMaximumLOD() { return state().maximumLOD; }
void QualitySettings::SetGlobalMaximumLOD(int lod) { state().maximumLOD = lod; }

DevicePlatform Platform::current() { return state().platform; }
void Platform::Set(DevicePlatform platform) { state().platform = platform; }

void Handheld::Vibrate() { ++state().vibrations; }
int Handheld::vibrateCount() { return state().vibrations; }

}  // namespace engine
