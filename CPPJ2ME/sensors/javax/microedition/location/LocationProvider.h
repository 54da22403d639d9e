// javax::microedition::location::LocationProvider: the location statics and
// the poll that serves them. locationFeedback (UI thread) turns each platform
// fix into a new Location and hands it over as the newest, unreported fix;
// checkListeners, run once per pass of the runtime's service loop, publishes
// it as the last known location, fires the proximity registrations it lies
// within (each once, then removed) and delivers fixes, or invalid locations
// when none is fresh, to every registered provider's listener at the
// provider's interval. The usage count holds one use per registered provider
// and per proximity registration; when it drops to 0 the platform's location
// manager is stopped through stopLocationManagerHook.
//
// Threads: the hand-over of the newest fix is one atomic exchange, so
// locationFeedback may run on any thread. Everything else (the poll, the
// removals, the registrations and the test seams) belongs to the service
// thread, or to a single thread while no poll runs; the usage count may be
// read from any thread. Listeners are called with no lock held; an exception
// of one does not stop the poll: the first is thrown again at its end.
//
// Times are milliseconds of the runtime clock (System::currentTimeMillis);
// interval, timeout and maximum age are seconds, -1 for the default.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace javax::microedition::location {

class Coordinates;
class Location;
class LocationListener;
class ProximityListener;

class LocationProvider : public java::lang::Object {
  public:
    VX_CLASS(LocationProvider, Object, "javax.microedition.location.LocationProvider")

    using Providers = JavaPtr<JArray<JavaPtr<LocationProvider>>>;
    using ProximityListeners = JavaPtr<JArray<JavaPtr<ProximityListener>>>;
    using ProximityCoordinates = JavaPtr<JArray<JavaPtr<Coordinates>>>;
    using Radii = JavaPtr<JArray<float>>;

    // The defaults of -1, in milliseconds; an interval of -1 also selects
    // the default timeout and maximum age.
    static constexpr int64_t DEFAULT_INTERVAL_MS = 5000;
    static constexpr int64_t DEFAULT_TIMEOUT_MS = 5000;
    static constexpr int64_t DEFAULT_MAX_AGE_MS = 20000;

    static void LocationProvider_staticInit();

    // The poll (service thread).
    static void checkListeners();
    // Removes the registrations of listener (by identity) whose coordinates
    // are coordinates (by identity), or all of them for null coordinates;
    // one use of the mechanism ends per registration removed. The three
    // arrays are then non-null, of exactly the kept length.
    static void removeProximityListener(const JavaPtr<ProximityListener>& listener,
                                        const JavaPtr<Coordinates>& coordinates);
    // A new invalid Location: before any published fix it says so in its
    // text; afterwards it carries the last known fix's values and says that
    // they are out of date.
    static JavaPtr<Location> createInvalidLocationPtr();
    // One use of the mechanism ended; the last one stops it.
    static void decreaseLocationMechanismUsageCount();
    // Stops the platform's location updates.
    static void terminateLocationMechanism();

    // The shell's stopLocationManager, filled at start-up before the service
    // thread starts. Null: stopping does nothing.
    static inline void (*stopLocationManagerHook)() = nullptr;

    // Reads of the statics (service thread, but for the usage count).
    static JavaPtr<Location> getLastKnownLocation();
    static int32_t getLocationMechanismUsageCount();
    static Providers getAllLocationProviders();
    static ProximityListeners getAllProximityListeners();
    static ProximityCoordinates getAllProximityListenerCoordinates();
    static Radii getAllProximityListenerRadii();

    // Test seams (nothing in the game registers anything). A new provider
    // with its listener (may be null) and times in seconds (-1: default;
    // below -1 throws IllegalArgumentException), registered as one use of
    // the mechanism; the poll drops it once the array holds its only
    // reference.
    static JavaPtr<LocationProvider> addProviderForTesting(
        const JavaPtr<LocationListener>& listener, int32_t interval, int32_t timeout,
        int32_t maxAge);
    // A one-shot proximity registration (radius in metres), one use of the
    // mechanism. A null listener or coordinates throw NullPointerException.
    static void addProximityListenerForTesting(const JavaPtr<ProximityListener>& listener,
                                               const JavaPtr<Coordinates>& coordinates,
                                               float radius);
    // Forgets every fix, provider and registration; the usage count is 0.
    static void resetForTesting();

    JavaPtr<LocationListener> listener;
    int32_t interval = -1;  // seconds
    int32_t timeout = -1;   // seconds
    int32_t maxAge = -1;    // seconds
    int64_t lastReportTime = 0;
    JavaPtr<Location> lastReportedLocation;
    bool hasReported = false;
};

}  // namespace javax::microedition::location

// One platform fix (UI thread): degrees, degrees, then metres; the sixth
// value is not read; text may be null. It becomes the newest fix, which the
// next poll publishes. A fix outside the coordinate ranges is logged and
// dropped; nothing is thrown to the caller.
extern "C" void locationFeedback(double latitude, double longitude, double horizontalAccuracy,
                                 double altitude, double verticalAccuracy, double reserved,
                                 const char* text);
