// The location value classes: distances along the ellipsoid, the coordinate
// range checks, class ids, locations made by the platform's fixes and the
// invalid stand-ins for them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LocationTestSupport.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/Math.h"

namespace {

using namespace locationtest;

// Pins the numbers and refusals of the location value classes. The distance and coordinate tests
// build their objects directly and need neither clock nor provider; libmDistance, built on these
// two half-axes in metres, gives them an independent reference. The LocationMaking tests go
// through the provider instead: a fix goes in by locationFeedback or fixAt, poll() runs the
// listener check, and getLastKnownLocation() hands back the result. The last fix is static
// provider state that the fixture resets around each test, so the state before any fix has to be
// checked ahead of a test's first fix.
constexpr double WGS84_A = 6378137.0;
constexpr double WGS84_B = 6356752.314245;

// The same geometry with the C library's trigonometry and acos.
double libmDistance(double lat1, double lon1, double lat2, double lon2) {
    // Uses the latitude as the angle parameter of the ellipse: z is scaled by the short half-axis,
    // x and y by the long one. The fourth element is the length of the vector, the long half-axis
    // on the equator and the short one at a pole.
    auto cartesian = [](double lat, double lon, double out[4]) {
        const double phi = lat * M_PI / 180;
        const double lambda = lon * M_PI / 180;
        out[0] = WGS84_A * std::cos(phi) * std::cos(lambda);
        out[1] = WGS84_A * std::cos(phi) * std::sin(lambda);
        out[2] = WGS84_B * std::sin(phi);
        out[3] = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    };
    double p[4];
    double q[4];
    cartesian(lat1, lon1, p);
    cartesian(lat2, lon2, q);
    // The dot product over both lengths is the cosine of the angle at the centre. For (0, 0) and
    // (0, 1) both lengths are 6378137 and the angle is pi / 180, which gives about 111319.49 m.
    const double c = (p[0] * q[0] + p[1] * q[1] + p[2] * q[2]) / (p[3] * q[3]);
    // Rounding can push the cosine past 1, where acos returns NaN, hence the clamp. The arc uses
    // the mean of the two lengths as its radius.
    return std::acos(std::clamp(c, -1.0, 1.0)) * (p[3] + q[3]) / 2;
}

TEST(LocationDistance, IdenticalPointsAreZeroApart) {
    // Rounding puts the cosine of most of these a hair beyond 1.
    const double points[][2] = {{12, -180}, {-85, -165}, {45.5, 7.25}, {0, 0},
                                {90, 0},    {-90, 45},   {33.3, 120.7}};
    // Two separate objects are made for each point, so a shortcut for the same object cannot hide
    // a rounding error. A NaN from the arc cosine would fail here, since NaN compares equal to
    // nothing.
    for (const auto& p : points) {
        EXPECT_EQ(point(p[0], p[1])->distance(point(p[0], p[1])), 0.0f) << p[0] << ", " << p[1];
    }
}

TEST(LocationDistance, OppositePointsAreHalfAGreatCircleApart) {
    // The angle is pi and both radii are the long half-axis, so this is about 20037508 m. The
    // opposite meridian has to be written as -180, because the constructor refuses 180.
    const float expected = static_cast<float>(java::lang::Math::PI * (WGS84_A + WGS84_A) * 0.5);
    EXPECT_EQ(point(0, 0)->distance(point(0, -180)), expected);
    EXPECT_EQ(point(0, -180)->distance(point(0, 0)), expected);
}

TEST(LocationDistance, OneDegreeOfLongitudeOnTheEquator) {
    // The exact product 6378137 * pi / 180 is about 111319.4908, and the float nearest to it is
    // 111319.4921875. The expected value lies one float step lower, so it pins the rounding of
    // distance() itself; a change in the order of its arithmetic can show up here.
    EXPECT_EQ(point(0, 0)->distance(point(0, 1)), 111319.484375f);
    EXPECT_EQ(point(0, 1)->distance(point(0, 0)), 111319.484375f);
}

TEST(LocationDistance, AgreesWithTheCLibraryWithinOneHundredMetres) {
    const double pairs[][4] = {
        {51.5, -0.12, 40.7, -74.0},     // an ocean apart
        {-33.9, 151.2, 35.7, 139.7},    // across the equator
        {89.0, 0.0, -89.0, 179.0},      // nearly opposite
        {10.0, 10.0, 10.01, 10.0},      // about a kilometre
        {0.0, 0.0, 0.001, 0.001},       // about 150 m
        {-45.0, -179.9, -45.0, 179.9},  // across the date line
        {60.0, 25.0, 60.0, 25.5},       // along a parallel
    };
    // The tolerance is absolute, so it is tight for the ocean crossing but loose for the short
    // pairs: at about 157 m apart, anything from roughly 57 to 257 m passes.
    for (const auto& p : pairs) {
        const double expected = libmDistance(p[0], p[1], p[2], p[3]);
        EXPECT_NEAR(point(p[0], p[1])->distance(point(p[2], p[3])), expected, 100.0)
            << p[0] << ", " << p[1] << " to " << p[2] << ", " << p[3];
    }
}

TEST(LocationDistance, NaNGivesNaNAndAltitudeIsIgnored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN gets through the constructor's range checks, so distance() has to carry it to the result
    // instead of turning it into a plausible number.
    EXPECT_TRUE(std::isnan(point(nan, 0)->distance(point(1, 1))));
    EXPECT_TRUE(std::isnan(point(1, 1)->distance(point(0, nan))));
    JavaPtr<jml::Coordinates> high = jnew<jml::Coordinates>(0.0, 0.0, 9000.0f);
    EXPECT_EQ(high->distance(point(0, 1)), 111319.484375f);
    EXPECT_EQ(point(3, 4)->azimuthTo(point(50, 60)), 0.0f);
}

TEST(LocationCoordinates, RangeChecksOfTheSetters) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Latitude is a closed range, -90 to 90, while longitude is half open: -180 is accepted and
    // 180 refused, so the date line has a single spelling. NaN passes both checks, the infinities
    // do not.
    const struct {
        bool latitude;  // else longitude
        double value;
        bool accepted;
    } cases[] = {
        {true, 90.0, true},     {true, -90.0, true},     {true, 90.000001, false},
        {true, -91.0, false},   {true, nan, true},       {false, -180.0, true},
        {false, 179.999, true}, {false, 180.0, false},   {false, -180.000001, false},
        {false, nan, true},     {true, INFINITY, false}, {false, -INFINITY, false},
    };
    for (const auto& c : cases) {
        JavaPtr<jml::Coordinates> p = point(10, 20);
        bool threw = false;
        try {
            c.latitude ? p->setLatitude(c.value) : p->setLongitude(c.value);
        } catch (java::lang::IllegalArgumentException&) {
            threw = true;
        }
        EXPECT_EQ(threw, !c.accepted) << (c.latitude ? "latitude " : "longitude ") << c.value;
        // A refused value must leave both fields at the 10 and 20 they were built with, not only
        // the one being set.
        if (threw) {
            EXPECT_EQ(p->getLatitude(), 10.0);
            EXPECT_EQ(p->getLongitude(), 20.0);
        }
    }
}

