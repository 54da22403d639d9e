/*
 * Takes position fixes from a platform callback and passes them on to proximity registrations and
 * interval-driven listeners. A fix travels from locationFeedback through a one-element atomic slot
 * to publish, which makes it the last known location before serveProviders compares that location
 * with what each provider last reported. Fixes that arrive between two polls overwrite each other,
 * so just the newest is published. Registration arrays are replaced whole and not edited in place,
 * and each removal also gives back its use of the location mechanism.
 */
#include "javax/microedition/location/LocationProvider.h"

#include <atomic>
#include <cmath>
#include <exception>

#include "StaticHolder.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/String.h"
#include "java/lang/System.h"
#include "java/lang/Throwable.h"
#include "javax/microedition/location/Location.h"
#include "javax/microedition/location/LocationListener.h"
#include "javax/microedition/location/ProximityListener.h"
#include "javax/microedition/location/QualifiedCoordinates.h"
#include "platform/Log.h"

namespace javax::microedition::location {

namespace {

constexpr int64_t MS_PER_SECOND = 1000;

// The three proximity arrays are parallel: index i in each describes the same registration, so
// they must be replaced together and keep equal lengths.
struct ProviderStatics {
    // The newest fix, not yet published: a pointer that owns one count,
    // handed over by exchange alone, so neither side ever reads an object
    // the other may be releasing.
    std::atomic<Location*> lastUnreportedLocation{nullptr};
    // Raised by the two add methods and lowered through decreaseLocationMechanismUsageCount; a
    // registration removed without that call would keep the platform's updates running.
    std::atomic<int32_t> locationMechanismUsageCount{0};

