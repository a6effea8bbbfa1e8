#pragma once
// Waits of a fixed-step run for work outside the frame loop. A gate runs before each
// fixed-step frame starts (never in real time) and blocks until the outside work that the
// frame's outcome hangs on (a request in flight) is done, bounding its own wait; so a
// fixed-step run takes the same frames however fast the machine or a server answers.
// Runtime::Reset removes every gate: a service adds its gate when it makes its state.
#include <functional>

namespace engine {

// The gate's id (0 for an empty function).
int AddFixedStepGate(std::function<void()> wait);
void RemoveFixedStepGate(int id);

}  // namespace engine