TEST(LocationCoordinates, ARefusedConstructorKeepsTheEarlierValues) {
    JavaPtr<jml::QualifiedCoordinates> q =
        jnew<jml::QualifiedCoordinates>(10.0, 20.0, 5.0f, 3.0f, 4.0f);
    // Runs the constructor again on a live object, once with a bad longitude and once with a bad
    // latitude. The altitude and accuracies of 1 differ from the stored 5, 3 and 4, so anything
    // written before the range check would show below.
    EXPECT_THROW(q->VELMinvokeconstructor(10.0, 180.0, 1.0f, 1.0f, 1.0f),
                 java::lang::IllegalArgumentException);
    EXPECT_THROW(q->VELMinvokeconstructor(-90.5, 0.0, 1.0f, 1.0f, 1.0f),
                 java::lang::IllegalArgumentException);
    EXPECT_EQ(q->getLatitude(), 10.0);
    EXPECT_EQ(q->getLongitude(), 20.0);
    EXPECT_EQ(q->getAltitude(), 5.0f);
    EXPECT_EQ(q->getHorizontalAccuracy(), 3.0f);
    EXPECT_EQ(q->getVerticalAccuracy(), 4.0f);
    EXPECT_THROW(jnew<jml::Coordinates>(0.0, 180.0, 0.0f), java::lang::IllegalArgumentException);
}

TEST(LocationCoordinates, QualifiedCoordinatesAnswerForTheirClassChain) {
    JavaPtr<jml::QualifiedCoordinates> q =
        jnew<jml::QualifiedCoordinates>(1.0, 2.0, 3.0f, 4.0f, 5.0f);
    java::lang::Smart* smart = q.getSmart();
    EXPECT_NE(recastObj(smart, jml::QualifiedCoordinates::getClassTypeID()), nullptr);
    EXPECT_NE(recastObj(smart, jml::Coordinates::getClassTypeID()), nullptr);
    EXPECT_NE(recastObj(smart, java::lang::Object::getClassTypeID()), nullptr);
    EXPECT_EQ(recastObj(smart, jml::Location::getClassTypeID()), nullptr);
    // Converting between pointer types goes by the object's real class: the way back down from
    // Coordinates succeeds, and an unrelated class gives null instead of an exception.
    JavaPtr<jml::Coordinates> asPoint(q);
    EXPECT_EQ(JavaPtr<jml::QualifiedCoordinates>(asPoint), q);
    EXPECT_EQ(JavaPtr<jml::Location>(asPoint), nullptr);
}

