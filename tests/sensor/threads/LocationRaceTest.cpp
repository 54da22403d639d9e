// The hand-over of fixes under load: one thread feeds fixes as fast as it
// can while another polls with a location listener and a proximity
// registration. Every fix seen is whole (its latitude and longitude were
// made together), fixes replaced before any poll took them are freed, and
// the registration fires once, at the one fix inside its radius.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../LocationTestSupport.h"

namespace {

using namespace locationtest;

constexpr int FIXES = 20000;

class LocationRace : public LocationFixture {};

TEST_F(LocationRace, FixesFedWhilePollingArriveWhole) {
    auto listener = jnew<RecordingLocationListener>();
    int torn = 0;
    listener->onUpdate = [&torn](const JavaPtr<jml::Location>& location) {
        if (!location->isValid()) {
            return;
        }
        JavaPtr<jml::QualifiedCoordinates> at = location->getQualifiedCoordinates();
        torn += at->getLatitude() == -at->getLongitude() / 2 ? 0 : 1;
    };
    auto provider = LocationProvider::addProviderForTesting(listener, 1, 1, 1);
    auto proximity = jnew<RecordingProximityListener>();
    LocationProvider::addProximityListenerForTesting(proximity, point(0, 0), 1000.0f);

    std::atomic<bool> fed{false};
    std::atomic<int> polls{0};
    std::thread service([&] {
        while (!fed.load()) {
            LocationProvider::checkListeners();
            polls.fetch_add(1);
        }
        LocationProvider::checkListeners();
    });
    for (int i = 0; i < FIXES; ++i) {
        const double latitude = 10 + (i % 70);
        locationFeedback(latitude, -2 * latitude, 5, 0, 5, 0, "fed");
        advance(1);
        // On a busy machine the feeder could end before the poller ran at
        // all: at a few points it lets at least one whole poll happen among
        // the fixes, so polls and fixes surely meet.
        if (i % (FIXES / 4) == FIXES / 8) {
            const int before = polls.load();
            while (polls.load() < before + 2) {
                std::this_thread::yield();
            }
        }
    }
    locationFeedback(0.001, -0.002, 5, 0, 5, 0, "inside");
    fed.store(true);
    service.join();

    EXPECT_GT(listener->updates.size(), 1u);
    EXPECT_EQ(torn, 0);
    ASSERT_EQ(proximity->events.size(), 1u);
    EXPECT_EQ(latitudeOf(proximity->events[0].location), 0.001);
    EXPECT_EQ(LocationProvider::getAllProximityListeners()->length, 0);
    EXPECT_EQ(latitudeOf(LocationProvider::getLastKnownLocation()), 0.001);
}

}  // namespace
