/*
 * Rates the device from 1 to 5 and applies graphics settings to suit. GetDeviceLevel picks a
 * platform check, which reads a model number out of the GPU name and combines it with memory or
 * processor figures; -1 stands for a GPU that was not recognised. QualitySettingsManager halves
 * the rating into a default level, stores it and applies texture, frame rate and resolution. Both
 * classes share the static result fields, so the device has to be rated before SetResolution reads
 * deviceGPULevel.
 */
#include "core/DeviceLevel.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SystemInfo.h"
#include "engine/render/Screen.h"
#include "tables/CSVTables.h"

namespace KStore::Quality {

const char* const DeviceLevelController::DEFAULT_QUALITY_TEXT[5] = {"低", "中", "高", "很高", "精致"};

std::string EngineDeviceInfo::GraphicsDeviceName() { return engine::SystemInfo::graphicsDeviceName(); }
int EngineDeviceInfo::SystemMemorySize() { return engine::SystemInfo::systemMemorySize(); }
int EngineDeviceInfo::ProcessorFrequency() { return engine::SystemInfo::processorFrequency(); }
int EngineDeviceInfo::ProcessorCount() { return engine::SystemInfo::processorCount(); }
int EngineDeviceInfo::GPUProcessorCount() { return engine::SystemInfo::graphicsCoreCount(); }

// Runs of separators give no empty tags: "adreno (tm) 640" becomes "adreno", "(tm)" and "640".
DeviceLevelController::TagsContainer::TagsContainer(const std::string& name) {
    std::string current;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '+' || c == '-' || c == ':') {
            if (!current.empty()) tags.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) tags.push_back(current);
}

bool DeviceLevelController::TagsContainer::Contains(int i, const std::string& tag) const {
    return i >= 0 && i < Count() && tags[static_cast<size_t>(i)].find(tag) != std::string::npos;
}

bool DeviceLevelController::TagsContainer::Equals(int i, const std::string& tag) const {
    return i >= 0 && i < Count() && tags[static_cast<size_t>(i)] == tag;
}

