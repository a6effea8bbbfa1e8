#pragma once
// Whether the application is playing (true on a device): taken from the engine at first
// use, writable (the asset manager reads it to decide whether bundles are used).
#include <optional>

namespace KStore {

class ApplicationUtils {
public:
    static bool IsPlaying();
    static void SetIsPlaying(bool value);
};

}  // namespace KStore
