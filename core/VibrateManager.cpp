/*
 * Turns vibration requests into native tool calls, singly or as a timed sequence built from a
 * table pattern. The duration travels through the shared VibrateTimes field: a caller or sequence
 * step writes it, then Vibrate reads it behind the enable switch and the frame gap.
 */
#include "core/VibrateManager.h"

#include <optional>

#include "core/NativeTool.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "tables/CSVTables.h"

namespace {

// The static local registers the hook on the first call only, so entry points can call this freely
// without stacking hooks.
void ResetOnRuntimeReset() {
    static const bool once = (engine::Runtime::AddResetHook([] {
                                  VibrateManager::Enable = true;
                                  VibrateManager::VibrateTimes = 100;
                                  VibrateManager::VibrateLevel = EVibrateLevel::Null;
                                  VibrateManager::s_VibrateSequence.reset();
                                  VibrateManager::androidLastVibFrame = 0;
                              }),
                              true);
    (void)once;
}

// The android duration of a vibration mode; none (logged) for a mode without a row.
std::optional<int> ModeDuration(int mode) {
    auto row = CSVVibrateMode::GetVibrateMode(mode);
    if (!row) {
        engine::Log::Warning("vibrate mode " + std::to_string(mode) + " has no row; the step is skipped");
        return std::nullopt;
    }
    return row->android();
}

}  // namespace

void VibrateManager::Vibrate() {
    ResetOnRuntimeReset();
    if (Enable) VibrateInAndroid();
}

void VibrateManager::VibrateInAndroid() {
    ResetOnRuntimeReset();
    if (VibrateTimes == 0) return;
    int frame = engine::Time::frameCount();
    // After a vibration at frame 100, requests up to frame 104 are dropped and 105 passes. Dropped
    // requests do not move the mark, so they never lengthen the gap.
    if (frame - androidLastVibFrame < 5) return;
    KStore::NativeTool::KTVibration(VibrateTimes);
    androidLastVibFrame = frame;
}

void VibrateManager::VibrateById(int id) {
    if (!Enable) return;
    if (id == 0) {
        engine::Log::Info("vibrate id为0，忽略");
        return;
    }
    auto row = CSVVibrateConfig::GetVibrateConfig(id);
    if (row && !row->pattern.empty()) VibratePattern(row->pattern);
}

void VibrateManager::VibratePattern(const std::vector<int>& pattern) {
    ResetOnRuntimeReset();
    if (!Enable || pattern.empty()) return;
    // Stopped before the length check, so a short pattern also ends the one still playing.
    if (s_VibrateSequence && s_VibrateSequence->IsActive()) s_VibrateSequence->Kill(false);
    s_VibrateSequence.reset();
    // A second entry would be a pause with nothing after it, so the mode plays at once without a
    // sequence.
    if (pattern.size() <= 2) {
        if (auto ms = ModeDuration(pattern[0])) {
            VibrateTimes = *ms;
            Vibrate();
        }
        return;
    }
    auto seq = engine::tween::Tweens::NewSequence();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (i % 2 == 1) {
            // Odd positions are pauses in milliseconds, even ones are modes: {1, 200, 2} plays
            // mode 1, waits 0.2 s and plays mode 2.
            seq->AppendInterval(static_cast<float>(pattern[i]) / 1000.0f);
            continue;
        }
        std::optional<int> ms = ModeDuration(pattern[i]);
        // Only the mode is left out; the pauses around it stay.
        if (!ms) continue;
        int duration = *ms;
        // The duration is stored when the step runs, not while building, because all steps share
        // one field. Vibrate checks Enable again, so switching it off silences the remaining
        // steps.
        seq->AppendCallback([duration] {
            VibrateTimes = duration;
            Vibrate();
        });
    }
    s_VibrateSequence = seq;
}

// The limit is exclusive: 30 gives Light, 31 gives Moderate.
void VibrateManager::CheckVibrateInIOS() { VibrateLevel = VibrateTimes > 30 ? EVibrateLevel::Moderate : EVibrateLevel::Light; }

void VibrateManager::VibrateInIOS() {
    if (VibrateLevel == EVibrateLevel::Null) {
        CheckVibrateInIOS();
        return;
    }
    KStore::NativeTool::KTVibration(static_cast<int>(VibrateLevel));
}

void VibrateManager::Test() { engine::Handheld::Vibrate(); }
