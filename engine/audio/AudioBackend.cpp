/*
 * Keeps the one backend that sources report to, the counter voice ids come from, and a recording
 * backend that turns calls into a list. Backend and Recorder both go through the same lazy
 * creation, so whichever runs first installs the recorder. SetBackend replaces the object, so a
 * reference or pointer obtained earlier dangles afterwards.
 */
#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <mutex>

#include "engine/Runtime.h"
#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

struct State {
    std::unique_ptr<AudioBackend> backend;
    int lastVoice = 0;
};

State& state() {
    static State s;
    static std::once_flag hook;
    // The static hook flag registers the reset once however often state() runs. After a reset the
    // next Backend() call builds a fresh recorder, and ids start again at 1.
    std::call_once(hook, [] {
        Runtime::AddResetHook([] {
            state().backend.reset();
            state().lastVoice = 0;
        });
    });
    return s;
}

}  // namespace

void NullAudioBackend::Add(AudioRecord::Kind kind, const AudioVoice& v, float time) {
    records_.push_back({kind, v.clip, time, v.id, v.loop, v.oneShot, v.mute, v.volume});
}
void NullAudioBackend::Start(const AudioVoice& voice, const AudioClip&, float time) {
    Add(AudioRecord::Kind::Start, voice, time);
}
void NullAudioBackend::Stop(const AudioVoice& voice, float time, bool ended) {
    Add(ended ? AudioRecord::Kind::End : AudioRecord::Kind::Stop, voice, time);
}
void NullAudioBackend::Pause(const AudioVoice& voice, bool paused, float time) {
    Add(paused ? AudioRecord::Kind::Pause : AudioRecord::Kind::Unpause, voice, time);
}

std::vector<std::string> NullAudioBackend::Started() const {
    std::vector<std::string> out;
    for (const auto& r : records_)
        if (r.kind == AudioRecord::Kind::Start) out.push_back(r.clip);
    return out;
}

int NullAudioBackend::StartCount(const std::string& clip) const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const AudioRecord& r) {
        return r.kind == AudioRecord::Kind::Start && r.clip == clip;
    }));
}

AudioBackend& Audio::Backend() {
    auto& b = state().backend;
    if (!b) b = std::make_unique<NullAudioBackend>();
    return *b;
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) { state().backend = std::move(backend); }

// The cast yields null when the current backend is of another type, so callers must check.
NullAudioBackend* Audio::Recorder() { return dynamic_cast<NullAudioBackend*>(&Backend()); }

int Audio::NextVoiceId() { return ++state().lastVoice; }

}  // namespace engine