    // Service thread only.
    JavaPtr<Location> lastKnownLocation;
    LocationProvider::Providers allLocationProviders;
    LocationProvider::ProximityListeners allProximityListeners;
    LocationProvider::ProximityCoordinates allProximityListenerCoordinates;
    LocationProvider::Radii allProximityListenerRadii;
};
StaticHolder<ProviderStatics> providerStatics;

ProviderStatics& statics() {
    return providerStatics.create();
}

java::lang::Smart* smartOf(Location* location) {
    return static_cast<java::lang::Smart*>(location);
}

// Hands a fix over as the newest; the one it replaces, if never published,
// is dropped.
void handOver(const JavaPtr<Location>& fix) {
    Location* raw = fix.get();
    // The count must be taken before the exchange: once the pointer is in the slot, the polling
    // thread may take it and release that count at once.
    vx::detail::acquire(smartOf(raw));  // the slot's count
    // The release half makes the fix's fields, written on this thread, visible to the thread that
    // takes it; the acquire half does the same for a replaced fix that is about to be released
    // here.
    Location* replaced = statics().lastUnreportedLocation.exchange(raw, std::memory_order_acq_rel);
    if (replaced != nullptr) {
        vx::detail::release(smartOf(replaced));
    }
}

// The newest fix, taken out of the slot with its count; null when none came
// since the last take.
JavaPtr<Location> takeUnreported(ProviderStatics& s) {
    // A relaxed load is enough because the pointer is not followed here; the exchange below does
    // the ordering. A fix that arrives just after this check waits for the next poll.
    if (s.lastUnreportedLocation.load(std::memory_order_relaxed) == nullptr) {
        return nullptr;  // the path of every pass of the game: one load
    }
    Location* taken = s.lastUnreportedLocation.exchange(nullptr, std::memory_order_acq_rel);
    if (taken == nullptr) {
        return nullptr;
    }
    // The smart pointer takes its own count before the slot's is released. In the reverse order
    // the count could go from 1 to 0 and destroy the fix before it is returned.
    JavaPtr<Location> fix(taken);
    vx::detail::release(smartOf(taken));  // the slot's count moves to fix
    return fix;
}

// Has to be called inside a catch block, where current_exception refers to the exception being
// handled. Later failures in the same poll are discarded.
void keepFirst(std::exception_ptr& failure) {
    if (!failure) {
        failure = std::current_exception();
    }
}

// A null array, as before the first registration, counts as empty.
int32_t lengthOf(const LocationProvider::ProximityListeners& listeners) {
    return listeners == nullptr ? 0 : listeners->length;
}

// Replaces the three registration arrays by those of the entries `keep`
// accepts, in order; answers how many were left out.
template <class Keep>
int32_t compactRegistrations(ProviderStatics& s, Keep keep) {
    // keep runs twice for each index, first to size the arrays and then to fill them, so it must
    // answer the same both times. With three entries of which one is refused, the new arrays have
    // length 2 and the result is 1.
    const int32_t count = lengthOf(s.allProximityListeners);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        kept += keep(i) ? 1 : 0;
    }
    LocationProvider::ProximityListeners listeners(new JArray<JavaPtr<ProximityListener>>(kept));
    LocationProvider::ProximityCoordinates coordinates(new JArray<JavaPtr<Coordinates>>(kept));
    LocationProvider::Radii radii(new JArray<float>(kept));
    for (int32_t i = 0, at = 0; i < count; ++i) {
        if (keep(i)) {
            listeners[at] = s.allProximityListeners[i];
            coordinates[at] = s.allProximityListenerCoordinates[i];
            radii[at] = s.allProximityListenerRadii[i];
            ++at;
        }
    }
    // The old arrays stay in place until here, because keep may read them and because a failed
    // allocation above then leaves the registrations as they were.
    s.allProximityListeners = listeners;
    s.allProximityListenerCoordinates = coordinates;
    s.allProximityListenerRadii = radii;
    return count - kept;
}

// Ends the uses one by one, so that the step from 1 to 0 is seen by exactly one call: three uses
// from a count of 3 go 3, 2, 1, 0, and the last one stops the mechanism.
void endUses(int32_t uses) {
    for (int32_t i = 0; i < uses; ++i) {
        LocationProvider::decreaseLocationMechanismUsageCount();
    }
}

// Fires every registration the fix lies within, each once. The entry is
// removed before its listener runs, so a listener that throws or changes the
// registrations cannot make it fire again or remove another one.
void fireProximity(ProviderStatics& s, const JavaPtr<Location>& fix, std::exception_ptr& failure) {
    JavaPtr<Coordinates> at(fix->qualifiedCoordinates);
    if (at == nullptr) {
        return;
    }
    int32_t i = 0;
    while (i < lengthOf(s.allProximityListeners)) {
        // target, and listener further down, hold their own references, since the compaction lets
        // go of the arrays that held them.
        JavaPtr<Coordinates> target = s.allProximityListenerCoordinates[i];
        const float d = target->distance(at);
        // Every ordered comparison with NaN is false, so without the isnan test an unknown
        // distance would count as within the radius. A distance equal to the radius fires.
        if (std::isnan(d) || d > s.allProximityListenerRadii[i]) {
            ++i;
            continue;
        }
        JavaPtr<ProximityListener> listener = s.allProximityListeners[i];
        const int32_t fired = i;
        endUses(compactRegistrations(s, [fired](int32_t j) { return j != fired; }));
        try {
            listener->proximityEvent(target, fix);
        } catch (...) {
            keepFirst(failure);
        }
        // The listener may have added or removed registrations, which makes the old index
        // meaningless, so the scan starts again; entries found too far away before are measured
        // once more.
        i = 0;
    }
}

void publish(ProviderStatics& s, std::exception_ptr& failure) {
    JavaPtr<Location> fix = takeUnreported(s);
    if (fix == nullptr || fix == s.lastKnownLocation) {
        return;
    }
    // Set before the proximity listeners run, so one that asks for the last known location gets
    // the fix it is being told about.
    s.lastKnownLocation = fix;
    if (lengthOf(s.allProximityListeners) > 0) {
        fireProximity(s, fix, failure);
    }
}

// Builds a shorter array without the entry at index, which must be valid. The usage count is left
// alone; the caller lowers it.
void dropProvider(ProviderStatics& s, int32_t index) {
    const int32_t count = s.allLocationProviders->length;
    LocationProvider::Providers remaining(new JArray<JavaPtr<LocationProvider>>(count - 1));
    for (int32_t i = 0, at = 0; i < count; ++i) {
        if (i != index) {
            remaining[at++] = s.allLocationProviders[i];
        }
    }
    s.allLocationProviders = remaining;
}

// The report time and location are noted before the listener runs, so one
// that throws is not called again at every pass.
void deliver(const JavaPtr<LocationProvider>& p, const JavaPtr<Location>& location, int64_t now,
             bool isFix) {
    p->lastReportTime = now;
    // An invalid location moves the report time but not the last reported fix, so serve goes on
    // comparing new fixes with the last real one.
    if (isFix) {
        p->lastReportedLocation = location;
        p->hasReported = true;
    }
    // The local reference keeps the listener alive even if its own callback replaces the
    // provider's listener field.
    JavaPtr<LocationListener> listener = p->listener;
    listener->locationUpdated(p, location);
}

// The provider's times in milliseconds, in 64 bits: seconds up to the int
// maximum do not wrap.
struct Times {
    int64_t interval;
    int64_t timeout;
    int64_t maxAge;
};

// An interval of 10, a timeout of -1 and a maximum age of 30 give 10000, 5000 and 30000 ms. With
// an interval of -1 and a timeout of 60, the 60 is ignored and the result is 5000, 5000 and 20000.
Times timesOf(const LocationProvider& p) {
    const bool defaults = p.interval == -1;
    Times t;
    t.interval =
        defaults ? LocationProvider::DEFAULT_INTERVAL_MS : int64_t(p.interval) * MS_PER_SECOND;
    t.timeout = defaults || p.timeout == -1 ? LocationProvider::DEFAULT_TIMEOUT_MS
                                            : int64_t(p.timeout) * MS_PER_SECOND;
    t.maxAge = defaults || p.maxAge == -1 ? LocationProvider::DEFAULT_MAX_AGE_MS
                                          : int64_t(p.maxAge) * MS_PER_SECOND;
    return t;
}

// Before the first real fix, a known location that is fresh enough goes out without waiting for
// the interval. After it, reports are at least one interval apart. With the defaults and a report
// at 100000, nothing happens before 105000; from then on a different fix is delivered, and if
// there is none an invalid location follows at 110000.
void serve(ProviderStatics& s, const JavaPtr<LocationProvider>& p, int64_t now) {
    const Times t = timesOf(*p);
    const JavaPtr<Location> known = s.lastKnownLocation;
    if (!p->hasReported) {
        // The maximum age matters for the first report alone. A fix stamped 100000 with the
        // default 20000 still counts at 120000 and no longer at 120001.
        if (known != nullptr && now <= known->timestamp + t.maxAge) {
            deliver(p, known, now, true);
        } else if (now >= p->lastReportTime + t.interval) {
            deliver(p, LocationProvider::createInvalidLocationPtr(), now, false);
        }
        return;
    }
    if (now < p->lastReportTime + t.interval) {
        return;
    }
    if (!(p->lastReportedLocation == known)) {
        deliver(p, known, now, true);
    } else if (now >= p->lastReportTime + t.interval + t.timeout) {
        deliver(p, LocationProvider::createInvalidLocationPtr(), now, false);
    }
}

void serveProviders(ProviderStatics& s, std::exception_ptr& failure) {
    if (s.allLocationProviders == nullptr || s.allLocationProviders->length == 0) {
        return;
    }
    // One time serves the whole pass, so a provider visited again after a restart sees its
    // lastReportTime equal to now and is not reported to twice.
    const int64_t now = java::lang::System::currentTimeMillis();
    int32_t i = 0;
    // The array is read again at each step because a listener may have registered or reset
    // providers in the meantime.
    while (s.allLocationProviders != nullptr && i < s.allLocationProviders->length) {
        // The visit's one count: with the array's, 2 means nobody else
        // holds the provider any more.
        JavaPtr<LocationProvider> p = s.allLocationProviders[i];
        // While the application still holds the provider the count is at least 3: the array, p and
        // the application. p also keeps the provider alive after dropProvider has taken it out of
        // the array.
        if (p->getRefCount() == 2) {
            dropProvider(s, i);
            LocationProvider::decreaseLocationMechanismUsageCount();
            i = 0;
            continue;
        }
        // An interval of 0 gets no reports, though the provider stays registered and keeps its use
        // of the mechanism.
        if (p->listener != nullptr && p->interval != 0) {
            try {
                serve(s, p, now);
            } catch (...) {
                keepFirst(failure);
            }
        }
        ++i;
    }
}

}  // namespace

