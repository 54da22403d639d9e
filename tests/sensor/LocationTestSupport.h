// Shared by the location tests: a fixture that runs the runtime clock from a
// settable time, starts and ends every test with no fix, provider or
// registration, counts the stops of the location manager and keeps what was
// logged; listeners that record what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/IllegalStateException.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"
#include "java/lang/System.h"
#include "javax/microedition/location/Coordinates.h"
#include "javax/microedition/location/Location.h"
#include "javax/microedition/location/LocationListener.h"
#include "javax/microedition/location/LocationProvider.h"
#include "javax/microedition/location/ProximityListener.h"
#include "javax/microedition/location/QualifiedCoordinates.h"
#include "platform/Log.h"

namespace locationtest {

namespace jml = javax::microedition::location;
using jml::LocationProvider;

// Starts on a whole second, so the runtime clock reads it unchanged.
inline std::atomic<int64_t> locationNowMs{1'000'000};
inline int64_t locationNow() {
    return locationNowMs.load();
}
inline std::atomic<int> stopsOfTheManager{0};
inline void countStop() {
    stopsOfTheManager.fetch_add(1);
}

inline JavaPtr<java::lang::String> lstr(const char* text) {
    return JavaPtr<java::lang::String>(new java::lang::String(text));
}

// The 8-bit copy of a runtime string; "<null>" for none.
inline std::string ltext(const JavaPtr<java::lang::String>& s) {
    const char* bytes = s == nullptr ? nullptr : s->val();
    return bytes == nullptr ? "<null>" : bytes;
}

inline JavaPtr<jml::Coordinates> point(double latitude, double longitude) {
    return jnew<jml::Coordinates>(latitude, longitude, 0.0f);
}

// A platform fix with no text.
inline void fixAt(double latitude, double longitude, const char* text = nullptr) {
    locationFeedback(latitude, longitude, 5.0, 100.0, 8.0, 0.0, text);
}

inline double latitudeOf(const JavaPtr<jml::Location>& location) {
    return location->getQualifiedCoordinates()->getLatitude();
}

// One locationUpdated call, with the clock and the provider's count then.
struct Update {
    JavaPtr<jml::Location> location;
    int64_t at;
    int32_t providerRefs;
};

class RecordingLocationListener : public java::lang::Object, public virtual jml::LocationListener {
  public:
    VX_CLASS_ID("vaultrix.test.RecordingLocationListener")
    void* castAsTypeID(int32_t id) override {
        return id == LocationListener::getClassTypeID() ? static_cast<LocationListener*>(this)
                                                        : Object::castAsTypeID(id);
    }
    void locationUpdated(const JavaPtr<LocationProvider>& provider,
                         const JavaPtr<jml::Location>& location) override {
        updates.push_back({location, locationNow(), provider->getRefCount()});
        if (onUpdate) {
            onUpdate(location);
        }
    }
    std::vector<Update> updates;
    std::function<void(const JavaPtr<jml::Location>&)> onUpdate;
};

class RecordingProximityListener : public java::lang::Object,
                                   public virtual jml::ProximityListener {
  public:
    VX_CLASS_ID("vaultrix.test.RecordingProximityListener")
    void* castAsTypeID(int32_t id) override {
        return id == ProximityListener::getClassTypeID() ? static_cast<ProximityListener*>(this)
                                                         : Object::castAsTypeID(id);
    }
    void proximityEvent(const JavaPtr<jml::Coordinates>& coordinates,
                        const JavaPtr<jml::Location>& location) override {
        events.push_back({coordinates, location});
        if (throws) {
            throw java::lang::IllegalStateException();
        }
    }
    bool throws = false;
    struct Event {
        JavaPtr<jml::Coordinates> coordinates;
        JavaPtr<jml::Location> location;
    };
    std::vector<Event> events;
};

class LocationFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        locationNowMs = 1'000'000;
        java::lang::System::setClockHook(&locationNow);
        java::lang::System::currentTimeMillis();  // fixes the clock's base on a whole second
        LocationProvider::resetForTesting();
        stopsOfTheManager = 0;
        LocationProvider::stopLocationManagerHook = &countStop;
        platform::Log::setSink([this](const std::string& line) {
            std::lock_guard<std::mutex> guard(logLock_);
            logged_.push_back(line);
        });
    }
    void TearDown() override {
        platform::Log::setSink(nullptr);
        LocationProvider::resetForTesting();
        LocationProvider::stopLocationManagerHook = nullptr;
        java::lang::System::setClockHook(nullptr);
    }

    static void poll() { LocationProvider::checkListeners(); }
    static void advance(int64_t ms) { locationNowMs += ms; }
    std::vector<std::string> logged() {
        std::lock_guard<std::mutex> guard(logLock_);
        return logged_;
    }

  private:
    std::mutex logLock_;
    std::vector<std::string> logged_;
};

}  // namespace locationtest