// Accepts digits only, so a sign or a space fails. The limit of ten characters keeps the sum
// within long long; the INT_MAX test then rejects values such as 3000000000. On failure value is
// 0.
bool DeviceLevelController::TryGetInt(int& value, const std::string& text) {
    value = 0;
    if (text.empty() || text.size() > 10) return false;
    long long v = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    if (v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// Takes the first run of digits at or after begin: "a12x gpu" gives 12.
bool DeviceLevelController::SearchToIntValue(const std::string& text, size_t begin, int& value) {
    value = 0;
    size_t i = begin;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    size_t j = i;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    return j > i && TryGetInt(value, text.substr(i, j - i));
}

// Splits "g76mp12" into "g76" and 12 cores. A token without a mark, or one that starts with it,
// comes back whole with cores 0.
std::string DeviceLevelController::TrimGPUCoreFromMPOrMC(const std::string& token, int& cores) {
    cores = 0;
    size_t pos = token.rfind("mp");
    if (pos == std::string::npos) pos = token.rfind("mc");
    if (pos == std::string::npos || pos < 1) return token;
    if (!TryGetInt(cores, token.substr(pos + 2))) cores = 0;
    return token.substr(0, pos);
}

bool DeviceLevelController::TryGetGPUCoreFromTokens(const std::vector<std::string>& tokens, int start, int& cores) {
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < tokens.size(); ++i) {
        TrimGPUCoreFromMPOrMC(tokens[i], cores);
        if (cores > 0) return true;
    }
    cores = 0;
    return false;
}

// Keeps the rating in deviceLevel; the platform check fills the other static fields. Platforms
// without a check get 5 throughout.
int DeviceLevelController::GetDeviceLevel(IDeviceInfo& info) {
    switch (info.Platform()) {
        case RuntimePlatform::iOS: deviceLevel = Check_iOS(info); break;
        case RuntimePlatform::Android: deviceLevel = Check_Android(info); break;
        default:
            deviceGPULevel = deviceCPULevel = deviceMemLevel = 5;
            deviceLevel = 5;
    }
    return deviceLevel;
}

int DeviceLevelController::CheckMem_Android(int mb) {
    if (mb <= 500) return 1;
    if (mb <= 700) return 2;
    if (mb <= 1000) return 3;
    if (mb <= 2000) return 4;
    return 5;
}

// Either a low frequency or fewer than four cores is enough for 1, so 2800 with two cores still
// rates 1.
int DeviceLevelController::CheckCPU_Android(int f, int c) {
    if (f < 1500 || c < 4) return 1;
    if (f < 1700) return 2;
    if (f < 2000) return 3;
    if (f < 2200) return 4;
    return 5;
}

int DeviceLevelController::CheckMem_iOS(int mb) { return mb < 1500 ? 1 : 5; }

int DeviceLevelController::Check_Android(IDeviceInfo& info) {
    int mem = info.SystemMemorySize();
    deviceMemLevel = CheckMem_Android(mem);
    // This early return skips the GPU fields, which keep their earlier values, -1 for the level on
    // a first run.
    if (mem <= 500) {
        engine::Log::Info("low because memory");
        return 1;
    }
    deviceGPUName = info.GraphicsDeviceName();
    int gpu = CheckGPUAndroid(info, deviceGPUName, deviceGPUGroup);
    deviceGPULevel = deviceCPULevel = gpu;
    // A recognised GPU decides the rating alone. Otherwise the memory and processor levels are
    // averaged with the fraction dropped, 5 and 4 giving 4, and deviceGPULevel stays -1.
    if (gpu != -1) return gpu;
    deviceCPULevel = CheckCPU_Android(info.ProcessorFrequency(), info.ProcessorCount());
    return (deviceMemLevel + deviceCPULevel) / 2;
}

int DeviceLevelController::Check_iOS(IDeviceInfo& info) {
    deviceGPUName = info.GraphicsDeviceName();
    int gpu = CheckGPU_iOS(deviceGPUName, deviceGPUGroup);
    deviceGPULevel = deviceCPULevel = gpu;
    deviceMemLevel = CheckMem_iOS(info.SystemMemorySize());
    // Memory rates only 1 or 5 here, so below 1500 the result is 1 and otherwise the GPU decides,
    // an unrecognised one counting as 2.
    return std::min(deviceMemLevel, gpu == -1 ? 2 : gpu);
}

// group is set before the family's own check runs, so it can be filled while the rating is -1.
int DeviceLevelController::CheckGPUAndroid(IDeviceInfo& info, const std::string& name, std::string& group) {
    group.clear();
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    TagsContainer tags(lower);
    if (tags.Count() == 0) return -1;
    if (tags.Contains(0, "vivante")) {
        group = "Vivante";
        return 1;
    }
    if (tags.Equals(0, "adreno")) {
        group = "Adreno";
        return CheckGPU_Adreno(tags);
    }
    if (tags.Equals(0, "powervr") || tags.Equals(0, "imagination") || tags.Equals(0, "sgx")) {
        group = "PowerVR(Android)";
        return CheckGPU_PowerVR(tags);
    }
    if (tags.Equals(0, "arm") || tags.Equals(0, "mali") || tags.Equals(1, "mali")) {
        group = "Mali";
        return CheckGPU_Mali(info, tags);
    }
    if (tags.Equals(0, "tegra") || tags.Equals(0, "nvidia")) {
        group = "Tegra";
        return CheckGPU_Tegra(tags);
    }
    return -1;
}

int DeviceLevelController::CheckGPU_Adreno(const TagsContainer& tags) {
    if (tags.Count() < 2) return -1;
    for (int i = 1; i < tags.Count(); ++i) {
        int n = 0;
        // Tags such as "(tm)" are passed over; the first plain number decides.
        if (!TryGetInt(n, tags.tags[static_cast<size_t>(i)])) continue;
        if (n < 420) return 1;
        if (n < 500) return 2;
        // Ratings do not rise steadily with the number: 430 gives 2, 505 gives 1 and 508 gives 2,
        // so the order of these tests matters.
        if (n <= 505) return 1;
        if (n <= 508) return 2;
        if (n <= 539) return 3;
        if (n <= 611) return 4;
        if (n <= 699) return 5;
        if (n <= 999) {
            // From 700 to 999 the last two digits decide: 710 gives 1, 725 gives 3 and 740 gives
            // 5.
            int m = n % 100;
            return m <= 11 ? 1 : m <= 14 ? 2 : m <= 29 ? 3 : 5;
        }
        return -1;
    }
    return -1;
}

int DeviceLevelController::CheckGPU_PowerVR(const TagsContainer& tags) {
    if (tags.Count() < 2) return -1;
    bool rogue = false, multiCore = false;
    const auto& t = tags.tags;
    auto digitAt = [](const std::string& s, size_t i) { return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); };
    for (size_t i = 1; i < t.size(); ++i) {
        const std::string& token = t[i];
        if (token == "sgx") return 1;
        if (token == "rogue") {
            rogue = true;
            continue;
        }
        // A model number counts only after a "rogue" tag: "powervr rogue gt7600" gives 2, or 3
        // with an mp mark.
        if (!rogue) continue;
        int number = 0;
        bool has = false;
        size_t mp = token.find("mp");
        // The model number may stand before the mark; a bare "mp4" leaves number at 0, and the
        // loop moves on with multiCore set.
        if (mp != std::string::npos) {
            if (!TryGetInt(number, token.substr(0, mp))) number = 0;
            has = true;
            multiCore = true;
        } else if (token.size() >= 2 && token[0] == 'g' && digitAt(token, 1)) {
            has = TryGetInt(number, token.substr(1));
        } else if (token.size() >= 3 && token.compare(0, 2, "gm") == 0 && digitAt(token, 2)) {
            has = TryGetInt(number, token.substr(2));
        } else if (token.size() >= 3 && token.compare(0, 2, "ge") == 0 && digitAt(token, 2)) {
            return 1;
        } else if (token.size() >= 3 && token.compare(0, 2, "gt") == 0 && digitAt(token, 2)) {
            has = TryGetInt(number, token.substr(2));
        }
        if (!has || number <= 1000) continue;
        // The mark may also follow the model number, so the remaining tags are searched before
        // rating.
        if (!multiCore)
            for (size_t j = i + 1; j < t.size(); ++j)
                if (t[j].find("mp") != std::string::npos) multiCore = true;
        int rating = number < 7600 ? 1 : number < 8000 ? 2 : 3;
        return rating + (multiCore ? 1 : 0);
    }
    return -1;
}