void LocationProvider::LocationProvider_staticInit() {
    statics();
}

void LocationProvider::checkListeners() {
    ProviderStatics& s = statics();
    std::exception_ptr failure;
    // Publishing comes first, so a fix that has just arrived can reach the providers in this same
    // pass.
    publish(s, failure);
    serveProviders(s, failure);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void LocationProvider::removeProximityListener(const JavaPtr<ProximityListener>& listener,
                                               const JavaPtr<Coordinates>& coordinates) {
    ProviderStatics& s = statics();
    if (s.allProximityListeners == nullptr) {
        return;
    }
    auto removed = [&](int32_t i) {
        return s.allProximityListeners[i] == listener &&
               (coordinates == nullptr || s.allProximityListenerCoordinates[i] == coordinates);
    };
    // The predicate reads the arrays in s, which works because the compaction replaces them only
    // after its last call to keep. If nothing matches, no use is ended.
    endUses(compactRegistrations(s, [&](int32_t i) { return !removed(i); }));
}

JavaPtr<Location> LocationProvider::createInvalidLocationPtr() {
    // valid is not set on either path below, so the result reads as invalid even when it carries a
    // real fix's values.
    JavaPtr<Location> invalid = jnew<Location>();
    const JavaPtr<Location> known = statics().lastKnownLocation;
    if (known == nullptr) {
        invalid->extraInfo =
            new java::lang::String("We haven't received any Location information yet");
        return invalid;
    }
    invalid->addressInfo = known->addressInfo;
    invalid->course = known->course;
    invalid->speed = known->speed;
    invalid->locationMethod = known->locationMethod;
    invalid->qualifiedCoordinates = known->qualifiedCoordinates;
    // The old time stamp is kept, so the receiver can tell how old the values are.
    invalid->timestamp = known->timestamp;
    invalid->extraInfo = new java::lang::String("This Location information is out of date");
    return invalid;
}

void LocationProvider::decreaseLocationMechanismUsageCount() {
    // fetch_sub answers the value before the subtraction, so 1 means that this call ended the last
    // use.
    if (statics().locationMechanismUsageCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        terminateLocationMechanism();
    }
}

void LocationProvider::terminateLocationMechanism() {
    if (stopLocationManagerHook != nullptr) {
        stopLocationManagerHook();
    }
}

JavaPtr<Location> LocationProvider::getLastKnownLocation() {
    return statics().lastKnownLocation;
}

int32_t LocationProvider::getLocationMechanismUsageCount() {
    return statics().locationMechanismUsageCount.load(std::memory_order_acquire);
}

// Hands out the current array, not a copy, and null before the first registration. An array kept
// by the caller also holds references to its providers, so the poll does not drop them meanwhile.
LocationProvider::Providers LocationProvider::getAllLocationProviders() {
    return statics().allLocationProviders;
}

LocationProvider::ProximityListeners LocationProvider::getAllProximityListeners() {
    return statics().allProximityListeners;
}

LocationProvider::ProximityCoordinates LocationProvider::getAllProximityListenerCoordinates() {
    return statics().allProximityListenerCoordinates;
}

LocationProvider::Radii LocationProvider::getAllProximityListenerRadii() {
    return statics().allProximityListenerRadii;
}

JavaPtr<LocationProvider> LocationProvider::addProviderForTesting(
    const JavaPtr<LocationListener>& listener, int32_t interval, int32_t timeout, int32_t maxAge) {
    // Checked before anything is changed, so a refused call leaves the providers and the usage
    // count as they were.
    if (interval < -1 || timeout < -1 || maxAge < -1) {
        throw java::lang::IllegalArgumentException();
    }
    JavaPtr<LocationProvider> provider = jnew<LocationProvider>();
    provider->listener = listener;
    provider->interval = interval;
    provider->timeout = timeout;
    provider->maxAge = maxAge;
    ProviderStatics& s = statics();
    const int32_t count = s.allLocationProviders == nullptr ? 0 : s.allLocationProviders->length;
    Providers grown(new JArray<JavaPtr<LocationProvider>>(count + 1));
    for (int32_t i = 0; i < count; ++i) {
        grown[i] = s.allLocationProviders[i];
    }
    grown[count] = provider;
    s.allLocationProviders = grown;
    s.locationMechanismUsageCount.fetch_add(1, std::memory_order_acq_rel);
    // The caller's reference is what keeps the provider registered; once it is let go, the next
    // poll that reaches the provider drops it.
    return provider;
}

void LocationProvider::addProximityListenerForTesting(const JavaPtr<ProximityListener>& listener,
                                                      const JavaPtr<Coordinates>& coordinates,
                                                      float radius) {
    // fireProximity calls through both pointers without a check, so null must not get into the
    // arrays.
    if (listener == nullptr || coordinates == nullptr) {
        throw java::lang::NullPointerException();
    }
    ProviderStatics& s = statics();
    const int32_t count = lengthOf(s.allProximityListeners);
    ProximityListeners listeners(new JArray<JavaPtr<ProximityListener>>(count + 1));
    ProximityCoordinates points(new JArray<JavaPtr<Coordinates>>(count + 1));
    Radii radii(new JArray<float>(count + 1));
    for (int32_t i = 0; i < count; ++i) {
        listeners[i] = s.allProximityListeners[i];
        points[i] = s.allProximityListenerCoordinates[i];
        radii[i] = s.allProximityListenerRadii[i];
    }
    listeners[count] = listener;
    points[count] = coordinates;
    radii[count] = radius;
    s.allProximityListeners = listeners;
    s.allProximityListenerCoordinates = points;
    s.allProximityListenerRadii = radii;
    s.locationMechanismUsageCount.fetch_add(1, std::memory_order_acq_rel);
}

void LocationProvider::resetForTesting() {
    ProviderStatics& s = statics();
    // The returned fix is not stored, so a pending one is released here and cannot turn up in the
    // next poll.
    takeUnreported(s);
    s.lastKnownLocation = nullptr;
    s.allLocationProviders = nullptr;
    s.allProximityListeners = nullptr;
    s.allProximityListenerCoordinates = nullptr;
    s.allProximityListenerRadii = nullptr;
    // Stored directly instead of being counted down, so the stop hook is not called.
    s.locationMechanismUsageCount.store(0, std::memory_order_release);
}

}  // namespace javax::microedition::location

