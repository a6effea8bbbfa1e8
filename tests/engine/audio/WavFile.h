#pragma once
// Builds small WAV files for the tests.
#include <cstdint>
#include <vector>

#include "engine/codec/Bytes.h"

inline engine::Bytes MakeWav(int channels, int rate, int bits, const std::vector<int>& samples, int format = 1) {
    engine::Bytes out;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    uint32_t dataSize = static_cast<uint32_t>(samples.size() * bits / 8);
    tag("RIFF");
    put(36 + dataSize, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(format, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    tag("LIST");  // an unknown chunk of odd size is skipped with its pad byte
    put(3, 4);
    put(0, 4);
    tag("data");
    put(dataSize, 4);
    for (int s : samples) put(static_cast<uint32_t>(s), bits / 8);
    return out;
}
