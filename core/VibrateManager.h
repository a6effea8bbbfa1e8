#pragma once
// Vibration: callers set the duration of the next vibration and ask for one; at most one
// vibration per 5 frames reaches the device tool. Patterns of the vibration tables play
// modes and pauses in turn.
#include <vector>

#include "engine/tween/Tween.h"

enum class EVibrateLevel { Null = 0, Pop = 1, Peek = 2, Nope = 3, High = 4, Moderate = 5, Light = 6 };

class VibrateManager {
public:
    static inline bool Enable = true;
    static inline int VibrateTimes = 100;
    static inline EVibrateLevel VibrateLevel = EVibrateLevel::Null;
    static inline engine::tween::SequencePtr s_VibrateSequence;
    static inline int androidLastVibFrame = 0;

    static void Vibrate();
    static void VibrateInAndroid();
    static void VibrateById(int id);
    static void VibratePattern(const std::vector<int>& pattern);
    static void VibrateInIOS();
    static void CheckVibrateInIOS();
    static void Test();
};