int DeviceLevelController::CheckGPU_Mali(IDeviceInfo& info, const TagsContainer& tags) {
    if (tags.Count() < 2) return -1;
    for (size_t i = 1; i < tags.tags.size(); ++i) {
        const std::string& token = tags.tags[i];
        if (token.size() < 3) continue;
        int cores = 0;
        std::string rest = TrimGPUCoreFromMPOrMC(token, cores);
        if (rest.empty()) continue;
        char series = rest[0];
        // Dropping the letter leaves digits for TryGetInt; "450" has no such letter, keeps all its
        // digits and rates 1.
        if (series == 't' || series == 'g') rest = rest.substr(1);
        int m = 0;
        if (TryGetInt(m, rest) && cores == 0) TryGetGPUCoreFromTokens(tags.tags, 1, cores);
        if (m <= 0) continue;
        if (series == 't') return m < 880 ? 1 : 2;
        if (series != 'g') return 1;
        // The device is asked only when the name gave no core count.
        if (cores == 0) cores = info.GPUProcessorCount();
        if (m > 76) return 5;
        if (m == 76) return cores >= 8 ? 5 : 4;
        if (m >= 72) return cores >= 6 ? 3 : 2;
        if (m == 71) return cores >= 8 ? 2 : 1;
        // Reached only below 71, so 57 to 70 can rate 4 while 72 to 75 stop at 3.
        if (m >= 57) return cores >= 6 ? 4 : 3;
        if (m >= 52) return cores >= 6 ? 3 : 2;
        if (m == 51) return 2;
        return 1;
    }
    return -1;
}

int DeviceLevelController::CheckGPU_Tegra(const TagsContainer& tags) {
    if (tags.Count() < 2) return -1;
    bool number = false;
    for (size_t i = 1; i < tags.tags.size(); ++i) {
        if (tags.tags[i] == "k1") return 2;
        if (tags.tags[i] == "x1") return 4;
        int n = 0;
        // A plain number is only remembered, since a later tag may still be k1 or x1.
        if (TryGetInt(n, tags.tags[i])) number = true;
    }
    return number ? 1 : -1;
}

int DeviceLevelController::CheckGPU_iOS(const std::string& name, std::string& group) {
    group = "Apple";
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (size_t p; (p = lower.find("apple")) != std::string::npos;) lower.erase(p, 5);
    bool x = lower.find('x') != std::string::npos;
    int n = 0;
    if (!SearchToIntValue(lower, 0, n)) return -1;
    // An x counts as one more: "apple a9x gpu" gives 9 + 1 - 6 = 4. A plain 7 or lower rates 1,
    // and 11 or higher rates 5.
    int v = n + (x ? 1 : 0) - 6;
    return v <= 0 ? 1 : v >= 5 ? 5 : v;
}

}  // namespace KStore::Quality

