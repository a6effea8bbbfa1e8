// Writes the game's placeholder sound clips: short sine tones as 16-bit mono PCM WAV files.
//   wavgen --out <package folder>
// Music: Audio/Music/bgm_menu.wav, bgm_match.wav (two seconds each); effects:
// Audio/Sound/effect_00.wav .. effect_31.wav (a tenth of a second, one pitch each); the side
// games' AudioClip/BGMusic.wav and AudioClip/Click.wav.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

void Put(std::vector<char>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool WriteTone(const std::filesystem::path& file, double hz, double seconds) {
    const int samples = static_cast<int>(seconds * kRate);
    std::vector<char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    Put(out, static_cast<uint32_t>(36 + samples * 2), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 1, 2);  // mono
    Put(out, kRate, 4);
    Put(out, kRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put(out, static_cast<uint32_t>(samples * 2), 4);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < samples; ++i) {
        double fade = std::min(1.0, std::min(i, samples - i) / (0.01 * kRate));
        double v = std::sin(2 * pi * hz * i / kRate) * 0.3 * fade;
        Put(out, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)), 2);
    }
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f.write(out.data(), static_cast<std::streamsize>(out.size()))) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path root;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--out") root = argv[i + 1];
    if (root.empty()) {
        std::fprintf(stderr, "usage: wavgen --out <package folder>\n");
        return 2;
    }
    bool ok = WriteTone(root / "Audio/Music/bgm_menu.wav", 262, 2) && WriteTone(root / "Audio/Music/bgm_match.wav", 330, 2);
    for (int i = 0; ok && i < 32; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "effect_%02d.wav", i);
        ok = WriteTone(root / "Audio/Sound" / name, 440.0 * std::pow(2.0, i / 12.0), 0.1);
    }
    // The side games' music and touch click.
    ok = ok && WriteTone(root / "AudioClip/BGMusic.wav", 294, 2) && WriteTone(root / "AudioClip/Click.wav", 880, 0.05);
    if (!ok) {
        std::fprintf(stderr, "wavgen: cannot write the clips under %s\n", root.string().c_str());
        return 1;
    }
    return 0;
}
