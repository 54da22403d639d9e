// The tilt sensor: setTilt's angles, the sensor list and its searches, the
// sensor's description and channels, and opening connections by URL.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SensorTestSupport.h"
#include "java/lang/Math.h"
#include "javax/microedition/sensor/ChannelImpl.h"
#include "javax/microedition/sensor/ChannelInfo.h"
#include "javax/microedition/sensor/MeasurementRange.h"
#include "javax/microedition/sensor/Unit.h"

namespace {

using namespace sensortest;
using jms::SensorManager;
using jms::TiltSample;
// Follows the tilt sensor from raw x, y, z readings to what a game sees through SensorManager.
// Readings go in through setTilt and come back from TiltSample::latest() as angles in radians,
// stamped by the fake clock; descriptions and channels are reached through the one-entry sensor
// list. The latest sample, the clock and the open connections outlast a single call, so the tests
// compare before with after, or close what they opened.
constexpr double TILT_PI = java::lang::Math::PI;

class TiltSensor : public SensorFixture {};

TEST_F(TiltSensor, SetTiltTurnsAReadingIntoPitchAndRoll) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Roll is the arcsine of x, with x held to -1..1: 1.5 counts as 1 and gives PI/2. A z above
    // zero folds roll past the quarter turn on the side of x's sign: 0.5 gives PI/6 at z -0.9 but
    // PI - PI/6 = 5 PI/6 at z 0.9. At z 0 nothing folds. Pitch follows y, is held the same way and
    // ignores the fold. NaN in x or y counts as 0.
    const struct {
        float x, y, z;
        double roll, pitch;
    } cases[] = {
        {1.5f, 0, -1, TILT_PI / 2, 0},
        {0.5f, 0, -0.9f, TILT_PI / 6, 0},
        {0.5f, 0, 0.9f, 5 * TILT_PI / 6, 0},
        {-0.5f, 0, 0.9f, -5 * TILT_PI / 6, 0},
        {0, 0, 0.1f, TILT_PI, 0},
        {0.5f, 0, 0, TILT_PI / 6, 0},
        {0, -2, 0.5f, TILT_PI, -TILT_PI / 2},
        {0, -2, -0.5f, 0, -TILT_PI / 2},
        {nan, nan, -1, 0, 0},
    };
    for (const auto& c : cases) {
        // Moving the clock for each row makes a timestamp left from the row before fail the check
        // below.
        fakeNowMs += 20;
        const uint64_t before = TiltSample::latest().sequence;
        setTilt(c.x, c.y, c.z);
        const TiltSample::Sample s = TiltSample::latest();
        EXPECT_NEAR(s.roll, c.roll, 1e-12) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(s.pitch, c.pitch, 1e-12) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(s.timestamp, fakeNowMs.load());
        // One setTilt moves the sequence by two, not one.
        EXPECT_EQ(s.sequence, before + 2);
    }
}

TEST_F(TiltSensor, FindSensorsMatchesByContent) {
    auto all = SensorManager::findAllSensors();
    ASSERT_EQ(all->length, 1);
    EXPECT_TRUE(SensorManager::findSensors(nullptr, nullptr) == all) << "the shared list";
    // A null quantity or context matches anything, given ones must both match, and case counts:
    // "Plane_angle" finds nothing.
    const struct {
        const char* quantity;
        const char* context;
        int32_t found;
    } cases[] = {{"plane_angle", nullptr, 1},  {nullptr, "device", 1},
                 {"plane_angle", "device", 1}, {"acceleration", "device", 0},
                 {"plane_angle", "user", 0},   {"Plane_angle", nullptr, 0}};
    for (const auto& c : cases) {
        auto found = SensorManager::findSensors(c.quantity ? sstr(c.quantity) : nullptr,
                                                c.context ? sstr(c.context) : nullptr);
        // No match gives an array of length 0, never null.
        ASSERT_TRUE(found != nullptr);
        EXPECT_EQ(found->length, c.found) << c.quantity << " " << c.context;
        // A filtered search returns its own array even when it holds every sensor; only its
        // elements are shared with the full list.
        EXPECT_FALSE(found == all);
        if (c.found == 1) {
            EXPECT_TRUE(found[0] == all[0]) << "the same description";
        }
    }
}

