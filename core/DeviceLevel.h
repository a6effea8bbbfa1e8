/*
 * Declares the device rating and the quality settings that build on it. Device facts come in
 * through IDeviceInfo, DeviceLevelController turns them into a rating and keeps the last outcome
 * in static fields, and QualitySettingsManager maps that to a stored quality level. The static
 * fields are shared by the whole program and have no lock, so rating and reading them belong on
 * one thread.
 */
#pragma once
// Device rating (1 low .. 5 high) from memory, the graphics processor's name and cores and
// the processor, and the quality settings derived from it, kept in the preference store.
#include <string>
#include <vector>

#include "core/Singleton.h"

namespace KStore::Quality {

// The rating methods return plain ints on this same scale, with -1 for not recognised; High and
// Max are one value.
enum class DeviceLevel { Unkonw = -1, Low = 1, Low_2 = 2, Medium = 3, Medium_2 = 4, High = 5, Max = 5 };
enum class RuntimePlatform { iOS = 0, Android = 1, PC = 2 };

// The checks take their facts from here alone, so a rating can be computed for any set of values
// without the engine.
class IDeviceInfo {
public:
    virtual ~IDeviceInfo() = default;
    virtual RuntimePlatform Platform() = 0;
    virtual std::string GraphicsDeviceName() = 0;
    virtual int SystemMemorySize() = 0;
    virtual int ProcessorFrequency() = 0;
    virtual int ProcessorCount() = 0;
    virtual int GPUProcessorCount() = 0;
};

// The device facts of the engine; the graphics core count stands for the native query.
class EngineDeviceInfo : public IDeviceInfo {
public:
    // Fixed, so with this class GetDeviceLevel goes through Check_Android; Check_iOS needs another
    // IDeviceInfo.
    RuntimePlatform Platform() override { return RuntimePlatform::Android; }
    std::string GraphicsDeviceName() override;
    int SystemMemorySize() override;
    int ProcessorFrequency() override;
    int ProcessorCount() override;
    int GPUProcessorCount() override;
};

class DeviceLevelController {
public:
    // Holds the parts of a GPU name in their order. Contains looks for a substring and Equals for
    // the whole tag; both return false for an index out of range, so callers may test tag 1 of a
    // one-tag name.
    class TagsContainer {
    public:
        explicit TagsContainer(const std::string& name);
        int Count() const { return static_cast<int>(tags.size()); }
        bool Contains(int i, const std::string& tag) const;
        bool Equals(int i, const std::string& tag) const;
        const std::vector<std::string>& AllTags() const { return tags; }
        std::vector<std::string> tags;
    };

    static inline std::string deviceGPUName;
    static inline std::string deviceGPUGroup;
    // -1 before the first rating, and again after one that did not recognise the GPU.
    static inline int deviceGPULevel = -1;
    static inline int deviceCPULevel = -1;
    static inline int deviceMemLevel = -1;
    static inline int deviceLevel = -1;
    // Indexed from 0 to 4, with index 0 giving 5, so a rating of 1 to 5 is not itself the index.
    static constexpr int DEVICE_LEVEL_TEXT[5] = {5, 4, 3, 2, 1};
    static const char* const DEFAULT_QUALITY_TEXT[5];

    static int GetDeviceLevel(IDeviceInfo& info);
    static int Check_Android(IDeviceInfo& info);
    static int Check_iOS(IDeviceInfo& info);
    static int CheckMem_Android(int mb);
    static int CheckCPU_Android(int freq, int cores);
    static int CheckMem_iOS(int mb);
    static int CheckGPUAndroid(IDeviceInfo& info, const std::string& name, std::string& group);
    static int CheckGPU_Adreno(const TagsContainer& tags);
    static int CheckGPU_PowerVR(const TagsContainer& tags);
    // Takes info as well as the tags, because the core count can change the rating and the name
    // may not carry it.
    static int CheckGPU_Mali(IDeviceInfo& info, const TagsContainer& tags);
    static int CheckGPU_Tegra(const TagsContainer& tags);
    static int CheckGPU_iOS(const std::string& name, std::string& group);
    // Turns the scale round into three steps: up to 2 gives 3, 3 and 4 give 2, 5 gives 1. A level
    // of -1 also gives 3.
    static int ConvertToTencentLevel(int level) { return level <= 2 ? 3 : level <= 4 ? 2 : 1; }
    // Out-of-range numbers give 0 and the empty text.
    static int GetDeviceLevelText(int i) { return i >= 0 && i < 5 ? DEVICE_LEVEL_TEXT[i] : 0; }
    static std::string GetDefaultQuality(int i) { return i >= 0 && i < 5 ? DEFAULT_QUALITY_TEXT[i] : ""; }

    static bool TryGetInt(int& value, const std::string& text);
    static bool SearchToIntValue(const std::string& text, size_t begin, int& value);
    static std::string TrimGPUCoreFromMPOrMC(const std::string& token, int& cores);
    static bool TryGetGPUCoreFromTokens(const std::vector<std::string>& tokens, int start, int& cores);
};

}  // namespace KStore::Quality

class QualitySettingsManager : public KStore::Singleton<QualitySettingsManager> {
public:
    // Names in the preference store; changing one cuts off the values users have already saved
    // under it.
    static constexpr const char* key_QualityLevel = "QualityLevel";
    static constexpr const char* key_DefaultQualityLevel = "DefaultQualityLevel";
    static constexpr const char* key_TextureQuality = "TextureQuality";
    static constexpr const char* key_FrameRateQuality = "FrameRateQuality";
    static constexpr const char* key_ResolutionQuality = "ResolutionQuality";

    // 0 means not captured yet; Init fills both and limits the width to 1080.
    int originWidth = 0;
    int originHeight = 0;

    int DefaultQualityLevel() { return GetDefaultLevelByDevice(false); }
    int QualityLevel() const;
    int TextureQuality() const;
    int FrameRateQuality() const;
    int ResolutionQuality() const;
    int GetDefaultLevelByDevice(bool recal);
    void SetQuality(int level);
    void SetTextureQuality(int t);
    void SetFrameRate(int r);
    void SetResolution(int r);
    void Init();
};
