/*
 * Turns WAV bytes into float samples, or builds a silent clip, and refuses channel counts and
 * rates outside fixed limits. DecodeWav walks the chunks first, remembering the format fields and
 * a view of the sample bytes, and converts only after both were found. That lets the two chunks
 * come in either order. A null pointer reports each refusal.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>

namespace engine {
namespace {

// The top byte is widened to unsigned before the shift, since shifting a byte of 128 or more by 24
// would reach the sign bit of an int. Callers check the range beforehand.
uint32_t U32(ByteView b, size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24); }
uint16_t U16(ByteView b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

constexpr int kMaxChannels = 8;
constexpr int kMaxFrequency = 384000;

}  // namespace

AudioClip::AudioClip(std::string name, int samplesPerChannel, int channels, int frequency, std::vector<float> data)
    : Asset(std::move(name)), samplesPerChannel_(samplesPerChannel), channels_(channels), frequency_(frequency),
      data_(std::move(data)) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
    if (lengthSamples < 0 || channels < 1 || channels > kMaxChannels || frequency < 1 || frequency > kMaxFrequency)
        return nullptr;
    // Widening before the multiplication keeps a long clip with several channels from overflowing
    // int.
    return std::make_shared<AudioClip>(std::move(name), lengthSamples, channels, frequency,
                                       std::vector<float>(static_cast<size_t>(lengthSamples) * channels, 0.0f));
}

std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::string name, ByteView b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return nullptr;
    int format = 0, channels = 0, rate = 0, bits = 0;
    ByteView pcm;
    bool haveFormat = false, haveData = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        uint32_t size = U32(b, at + 4);
        size_t body = at + 8;
        // The loop condition guarantees body <= b.size(), so this subtraction cannot wrap, and
        // comparing this way avoids overflow from adding a huge size to body.
        if (size > b.size() - body) {
            // A data chunk cut short keeps what is there; any other short chunk is damage.
            if (std::memcmp(b.data() + at, "data", 4) != 0) return nullptr;
            size = static_cast<uint32_t>(b.size() - body);
        }
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            format = U16(b, body);
            channels = U16(b, body + 2);
            rate = static_cast<int>(U32(b, body + 4));
            bits = U16(b, body + 14);
            if (format == 0xFFFE && size >= 26) format = U16(b, body + 24);  // extensible: sub-format
            haveFormat = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            pcm = b.subspan(body, size);
            haveData = true;
        }
        // Chunks are padded to even length and the size field omits the pad byte: a body at 20
        // with size 5 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData || channels < 1 || channels > kMaxChannels || rate < 1 || rate > kMaxFrequency)
        return nullptr;
    bool isFloat = format == 3 && bits == 32;
    if (!isFloat && (format != 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))) return nullptr;
    size_t width = static_cast<size_t>(bits / 8);
    // Division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames and ignore
    // 2 bytes. The format test above ensures width is not zero.
    size_t frames = pcm.size() / (width * channels);
    std::vector<float> data(frames * channels);
    for (size_t i = 0; i < data.size(); ++i) {
        size_t p = i * width;
        float v;
        if (isFloat) {
            uint32_t raw = U32(pcm, p);
            std::memcpy(&v, &raw, 4);
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 128 becomes 0.
            v = (static_cast<int>(pcm[p]) - 128) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<int16_t>(U16(pcm, p)) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes are placed at the top of the word so that the arithmetic shift back
            // down extends the sign: FF FF FF becomes FFFFFF00, then -1.
            int32_t s = static_cast<int32_t>((pcm[p] << 8) | (pcm[p + 1] << 16) | (uint32_t(pcm[p + 2]) << 24)) >> 8;
            v = static_cast<float>(s) / 8388608.0f;
        } else {
            v = static_cast<float>(static_cast<int32_t>(U32(pcm, p))) / 2147483648.0f;
        }
        data[i] = v;
    }
    return std::make_shared<AudioClip>(std::move(name), static_cast<int>(frames), channels, rate, std::move(data));
}

}  // namespace engine
