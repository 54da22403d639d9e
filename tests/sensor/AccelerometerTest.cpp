// The game's tilt reader on the runtime's tilt sensor: its scaling, the values
// it answers for delivered samples, and what happens without a single sensor,
// after close and with odd channel descriptions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "SensorTestSupport.h"
#include "java/lang/Math.h"
#include "javax/microedition/sensor/ChannelInfo.h"
#include "javax/microedition/sensor/DataImpl.h"
#include "javax/microedition/sensor/MeasurementRange.h"
#include "javax/microedition/sensor/Unit.h"
#include "javax/microedition/sensor/sensorinfo_plane_tilt_internal.h"
#include "sensor/Accelerometer.h"

namespace {

using namespace sensortest;
using Reader = sensor::Accelerometer;
constexpr double READER_PI = java::lang::Math::PI;

// A double channel of a given name over [min, max].
class RangeChannel : public java::lang::Object, public virtual jms::ChannelInfo {
  public:
    VX_CLASS_ID("vaultrix.test.RangeChannel")
    void* castAsTypeID(int32_t id) override {
        // ChannelInfo is a virtual base, so its part may lie at another address than the object
        // itself. The static_cast adjusts the pointer, which a void pointer made from plain this
        // would lack.
        return id == ChannelInfo::getClassTypeID() ? static_cast<ChannelInfo*>(this)
                                                   : Object::castAsTypeID(id);
    }
    RangeChannel(const char* n, double lo, double hi) : name(sstr(n)), min(lo), max(hi) {}
    float getAccuracy() override { return -1; }
    int32_t getDataType() override { return TYPE_DOUBLE; }
    JavaPtr<JArray<JavaPtr<jms::MeasurementRange>>> getMeasurementRanges() override {
        // The array holds one range, whose ends set the factor and offset the tests look at; a
        // test steers the scaling through min and max.
        JavaPtr<JArray<JavaPtr<jms::MeasurementRange>>> r(
            new JArray<JavaPtr<jms::MeasurementRange>>(1));
        r[0] = jnew<jms::MeasurementRange>(min, max, 0.005);
        return r;
    }
    JavaPtr<java::lang::String> getName() override { return name; }
    int32_t getScale() override { return 0; }
    JavaPtr<jms::Unit> getUnit() override { return jms::Unit::getUnit(sstr("rad")); }

    JavaPtr<java::lang::String> name;
    double min;
    double max;
};

// The tilt sensor's URL and names with channels of the test's choosing.
class CustomTilt : public jms::sensorinfo_plane_tilt_internal {
  public:
    JavaPtr<JArray<JavaPtr<jms::ChannelInfo>>> getChannelInfos() override { return custom; }
    // Null until customTilt fills it, which happens before the sensor is listed.
    JavaPtr<JArray<JavaPtr<jms::ChannelInfo>>> custom;
};

// Tests that need other sensors list them before openReader, because availability, factors and
// offsets are settled once the reader has opened.
class Accelerometer : public SensorFixture {
  protected:
    void TearDown() override {
        // A test may end without a reader. Closing comes before the base's teardown, so the reader
        // lets go of its connection while the fixture still stands.
        if (reader != nullptr) {
            reader->close();
        }
        SensorFixture::TearDown();
    }
    void openReader() {
        reader = jnew<Reader>();
        reader->open();
    }
    std::vector<int32_t> deliver(double pitch, double roll) {
        // The clock moves first, so successive samples carry times 20 ms apart. The pass must run
        // before read, or the reader would still answer for the sample before.
        fakeNowMs += 20;
        jms::TiltSample::publish(pitch, roll, fakeNowMs.load());
        pass();
        return read();
    }
    std::vector<int32_t> read() {
        JavaPtr<JArray<int32_t>> out(new JArray<int32_t>(3));
        // These marks tell an untouched array, which stays 7, 8, 9, from a real answer of three
        // zeros.
        out[0] = 7;
        out[1] = 8;
        out[2] = 9;
        reader->getAcceleration(out);
        return {out[0], out[1], out[2]};
    }
    static std::vector<int32_t> ints(const JavaPtr<JArray<int32_t>>& a) {
        return {a[0], a[1], a[2]};
    }
    static void listSensors(std::initializer_list<JavaPtr<jms::SensorInfo>> sensors) {
        jms::SensorManager::Sensors list(new JArray<JavaPtr<jms::SensorInfo>>(int(sensors.size())));
        int i = 0;
        for (const auto& s : sensors) {
            list[i++] = s;
        }
        jms::SensorManager::setSensorsForTesting(list);
    }
    static JavaPtr<jms::SensorInfo> customTilt(
        std::initializer_list<JavaPtr<jms::ChannelInfo>> channels) {
        JavaPtr<CustomTilt> info(new CustomTilt());
        info->custom = JavaPtr<JArray<JavaPtr<jms::ChannelInfo>>>(
            new JArray<JavaPtr<jms::ChannelInfo>>(int(channels.size())));
        int i = 0;
        for (const auto& c : channels) {
            info->custom[i++] = c;
        }
        return JavaPtr<jms::SensorInfo>(info);
    }
    static JavaPtr<jms::ChannelInfo> channel(const char* name, double lo, double hi) {
        return JavaPtr<jms::ChannelInfo>(new RangeChannel(name, lo, hi));
    }

