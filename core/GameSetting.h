#pragma once
// Run-time switches derived from the package settings; the start-up fills them.
namespace KStore {

struct GameSetting {
    static constexpr bool developMode = false;
    static inline bool hotUpdateMode = false;
    static inline bool encrypt = false;
    static inline bool abEncry = false;
    static inline int hotUpdateConfigId = 0;
    static inline float downloadNoticeSize = 5;  // MiB asked about before downloading off wifi
    static inline bool dwpBuildPackage = false;
    static inline bool dwpSilentDown = false;
    static inline int dwpVersion = 0;
    static inline bool dwpSupplementUpdate = false;

    // Back to the start-up values (runtime reset).
    static void Reset() {
        hotUpdateMode = encrypt = abEncry = false;
        hotUpdateConfigId = 0;
        downloadNoticeSize = 5;
        dwpBuildPackage = dwpSilentDown = dwpSupplementUpdate = false;
        dwpVersion = 0;
    }
};

}  // namespace KStore
