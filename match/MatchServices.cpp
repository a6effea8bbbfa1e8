#include "match/MatchServices.h"

#include "core/AudioCtr.h"
#include "core/VibrateManager.h"

MatchServices::MatchServices() {
    playSoundEffect = [](int id) {
        if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetSoundEffect(id);
    };
    vibrate = [](int ms) {
        VibrateManager::VibrateTimes = ms;
        VibrateManager::Vibrate();
    };
}
