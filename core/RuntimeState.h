#pragma once
// Process-wide state of a service that a runtime reset returns to its start values: made
// at first use, and reset to T{} (then `alsoOnReset`, when given) by every Runtime::Reset.
#include "engine/Runtime.h"

namespace KStore {

template <typename T>
T& RuntimeState(void (*alsoOnReset)() = nullptr) {
    static T* state = [alsoOnReset] {
        engine::Runtime::AddResetHook([alsoOnReset] {
            *state = T{};
            if (alsoOnReset) alsoOnReset();
        });
        return new T();
    }();
    return *state;
}

}  // namespace KStore