    JavaPtr<Reader> reader;
};

TEST_F(Accelerometer, ScalesTheTwoTiltChannels) {
    openReader();
    ASSERT_TRUE(reader->isSensorAvailable());
    // Factors go by channel, pitch first. They fit ranges of plus or minus pi/2 and pi: 6144 / (pi
    // / 2) * 1024 is about 4005265, taken negative, and 1024 / pi * 1024 is about 333772. No third
    // channel exists, so its factor is 0. Both ranges are centred on zero, hence the zero offsets.
    EXPECT_EQ(ints(reader->getFactors()), (std::vector<int32_t>{-4005265, 333772, 0}));
    EXPECT_EQ(ints(reader->getOffsets()), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(reader->getSensor()->getState(), jms::SensorConnection::STATE_LISTENING);
    EXPECT_EQ(read(), (std::vector<int32_t>{0, 0, 0})) << "before the first sample";
}

TEST_F(Accelerometer, AnswersRollPitchAndZeroForEachSample) {
    openReader();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The answer puts roll first, then pitch. The numbers fit reading * factor / 1024, rounded
    // down: a roll of 0.5 gives 162.97 and so 162, while -0.5 gives -162.97 and so -163. For the
    // same reason the ends of a range differ by one in size, as with 1023 and -1024. NaN answers
    // 0.
    const struct {
        double pitch, roll;
        std::vector<int32_t> out;
    } cases[] = {
        {0.5, -0.5, {-163, -1956, 0}},     {-READER_PI / 2, 0, {0, 6143, 0}},
        {READER_PI / 2, 0, {0, -6144, 0}}, {0, -READER_PI, {-1024, 0, 0}},
        {0, READER_PI, {1023, 0, 0}},      {0, 0.5, {162, 0, 0}},
        {0, -0.5, {-163, 0, 0}},           {nan, nan, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deliver(c.pitch, c.roll), c.out) << c.pitch << " " << c.roll;
    }
}

TEST_F(Accelerometer, ADeliveryOfRollAloneLeavesPitchAtZero) {
    openReader();
    // Leaves a pitch other than zero behind, so the 0 expected below shows that a delivery without
    // pitch does not keep the old one.
    deliver(0.5, 0.5);
    auto roll = reader->getSensorInfo()->getChannelInfos()[1];
    JavaPtr<JArray<double>> value(new JArray<double>(1));
    value[0] = 0.5;
    DataArray data(new JArray<JavaPtr<jms::Data>>(1));
    data[0] = JavaPtr<jms::Data>(
        new jms::DataImpl(roll, value, nullptr, nullptr, nullptr, nullptr, nullptr));
    // Called by hand, since deliver publishes pitch and roll together.
    reader->dataReceived(reader->getSensor(), data, false);
    EXPECT_EQ(read(), (std::vector<int32_t>{162, 0, 0}));
}

TEST_F(Accelerometer, WithoutExactlyOneSensorItStaysUnavailable) {
    const struct {
        const char* what;
        std::vector<JavaPtr<jms::SensorInfo>> sensors;
    } cases[] = {
        {"no sensor", {}},
        {"two matching sensors",
         {JavaPtr<jms::SensorInfo>(new jms::sensorinfo_plane_tilt_internal()),
          JavaPtr<jms::SensorInfo>(new jms::sensorinfo_plane_tilt_internal())}},
    };
    for (const auto& c : cases) {
        jms::SensorManager::Sensors list(
            new JArray<JavaPtr<jms::SensorInfo>>(int(c.sensors.size())));
        for (size_t i = 0; i < c.sensors.size(); ++i) {
            list[int(i)] = c.sensors[i];
        }
        jms::SensorManager::setSensorsForTesting(list);
        openReader();
        EXPECT_FALSE(reader->isSensorAvailable()) << c.what;
        EXPECT_EQ(read(), (std::vector<int32_t>{7, 8, 9})) << c.what << ": array untouched";
        EXPECT_EQ(openCount(), 0) << c.what;
        // The next round replaces reader, and TearDown reaches just the last one, so this one is
        // closed here.
        reader->close();
    }
}

TEST_F(Accelerometer, AfterCloseItAnswersTheLastValues) {
    openReader();
    // Taken before closing, so the connection's state can still be asked afterwards.
    auto connection = reader->getSensor();
    deliver(0.5, -0.5);
    reader->close();
    reader->close();
    EXPECT_EQ(connection->getState(), jms::SensorConnection::STATE_CLOSED);
    EXPECT_EQ(openCount(), 0);
    // The sample is published and a pass runs, but the closed reader keeps its old result; a roll
    // of 0.5 would have given 162.
    EXPECT_EQ(deliver(0, 0.5), (std::vector<int32_t>{-163, -1956, 0}));
}

TEST_F(Accelerometer, TheOffsetBringsTheMiddleOfTheRangeToZero) {
    listSensors({customTilt({channel("pitch", 0, 10), channel("roll", -READER_PI, READER_PI)})});
    openReader();
    ASSERT_TRUE(reader->isSensorAvailable());
    // The middle of 0 to 10 is 5, where the scaled pitch is about -6144. The offset of 6144
    // cancels that, and rounding may leave a difference of 1.
    EXPECT_EQ(reader->getOffsets()[0], 6144);
    const std::vector<int32_t> middle = deliver(5, 0);
    EXPECT_LE(std::abs(middle[1]), 1) << middle[1];
}

TEST_F(Accelerometer, DegenerateRangesAndExtraChannelsAreHandled) {
    listSensors({customTilt({channel("pitch", 1, 1), channel("roll", -READER_PI, READER_PI),
                             channel("third", 0, 1), channel("fourth", 0, 1)})});
    openReader();
    ASSERT_TRUE(reader->isSensorAvailable());
    // The range from 1 to 1 has no width to divide by. The pitch factor is negative, so it ends at
    // the lowest int instead of the highest.
    EXPECT_EQ(reader->getFactors()[0], INT32_MIN) << "an infinite factor saturates";
    EXPECT_EQ(deliver(0.2, 0.5)[0], 162) << "four channels, three axes";
}

}  // namespace