namespace {

void logDroppedFix(double latitude, double longitude, const char* why) {
    // Seventeen significant digits are enough to identify any double exactly, which shows values
    // that lie just outside a range.
    platform::Log::write("location fix (%.17g, %.17g) dropped: %s", latitude, longitude, why);
}

}  // namespace

extern "C" void locationFeedback(double latitude, double longitude, double horizontalAccuracy,
                                 double altitude, double verticalAccuracy, double,
                                 const char* text) {
    using namespace javax::microedition::location;
    // Called from the platform's callback: nothing may be thrown into it.
    try {
        JavaPtr<Location> fix = jnew<Location>();
        fix->locationMethod = 1;
        fix->valid = true;
        // Stamped on arrival from the same clock that serveProviders reads, so the age test in
        // serve compares like with like.
        fix->timestamp = java::lang::System::currentTimeMillis();
        // Altitude goes before the two accuracies here, unlike in the callback's own parameters. A
        // latitude such as 91 makes the constructor throw, so handOver is not reached and an
        // earlier pending fix stays in the slot.
        fix->qualifiedCoordinates = jnew<QualifiedCoordinates>(
            latitude, longitude, static_cast<float>(altitude),
            static_cast<float>(horizontalAccuracy), static_cast<float>(verticalAccuracy));
        if (text != nullptr) {
            fix->extraInfo = new java::lang::String(text);
        }
        // Must come last: from here on the polling thread may read the fix, so no field may be
        // written afterwards.
        handOver(fix);
    } catch (java::lang::IllegalArgumentException&) {
        logDroppedFix(latitude, longitude, "latitude or longitude out of range");
    } catch (java::lang::Throwable& t) {
        JavaPtr<java::lang::String> name = t.toString();
        logDroppedFix(latitude, longitude, name != nullptr ? name->val() : "?");
    } catch (std::exception& e) {
        logDroppedFix(latitude, longitude, e.what());
    } catch (...) {
        logDroppedFix(latitude, longitude, "unknown failure");
    }
}