class LocationMaking : public LocationFixture {};

TEST_F(LocationMaking, AFixBecomesAValidLocation) {
    JavaPtr<jml::Location> fresh = jnew<jml::Location>();
    EXPECT_FALSE(fresh->isValid());
    EXPECT_EQ(fresh->getTimestamp(), -1);
    EXPECT_EQ(fresh->getQualifiedCoordinates(), nullptr);

    // The platform call takes the horizontal accuracy before the altitude, whereas the
    // QualifiedCoordinates constructor takes the altitude first. The distinct values 12.5, 230 and
    // 20 make a swap visible.
    locationFeedback(45.25, -73.5, 12.5, 230.0, 20.0, 99.0, "GPS fix");
    poll();
    JavaPtr<jml::Location> fix = LocationProvider::getLastKnownLocation();
    ASSERT_NE(fix, nullptr);
    EXPECT_TRUE(fix->isValid());
    EXPECT_EQ(fix->getLocationMethod(), 1);
    EXPECT_EQ(fix->getTimestamp(), 1'000'000);
    EXPECT_EQ(fix->getAddressInfo(), nullptr);
    JavaPtr<jml::QualifiedCoordinates> at = fix->getQualifiedCoordinates();
    EXPECT_EQ(at->getLatitude(), 45.25);
    EXPECT_EQ(at->getLongitude(), -73.5);
    EXPECT_EQ(at->getAltitude(), 230.0f);
    EXPECT_EQ(at->getHorizontalAccuracy(), 12.5f);
    EXPECT_EQ(at->getVerticalAccuracy(), 20.0f);
    EXPECT_EQ(ltext(fix->getExtraInfo(lstr("text/plain"))), "GPS fix");

    // The second fix must not inherit "GPS fix" from the first.
    fixAt(1, 2);  // no text
    poll();
    EXPECT_EQ(LocationProvider::getLastKnownLocation()->getExtraInfo(lstr("text/plain")), nullptr);
}

TEST_F(LocationMaking, ExtraInfoOnlyForPlainText) {
    fixAt(1, 2, "the text");
    poll();
    JavaPtr<jml::Location> fix = LocationProvider::getLastKnownLocation();
    // A string made at run time compares by content too.
    const unsigned short units[] = {'t', 'e', 'x', 't', '/', 'p', 'l', 'a', 'i', 'n'};
    // The array has no terminator, so its length of 10 is passed along.
    JavaPtr<java::lang::String> madeAtRunTime(new java::lang::String(units, 10));
    EXPECT_EQ(ltext(fix->getExtraInfo(madeAtRunTime)), "the text");
    // The match is exact and case-sensitive, and an empty or null type is answered with null, not
    // an exception.
    EXPECT_EQ(fix->getExtraInfo(lstr("text/html")), nullptr);
    EXPECT_EQ(fix->getExtraInfo(lstr("TEXT/PLAIN")), nullptr);
    EXPECT_EQ(fix->getExtraInfo(lstr("")), nullptr);
    EXPECT_EQ(fix->getExtraInfo(nullptr), nullptr);
}

TEST_F(LocationMaking, InvalidLocationsSayWhyTheyAreInvalid) {
    JavaPtr<jml::Location> none = LocationProvider::createInvalidLocationPtr();
    EXPECT_FALSE(none->isValid());
    EXPECT_EQ(none->getQualifiedCoordinates(), nullptr);
    EXPECT_EQ(none->getTimestamp(), -1);
    EXPECT_EQ(ltext(none->getExtraInfo(lstr("text/plain"))),
              "We haven't received any Location information yet");

    fixAt(7, 8, "known");
    poll();
    advance(60'000);
    JavaPtr<jml::Location> known = LocationProvider::getLastKnownLocation();
    JavaPtr<jml::Location> stale = LocationProvider::createInvalidLocationPtr();
    EXPECT_FALSE(stale->isValid());
    EXPECT_EQ(stale->getQualifiedCoordinates(), known->getQualifiedCoordinates());
    EXPECT_EQ(stale->getTimestamp(), known->getTimestamp());
    EXPECT_EQ(stale->getLocationMethod(), 1);
    EXPECT_EQ(ltext(stale->getExtraInfo(lstr("text/plain"))),
              "This Location information is out of date");
}

}  // namespace
