#include <gtest/gtest.h>

#include "core/DeviceLevel.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SystemInfo.h"
#include "engine/render/Screen.h"
#include "tests/support/RuntimeTest.h"

using KStore::Quality::DeviceLevelController;

namespace {

struct FakeDevice : KStore::Quality::IDeviceInfo {
    std::string gpu;
    int memory = 4096, frequency = 2400, cores = 8, gpuCores = 0;
    KStore::Quality::RuntimePlatform platform = KStore::Quality::RuntimePlatform::Android;
    KStore::Quality::RuntimePlatform Platform() override { return platform; }
    std::string GraphicsDeviceName() override { return gpu; }
    int SystemMemorySize() override { return memory; }
    int ProcessorFrequency() override { return frequency; }
    int ProcessorCount() override { return cores; }
    int GPUProcessorCount() override { return gpuCores; }
};

class DeviceLevelTest : public engine::testing::RuntimeTest {};

TEST_F(DeviceLevelTest, GraphicsNamesRateByFamily) {
    struct Case {
        const char* gpu;
        int gpuCores;
        int expected;
    };
    for (const Case& c : {Case{"Adreno (TM) 640", 0, 5}, Case{"Adreno (TM) 730", 0, 5}, Case{"Adreno (TM) 506", 0, 2},
                          Case{"Adreno (TM) 710", 0, 1}, Case{"Mali-G76 MC4", 4, 4}, Case{"Mali-G76 MC4", 10, 5},
                          Case{"Mali-T880 MP12", 0, 2}, Case{"Mali-450 MP", 0, 1}, Case{"PowerVR Rogue GE8320", 0, 1},
                          Case{"PowerVR Rogue GM9446", 0, 3}, Case{"PowerVR Rogue GM9446 MP4", 0, 4},
                          Case{"NVIDIA Tegra X1", 0, 4}, Case{"Vivante GC1000", 0, 1}}) {
        FakeDevice d;
        d.gpu = c.gpu;
        d.gpuCores = c.gpuCores;
        EXPECT_EQ(DeviceLevelController::GetDeviceLevel(d), c.expected) << c.gpu << " cores " << c.gpuCores;
    }
}

TEST_F(DeviceLevelTest, MemoryAndProcessorDecideWhenTheNameCannotBeRead) {
    engine::LogCapture log;
    FakeDevice low;
    low.gpu = "Adreno (TM) 640";
    low.memory = 500;
    EXPECT_EQ(DeviceLevelController::GetDeviceLevel(low), 1);
    EXPECT_TRUE(log.Has("low because memory"));

    FakeDevice unknown;
    unknown.gpu = "Some GPU";
    unknown.memory = 3072;
    unknown.frequency = 2000;
    EXPECT_EQ(DeviceLevelController::GetDeviceLevel(unknown), 4);

    FakeDevice phone;
    phone.platform = KStore::Quality::RuntimePlatform::iOS;
    phone.gpu = "Apple A12 GPU";
    EXPECT_EQ(DeviceLevelController::GetDeviceLevel(phone), 5);
    phone.memory = 1024;
    EXPECT_EQ(DeviceLevelController::GetDeviceLevel(phone), 1);
}

TEST_F(DeviceLevelTest, QualityInitKeepsAThousandEightyBaseAndStoresItsChoices) {
    engine::Screen::SetResolution(1440, 3120);
    engine::SystemInfo::Set("Some GPU", 3072, 2000, 8, 0);
    auto& q = QualitySettingsManager::Instance();
    q.Init();
    EXPECT_EQ(q.originWidth, 1080);
    EXPECT_EQ(q.originHeight, 2340);
    EXPECT_EQ(engine::Prefs::GetInt("DefaultQualityLevel"), 2);  // rating 4
    q.SetTextureQuality(0);
    EXPECT_EQ(engine::QualitySettings::masterTextureLimit(), 2);
    q.SetResolution(1);
    EXPECT_EQ(engine::Screen::width(), 972);
    EXPECT_EQ(engine::Prefs::GetInt("ResolutionQuality"), 1);
}

}  // namespace
