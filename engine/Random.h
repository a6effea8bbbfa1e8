#pragma once
// The engine's shared pseudo-random generator. Main-thread use is the norm; calls from
// other threads are safe (one lock per draw).
//   Range(int min, int max): uniform in [min, max); min when min >= max.
//   Range(float min, float max): uniform between min and max, both ends included.
//   Value(): uniform in [0, 1], both ends included.
// The generator starts from a seed taken from the clock; InitState seeds it (tests, and
// the boot, which seeds it from the local clock's ticks). A runtime reset reseeds it
// from the clock.
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(int seed);

    static int Range(int min, int max);
    static float Range(float min, float max);
    static float Value();
};

}  // namespace engine
