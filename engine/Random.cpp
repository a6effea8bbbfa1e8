#include "engine/Random.h"

#include <chrono>
#include <mutex>

#include "engine/Runtime.h"

namespace engine {
namespace {

// xoshiro128** over a state filled by splitmix64 from the seed.
class Generator {
public:
    void Seed(std::uint64_t seed) {
        for (auto& word : s_) {
            seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = static_cast<std::uint32_t>(z ^ (z >> 31));
        }
        if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
    }

    std::uint32_t Next() {
        const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
        const std::uint32_t t = s_[1] << 9;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 11);
        return result;
    }

    // Uniform in [0, span) without modulo bias; span > 0.
    std::uint32_t Below(std::uint32_t span) {
        const std::uint32_t limit = static_cast<std::uint32_t>(-span) % span;  // 2^32 mod span
        for (;;) {
            const std::uint64_t m = static_cast<std::uint64_t>(Next()) * span;
            if (static_cast<std::uint32_t>(m) >= limit) return static_cast<std::uint32_t>(m >> 32);
        }
    }

private:
    static std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    std::uint32_t s_[4] = {1, 2, 3, 4};
};

struct State {
    std::mutex mutex;
    Generator generator;
};

std::uint64_t ClockSeed() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

State& state() {
    static State* s = [] {
        auto* created = new State();
        created->generator.Seed(ClockSeed());
        return created;
    }();
    return *s;
}

// Holds the lock; adds the reset hook the first time the generator is used (before the
// lock is taken, so a reset running on another thread cannot deadlock with it).
std::unique_lock<std::mutex> Lock() {
    static const bool hooked = [] {
        Runtime::AddResetHook([] {
            std::lock_guard lock(state().mutex);
            state().generator.Seed(ClockSeed());
        });
        return true;
    }();
    (void)hooked;
    return std::unique_lock(state().mutex);
}

float UnitValue(Generator& g) {
    // 24 random bits spread over [0, 1] with both ends reachable.
    return static_cast<float>(g.Next() >> 8) / static_cast<float>(0xFFFFFF);
}

}  // namespace

void Random::InitState(int seed) {
    auto lock = Lock();
    state().generator.Seed(static_cast<std::uint32_t>(seed));
}

int Random::Range(int min, int max) {
    if (min >= max) return min;
    auto lock = Lock();
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + state().generator.Below(span));
}

float Random::Range(float min, float max) {
    auto lock = Lock();
    const float t = UnitValue(state().generator);
    const float v = min + (max - min) * t;
    // Rounding may step just past an end; keep the result between the two.
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    return v < lo ? lo : (v > hi ? hi : v);
}

float Random::Value() {
    auto lock = Lock();
    return UnitValue(state().generator);
}

}  // namespace engine