TEST_F(TiltSensor, DescriptionAnswersLiteralsAndAConcatenatedUrl) {
    auto info = SensorManager::findAllSensors()[0];
    EXPECT_TRUE(info->getUrl()->equals(info->getUrl()));
    // Same text, yet == fails where equals succeeds; the quantity and context type below are
    // literals, so == holds for them.
    EXPECT_FALSE(*info->getUrl() == info->getUrl()) << "a concatenated URL is never ==";
    EXPECT_EQ(vx_sensor_text(info->getUrl()), TILT_URL);
    EXPECT_TRUE(*info->getQuantity() == info->getQuantity());
    EXPECT_TRUE(*info->getContextType() == jms::SensorInfo::CONTEXT_TYPE_DEVICE());
    EXPECT_EQ(vx_sensor_text(info->getModel()), "iPhone");
    EXPECT_EQ(info->getMaxBufferSize(), 256);
    EXPECT_EQ(info->getConnectionType(), 1);
    EXPECT_TRUE(info->isAvailable());
    EXPECT_FALSE(info->isConditionPushSupported());
    EXPECT_TRUE(info->getPropertyNames() == nullptr);
    EXPECT_TRUE(info->getProperty(sstr("vendor")) == nullptr);
    EXPECT_TRUE(info->getChannelInfos() == info->getChannelInfos()) << "made once";
}

TEST_F(TiltSensor, ChannelsDescribePitchAndRollInRadians) {
    auto infos = SensorManager::findAllSensors()[0]->getChannelInfos();
    ASSERT_EQ(infos->length, 2);
    EXPECT_EQ(vx_sensor_text(infos[0]->getName()), "pitch");
    EXPECT_EQ(vx_sensor_text(infos[1]->getName()), "roll");
    EXPECT_TRUE(infos[1]->getName() == infos[1]->getName()) << "the stored string";
    // Rows follow the channel order, pitch then roll: pitch spans half a turn, roll a full one.
    const double bounds[2][2] = {{-TILT_PI / 2, TILT_PI / 2}, {-TILT_PI, TILT_PI}};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(infos[k]->getDataType(), jms::ChannelInfo::TYPE_DOUBLE);
        EXPECT_EQ(infos[k]->getScale(), 0);
        EXPECT_EQ(infos[k]->getAccuracy(), -1.0f);
        EXPECT_EQ(vx_sensor_text(infos[k]->getUnit()->toString()), "rad");
        auto ranges = infos[k]->getMeasurementRanges();
        ASSERT_EQ(ranges->length, 1);
        EXPECT_EQ(ranges[0]->getSmallestValue(), bounds[k][0]);
        EXPECT_EQ(ranges[0]->getLargestValue(), bounds[k][1]);
        // This is 0.005f widened to double, so an exact comparison with the double 0.005 would
        // fail.
        EXPECT_EQ(ranges[0]->getResolution(), 0.004999999888241291);
        EXPECT_FALSE(ranges == infos[k]->getMeasurementRanges()) << "new at every call";
    }
    auto connection = openTilt();
    EXPECT_EQ(vx_sensor_text(connection->getChannel(infos[1])->getChannelUrl()), "channel=roll");
}

TEST_F(TiltSensor, OpenConnectionTakesOnlyTheFullUrlAndNotWriteOnly) {
    auto first = openTilt(1);
    auto second = openTilt(3);
    ASSERT_TRUE(first != nullptr);
    ASSERT_TRUE(second != nullptr);
    EXPECT_FALSE(first == second) << "each call opens a further connection";
    EXPECT_EQ(first->getState(), jms::SensorConnection::STATE_OPENED);
    EXPECT_EQ(openCount(), 2);
    EXPECT_TRUE(openTilt(2) == nullptr) << "write only";
    EXPECT_TRUE(SensorManager::openConnection(sstr("sensor:plane_angle"), 3, false) == nullptr);
    // The model differs from the description's "iPhone" only in case, which is enough to be
    // refused.
    EXPECT_TRUE(SensorManager::openConnection(
                    sstr("sensor:plane_angle;context_type=device;model=iphone"), 3, false) ==
                nullptr);
    EXPECT_TRUE(SensorManager::openConnection(nullptr, 3, false) == nullptr);
    // The refused calls return null and leave no connection behind, so the count is still the two
    // opened above.
    EXPECT_EQ(openCount(), 2);

    first->close();
    second->close();
    auto all = SensorManager::getAllConnections();
    ASSERT_TRUE(all != nullptr) << "an empty list stays a list";
    EXPECT_EQ(all->length, 0);
}

TEST_F(TiltSensor, StaticNamesAreLiterals) {
    // Both initialisers run before the names are read, since this test makes no sensor manager
    // call first.
    jms::Condition::Condition_staticInit();
    jms::SensorInfo::SensorInfo_staticInit();
    // Here == holds between strings obtained separately, as it does for equal literals in Java.
    EXPECT_TRUE(*jms::Condition::OP_GREATER_THAN_OR_EQUALS() == sstr("ge"));
    EXPECT_TRUE(*jms::Condition::OP_LESS_THAN() == sstr("lt"));
    EXPECT_TRUE(*jms::SensorInfo::CONTEXT_TYPE_VEHICLE() == sstr("vehicle"));
}

}  // namespace