using KStore::Quality::DeviceLevelController;

int QualitySettingsManager::QualityLevel() const { return engine::Prefs::GetInt(key_QualityLevel, 0); }
int QualitySettingsManager::TextureQuality() const { return engine::Prefs::GetInt(key_TextureQuality, 0); }
int QualitySettingsManager::FrameRateQuality() const { return engine::Prefs::GetInt(key_FrameRateQuality, 0); }
int QualitySettingsManager::ResolutionQuality() const { return engine::Prefs::GetInt(key_ResolutionQuality, 0); }

// Without recal a stored level is returned at once and the device is not rated, so the static
// result fields stay as they were.
int QualitySettingsManager::GetDefaultLevelByDevice(bool recal) {
    if (!recal && engine::Prefs::HasKey(key_DefaultQualityLevel)) return engine::Prefs::GetInt(key_DefaultQualityLevel);
    KStore::Quality::EngineDeviceInfo info;
    int rating = DeviceLevelController::GetDeviceLevel(info);
    // Half the rating, rounded up: 1 and 2 give 1, 3 and 4 give 2, 5 gives 3.
    int level = rating < 0 ? 2 : static_cast<int>(std::ceil(rating * 0.5));
    engine::Prefs::SetInt(key_DefaultQualityLevel, level);
    return level;
}

// Level 0, or a level without a table row, changes no single setting but is still stored; a stored
// 0 makes Init apply the three separately saved values.
void QualitySettingsManager::SetQuality(int level) {
    if (level != 0)
        if (auto row = CSVQualitySettings::GetQualitySettings(level)) {
            SetTextureQuality(row->texture());
            SetFrameRate(row->AndroidframeRate());
            SetResolution(row->resolution());
        }
    engine::Prefs::SetInt(key_QualityLevel, level);
}

void QualitySettingsManager::SetTextureQuality(int t) {
    // A higher t means a lower limit: 0 sets 2 and 2 sets 0. Other values leave the limit alone
    // but are still stored.
    if (t >= 0 && t <= 2) engine::QualitySettings::SetMasterTextureLimit(2 - t);
    engine::Prefs::SetInt(key_TextureQuality, t);
}

void QualitySettingsManager::SetFrameRate(int r) {
    engine::Application::SetTargetFrameRate(r == 0 ? 45 : 60);
    engine::Prefs::SetInt(key_FrameRateQuality, r);
}

// Scales the size captured by Init, not the current one, so repeated calls do not compound. From
// 1080 x 1920, r 0 with GPU level 1 gives 810 x 1440. While the captured size is 0 the screen is
// left alone and only r is stored.
void QualitySettingsManager::SetResolution(int r) {
    int gpu = DeviceLevelController::deviceGPULevel;
    float factor = r == 0 ? (gpu == 1 ? 0.75f : 0.8f) : r == 1 ? (gpu == 3 ? 0.85f : 0.9f) : 1.0f;
    int w = static_cast<int>(factor * static_cast<float>(originWidth));
    int h = static_cast<int>(factor * static_cast<float>(originHeight));
    if (w >= 1 && h >= 1) engine::Screen::SetResolution(w, h);
    engine::Prefs::SetInt(key_ResolutionQuality, r);
}

void QualitySettingsManager::Init() {
    // Captured once, because after SetResolution the screen may report the reduced size, and
    // taking that as the origin would shrink it again.
    if (originWidth == 0) {
        originWidth = engine::Screen::width();
        originHeight = engine::Screen::height();
        if (originWidth > 1080) {
            // The height goes first, while originWidth still holds the old width: 1440 x 2960
            // becomes 1080 x 2220.
            originHeight = originHeight * 1080 / originWidth;
            originWidth = 1080;
        }
    }
    // Forced, because SetResolution and the LOD test below need a deviceGPULevel from this run. A
    // stored choice then replaces the returned level.
    int level = GetDefaultLevelByDevice(true);
    if (engine::Prefs::HasKey(key_QualityLevel)) level = engine::Prefs::GetInt(key_QualityLevel);
    if (level >= 1) {
        SetQuality(level);
    } else {
        SetTextureQuality(TextureQuality());
        SetFrameRate(FrameRateQuality());
        SetResolution(ResolutionQuality());
    }
    // A GPU level of -1 passes this test too, so an unrecognised GPU gets the same limit.
    if (DeviceLevelController::deviceGPULevel <= 2) engine::QualitySettings::SetGlobalMaximumLOD(900);
}
