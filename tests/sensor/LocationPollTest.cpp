// The location poll on a set clock: publishing the newest fix, the interval,
// timeout and age rules of a provider's listener, providers that are no longer
// used, one-shot proximity registrations and their removal, the usage count
// that stops the location manager, and fixes that must not disturb it.
#include <gtest/gtest.h>

#include <limits>

#include "LocationTestSupport.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/IllegalStateException.h"

namespace {

using namespace locationtest;

JavaPtr<RecordingLocationListener> newLocationListener() {
    return jnew<RecordingLocationListener>();
}

JavaPtr<RecordingProximityListener> newProximityListener() {
    return jnew<RecordingProximityListener>();
}

// Tells -1, no array because nothing was ever registered, from 0, an empty array left after the
// last removal.
int32_t proximityCount() {
    auto all = LocationProvider::getAllProximityListeners();
    return all == nullptr ? -1 : all->length;
}

// The clock begins at 1'000'000 ms and moves only through advance, so the tests can meet a limit
// to the millisecond. A fix becomes visible in two steps: fixAt hands it in, and the next poll
// publishes it and serves the listeners.
class LocationPoll : public LocationFixture {};

TEST_F(LocationPoll, WithNothingRegisteredItOnlyPublishesTheNewestFix) {
    poll();
    EXPECT_EQ(LocationProvider::getLastKnownLocation(), nullptr);
    fixAt(1, 1);
    fixAt(2, 2);
    EXPECT_EQ(LocationProvider::getLastKnownLocation(), nullptr);  // not before a poll
    poll();
    JavaPtr<jml::Location> known = LocationProvider::getLastKnownLocation();
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(latitudeOf(known), 2.0);
    // No new fix has come in, so the same object must stay published rather than a fresh copy of
    // it.
    poll();
    EXPECT_EQ(LocationProvider::getLastKnownLocation(), known);
    EXPECT_EQ(LocationProvider::getAllLocationProviders(), nullptr);
    EXPECT_EQ(LocationProvider::getAllProximityListeners(), nullptr);
    EXPECT_EQ(LocationProvider::getLocationMechanismUsageCount(), 0);
    EXPECT_EQ(stopsOfTheManager.load(), 0);
}

TEST_F(LocationPoll, AnIntervalOfZeroIsNeverCalled) {
    auto listener = newLocationListener();
    auto provider = LocationProvider::addProviderForTesting(listener, 0, -1, -1);
    for (int i = 0; i < 5; ++i) {
        // There is a new fix at each poll and ten seconds pass between them, so neither a missing
        // fix nor too short a wait can explain the silence.
        fixAt(i, i);
        poll();
        advance(10'000);
    }
    EXPECT_TRUE(listener->updates.empty());
}

TEST_F(LocationPoll, DefaultIntervalTakesTheLastFixWhenAtMostTwentySecondsOld) {
    // The limit itself still counts as fresh: 20'000 ms gives a valid location and 20'001 an
    // invalid one. The maximum age of 300 s given below does not stretch this, as the interval of
    // -1 brings its own limit.
    for (int64_t age : {0, 20'000, 20'001}) {
        // Drops the provider and state of the round before, so each age is tried with a single new
        // listener.
        LocationProvider::resetForTesting();
        fixAt(3, 4);
        poll();
        advance(age);
        auto listener = newLocationListener();
        auto provider = LocationProvider::addProviderForTesting(listener, -1, 30, 300);
        poll();
        ASSERT_EQ(listener->updates.size(), 1u) << age;
        // A fix that is too old is still handed over with its coordinates, but marked invalid.
        EXPECT_EQ(listener->updates[0].location->isValid(), age <= 20'000) << age;
        EXPECT_EQ(listener->updates[0].location->getQualifiedCoordinates(),
                  LocationProvider::getLastKnownLocation()->getQualifiedCoordinates());
    }
}

TEST_F(LocationPoll, WithoutAFreshFixInvalidLocationsComeFiveSecondsApart) {
    auto listener = newLocationListener();
    auto provider = LocationProvider::addProviderForTesting(listener, -1, -1, -1);
    // Reports are due at 0 and 5'000 ms after the start. The polls at 4'999 and 9'999 fall one
    // millisecond short and must stay silent.
    poll();
    advance(4'999);
    poll();
    advance(1);
    poll();
    advance(4'999);
    poll();
    ASSERT_EQ(listener->updates.size(), 2u);
    EXPECT_EQ(listener->updates[0].at, 1'000'000);
    EXPECT_EQ(listener->updates[1].at, 1'005'000);
    for (const Update& u : listener->updates) {
        EXPECT_FALSE(u.location->isValid());
        EXPECT_EQ(ltext(u.location->getExtraInfo(lstr("text/plain"))),
                  "We haven't received any Location information yet");
    }
    // A fix arrives: the next poll hands it over at once.
    fixAt(5, 6);
    // This poll is at 1'010'000, five seconds after the second report.
    advance(1);
    poll();
    ASSERT_EQ(listener->updates.size(), 3u);
    EXPECT_TRUE(listener->updates[2].location->isValid());
}

TEST_F(LocationPoll, AReportedProviderGetsNewFixesAtItsIntervalAndStaleOnesAfterTheTimeout) {
    auto listener = newLocationListener();
    // The arguments after the listener are interval, timeout and maximum age in seconds. The one
    // fix is reported at 0; at 2'000 ms the interval has passed without a newer one, and at 2'000
    // + 3'000 = 5'000 ms the stale report follows. The fix is then 5 s old, within its maximum age
    // of 10 s, so it is the lack of a new fix that makes it stale.
    auto provider = LocationProvider::addProviderForTesting(listener, 2, 3, 10);
    fixAt(1, 1);
    poll();  // t = 0: the fix
    advance(1'999);
    poll();  // too early
    advance(1);
    poll();  // the interval passed, the same fix: waits for the timeout
    advance(2'999);
    poll();
    advance(1);
    poll();  // interval + timeout: stale
    ASSERT_EQ(listener->updates.size(), 2u);
    EXPECT_TRUE(listener->updates[0].location->isValid());
    EXPECT_EQ(listener->updates[0].at, 1'000'000);
    EXPECT_FALSE(listener->updates[1].location->isValid());
    EXPECT_EQ(listener->updates[1].at, 1'005'000);
    EXPECT_EQ(ltext(listener->updates[1].location->getExtraInfo(lstr("text/plain"))),
              "This Location information is out of date");

    // The stale report at 1'005'000 starts a new interval of 2 s, so this fix has to wait until
    // 1'007'000.
    fixAt(2, 2);
    advance(1'999);
    poll();  // a new fix, but within the interval of the stale report
    advance(1);
    poll();
    ASSERT_EQ(listener->updates.size(), 3u);
    EXPECT_EQ(latitudeOf(listener->updates[2].location), 2.0);
    EXPECT_EQ(listener->updates[2].at, 1'007'000);
}

TEST_F(LocationPoll, LongIntervalsDoNotWrapIntoEveryPass) {
    auto listener = newLocationListener();
    // 2147484 s is more than 2^31 ms.
    auto provider =
        LocationProvider::addProviderForTesting(listener, 2'147'484, 2'147'483'647, 2'147'483'647);
    fixAt(1, 1);
    poll();
    for (int i = 0; i < 5; ++i) {
        fixAt(i, i);
        advance(100'000);
        poll();
    }
    // The five later polls cover 500 s and each has a new fix, so an interval that had wrapped
    // would have given more reports.
    EXPECT_EQ(listener->updates.size(), 1u);
    // -1 stands for the default and is the lowest value taken; -2 is refused.
    EXPECT_THROW(LocationProvider::addProviderForTesting(listener, -2, -1, -1),
                 java::lang::IllegalArgumentException);
}

TEST_F(LocationPoll, AProviderNoLongerHeldLeavesAndTheLastUseStopsTheManager) {
    auto listenerA = newLocationListener();
    auto listenerB = newLocationListener();
    auto a = LocationProvider::addProviderForTesting(listenerA, -1, -1, -1);
    auto b = LocationProvider::addProviderForTesting(listenerB, -1, -1, -1);
    EXPECT_EQ(LocationProvider::getLocationMechanismUsageCount(), 2);
    poll();
    // The array's count, the visit's and the test's.
    ASSERT_EQ(listenerA->updates.size(), 1u);
    // Use is judged by the reference count. With 3 the test still holds the provider; once it lets
    // go, the array and the visit are the only holders left, and the provider can be taken out.
    EXPECT_EQ(listenerA->updates[0].providerRefs, 3);

    a = nullptr;
    poll();
    ASSERT_EQ(LocationProvider::getAllLocationProviders()->length, 1);
    EXPECT_EQ(LocationProvider::getAllLocationProviders()[0], b);
    EXPECT_EQ(LocationProvider::getLocationMechanismUsageCount(), 1);
    EXPECT_EQ(stopsOfTheManager.load(), 0);

    b = nullptr;
    poll();
    // A further poll with no provider left must not stop the manager a second time.
    poll();
    EXPECT_EQ(LocationProvider::getAllLocationProviders()->length, 0);
    EXPECT_EQ(LocationProvider::getLocationMechanismUsageCount(), 0);
    EXPECT_EQ(stopsOfTheManager.load(), 1);
}

TEST_F(LocationPoll, AThrowingListenerDoesNotKeepOthersWaitingNorRepeatAtEveryPass) {
    auto throwing = newLocationListener();
    throwing->onUpdate = [](const JavaPtr<jml::Location>&) {
        throw java::lang::IllegalStateException();
    };
    auto calm = newLocationListener();
    auto first = LocationProvider::addProviderForTesting(throwing, -1, -1, -1);
    auto second = LocationProvider::addProviderForTesting(calm, -1, -1, -1);
    fixAt(1, 1);
    // The exception comes out of the poll only after the second provider has been served, although
    // the throwing one was added first.
    EXPECT_THROW(poll(), java::lang::IllegalStateException);
    EXPECT_EQ(calm->updates.size(), 1u);
    // No time has passed since the last poll, and the failed call counts as a report, so this poll
    // neither calls the listener again nor throws.
    poll();
    EXPECT_EQ(throwing->updates.size(), 1u);
}

TEST_F(LocationPoll, FixesOutOfRangeAreLoggedAndDropped) {
    fixAt(1, 1);
    poll();
    JavaPtr<jml::Location> before = LocationProvider::getLastKnownLocation();
    // Longitude runs from -180 up to but not including 180, so exactly 180 is already outside.
    // Latitude ends at 90, which 90.5 exceeds. Each dropped fix gives one log line, and the
    // published location stays the same object.
    fixAt(0, 180.0);
    fixAt(90.5, 0);
    poll();
    EXPECT_EQ(LocationProvider::getLastKnownLocation(), before);
    std::vector<std::string> lines = logged();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("dropped"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("180"), std::string::npos) << lines[0];
}

class LocationProximity : public LocationFixture {};

TEST_F(LocationProximity, OnlyTheRegistrationReachedFiresOnceAndIsRemoved) {
    auto near = newProximityListener();
    auto far = newProximityListener();
    JavaPtr<jml::Coordinates> home = point(0, 0);
    JavaPtr<jml::Coordinates> away = point(1, 1);
    LocationProvider::addProximityListenerForTesting(near, home, 500.0f);
    LocationProvider::addProximityListenerForTesting(far, away, 500.0f);
    // About 334 m is within the 500 m around home, while the point at (1, 1) is more than 150 km
    // off.
    fixAt(0, 0.003);  // about 334 m from home
    poll();
    ASSERT_EQ(near->events.size(), 1u);
    EXPECT_EQ(near->events[0].coordinates, home);
    EXPECT_EQ(near->events[0].location, LocationProvider::getLastKnownLocation());
    EXPECT_TRUE(far->events.empty());
    ASSERT_EQ(proximityCount(), 1);
    // Listeners, coordinates and radii lie in three parallel arrays. Removing an entry must close
    // the gap in all of them, so that index 0 now belongs to far in each.
    EXPECT_EQ(LocationProvider::getAllProximityListeners()[0], far);
    EXPECT_EQ(LocationProvider::getAllProximityListenerCoordinates()[0], away);
    EXPECT_EQ(LocationProvider::getAllProximityListenerRadii()[0], 500.0f);
    EXPECT_EQ(LocationProvider::getLocationMechanismUsageCount(), 1);

    // Still within 500 m of home, so a registration left behind would fire again here.
    fixAt(0, 0.002);
    poll();
    EXPECT_EQ(near->events.size(), 1u);
    EXPECT_EQ(stopsOfTheManager.load(), 0);

    fixAt(1, 1);
    poll();
    EXPECT_EQ(far->events.size(), 1u);
    EXPECT_EQ(proximityCount(), 0);
    // Firing gives up the last use, and with the count at zero the manager is stopped.
    EXPECT_EQ(stopsOfTheManager.load(), 1);
}

TEST_F(LocationProximity, AnEventRemovesOnlyTheEntryThatFired) {
    auto listener = newProximityListener();
    JavaPtr<jml::Coordinates> home = point(0, 0);
    LocationProvider::addProximityListenerForTesting(listener, home, 500.0f);
    // Same listener and same point as the first entry, with just the radius different. At about
    // 300 m the 500 m entry fires; removing by listener or point would take this one along.
    LocationProvider::addProximityListenerForTesting(listener, home, 10.0f);
    fixAt(0, 0.0027);  // about 300 m
    poll();
    EXPECT_EQ(listener->events.size(), 1u);
    ASSERT_EQ(proximityCount(), 1);
    EXPECT_EQ(LocationProvider::getAllProximityListenerRadii()[0], 10.0f);
    // At distance zero the 10 m entry fires as well, which shows that it was still live and not
    // merely listed.
    fixAt(0, 0);
    poll();
    EXPECT_EQ(listener->events.size(), 2u);
    EXPECT_EQ(proximityCount(), 0);
}

TEST_F(LocationProximity, AThrowingListenerFiresOnceAndTheOthersStillFire) {
    auto throwing = newProximityListener();
    throwing->throws = true;
    auto calm = newProximityListener();
    LocationProvider::addProximityListenerForTesting(throwing, point(0, 0), 100.0f);
    LocationProvider::addProximityListenerForTesting(calm, point(0, 0), 100.0f);
    fixAt(0, 0);
    // The throwing entry comes first, yet the other is still served before the exception leaves
    // the poll.
    EXPECT_THROW(poll(), java::lang::IllegalStateException);
    EXPECT_EQ(calm->events.size(), 1u);
    fixAt(0, 0);
    // Must not throw: the entry was removed although its listener failed.
    poll();
    EXPECT_EQ(throwing->events.size(), 1u);
    EXPECT_EQ(proximityCount(), 0);
}

TEST_F(LocationProximity, RemovingByListenerAndByCoordinates) {
    auto a = newProximityListener();
    auto b = newProximityListener();
    JavaPtr<jml::Coordinates> p1 = point(10, 10);
    JavaPtr<jml::Coordinates> p2 = point(20, 20);
    // Removing before the first registration does nothing and does not create the arrays either.
    LocationProvider::removeProximityListener(a, nullptr);  // nothing registered yet
    EXPECT_EQ(LocationProvider::getAllProximityListeners(), nullptr);
    LocationProvider::addProximityListenerForTesting(a, p1, 5.0f);
    LocationProvider::addProximityListenerForTesting(b, p1, 5.0f);
    LocationProvider::addProximityListenerForTesting(a, p2, 5.0f);
    // Repeats the first pair of listener and point with another radius; removal by listener and
    // point must take both.
    LocationProvider::addProximityListenerForTesting(a, p1, 7.0f);

    // Coordinates are matched by identity, so a new point with the same numbers removes nothing.
    LocationProvider::removeProximityListener(a, point(10, 10));  // equal, not the same
    EXPECT_EQ(proximityCount(), 4);
    LocationProvider::removeProximityListener(a, p1);
    ASSERT_EQ(proximityCount(), 2);
    // Entries one and four are gone. The remaining two keep their order, b at p1 and then a at p2,
    // and the usage count falls with them from 4 to 2.
    EXPECT_EQ(LocationProvider::getAllProximityListeners()[0], b);
    EXPECT_EQ(LocationProvider::getAllProximityListenerCoordinates()[1], p2);
    EXPECT_EQ(LocationProvider::getLocationMechanismUsageCount(), 2);

    // Null coordinates stand for any point, so this takes whatever the listener still has.
    LocationProvider::removeProximityListener(a, nullptr);
    ASSERT_EQ(proximityCount(), 1);
    LocationProvider::removeProximityListener(b, nullptr);
    EXPECT_EQ(proximityCount(), 0);
    EXPECT_EQ(LocationProvider::getAllProximityListenerCoordinates()->length, 0);
    EXPECT_EQ(LocationProvider::getAllProximityListenerRadii()->length, 0);
    EXPECT_EQ(LocationProvider::getLocationMechanismUsageCount(), 0);
    EXPECT_EQ(stopsOfTheManager.load(), 1);
}

TEST_F(LocationProximity, ANaNFixFiresNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto listener = newProximityListener();
    // A radius of 1e9 m is larger than any distance on Earth, so an ordinary fix anywhere would
    // fire. A distance that is NaN must not count as within it.
    LocationProvider::addProximityListenerForTesting(listener, point(0, 0), 1e9f);
    fixAt(nan, 0);
    poll();
    fixAt(0, nan);
    poll();
    EXPECT_TRUE(listener->events.empty());
    EXPECT_EQ(proximityCount(), 1);
    // The NaN fixes are published and not dropped as out of range, so the proximity check really
    // met them. Either coordinate may be the NaN one.
    EXPECT_TRUE(
        std::isnan(latitudeOf(LocationProvider::getLastKnownLocation())) ||
        std::isnan(
            LocationProvider::getLastKnownLocation()->getQualifiedCoordinates()->getLongitude()));
}

}  // namespace
