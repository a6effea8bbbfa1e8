/*
 * Plays the device's location service from one shared state: the script gives the answers, Start
 * and Stop count calls and move the status. Nothing runs in the background, so a status of
 * Initializing stays until FinishLocationInit, Stop or another Start changes it.
 */
#include "platform/Location.h"

#include "platform/Platform.h"

namespace platform {
namespace {

struct State {
    LocationScript script;
    LocationRecord record;
    LocationServiceStatus status = LocationServiceStatus::Stopped;
};

State& state() {
    static State s;
    // Registers the reset once, at the first use of the state.
    static const bool hooked = (AddStandInReset([] { s = State{}; }), true);
    (void)hooked;
    return s;
}

}  // namespace

bool LocationService::isEnabledByUser() { return state().script.enabledByUser; }

void LocationService::Start(float desiredAccuracyInMeters, float updateDistanceInMeters) {
    State& s = state();
    ++s.record.starts;
    s.record.desiredAccuracy = desiredAccuracyInMeters;
    s.record.updateDistance = updateDistanceInMeters;
    s.status = s.script.statusAfterStart;
}

void LocationService::Stop() {
    ++state().record.stops;
    state().status = LocationServiceStatus::Stopped;
}

LocationServiceStatus LocationService::status() { return state().status; }
LocationFix LocationService::lastData() { return state().script.lastFix; }

LocationScript& LocationScripting() { return state().script; }
const LocationRecord& LocationHistory() { return state().record; }

void FinishLocationInit(LocationServiceStatus status) {
    // A service stopped in the meantime stays stopped.
    if (state().status == LocationServiceStatus::Initializing) state().status = status;
}

}  // namespace platform
