#pragma once
// The device's location service as the stand-in answers for it: whether the player enabled
// location services, start with a desired accuracy and update distance, the service's status
// and the last fix. Tests script the answers (and move the status on); a runtime reset
// restores the defaults. Main thread.
#include <string>

namespace platform {

enum class LocationServiceStatus { Stopped, Initializing, Running, Failed };

struct LocationFix {
    float latitude = 0;
    float longitude = 0;
    double timestamp = 0;  // seconds since 1970-01-01
};

struct LocationScript {
    bool enabledByUser = true;
    // The status a start moves the service to (Initializing: the test finishes it later).
    LocationServiceStatus statusAfterStart = LocationServiceStatus::Running;
    LocationFix lastFix;
};

struct LocationRecord {
    int starts = 0;
    int stops = 0;
    float desiredAccuracy = 0;
    float updateDistance = 0;
};

class LocationService {
public:
    static bool isEnabledByUser();
    static void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);
    static void Stop();
    static LocationServiceStatus status();
    static LocationFix lastData();
};

LocationScript& LocationScripting();
const LocationRecord& LocationHistory();
// Moves a service that is initialising on to `status` (tests).
void FinishLocationInit(LocationServiceStatus status);

}  // namespace platform
