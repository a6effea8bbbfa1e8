#pragma once
// The start-up object's process-wide flags that the player messages and the server clock
// write: the two login flags the boot sequence waits for, its step counter, and the
// temporary server timestamp that the main loop advances.
#include <cstdint>

class AppManager {
public:
    static inline bool isloginSucceeded = false;
    static inline bool playerLoginSuccess = false;
    static inline int loadOnceCounter = 0;
    static inline int channelID = 2;
    // Unix milliseconds of the server, seeded by the first server-time reply; 0 until then.
    static inline int64_t TemporaryServerTimestamp = 0;
    static inline double TemporaryServerTimeIncrement = 0;
    static inline bool CalculatedTemporaryServerTime = false;

    // Back to the values of a fresh process (tests; the runtime reset calls it).
    static void ResetStatics() {
        isloginSucceeded = false;
        playerLoginSuccess = false;
        loadOnceCounter = 0;
        channelID = 2;
        TemporaryServerTimestamp = 0;
        TemporaryServerTimeIncrement = 0;
        CalculatedTemporaryServerTime = false;
    }
};
