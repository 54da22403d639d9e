// Channels and their conditions: kept channels, pair registration and
// removal, and the condition step of the delivery pass.
#include <gtest/gtest.h>

#include <cmath>

#include "SensorTestSupport.h"
#include "java/lang/NullPointerException.h"
#include "javax/microedition/sensor/Channel.h"
#include "javax/microedition/sensor/ChannelInfo.h"
#include "javax/microedition/sensor/channelinfo_internal.h"

namespace {

using namespace sensortest;
using jms::Channel;

// One listener is shared by both channels of an open tilt connection, so its met list shows in one
// sequence what fired on either. The channel infos come pitch first, then roll. In tilt the first
// argument drives roll and the second pitch, each read back as the arc sine of the value.
class Conditions : public SensorFixture {
  protected:
    void SetUp() override {
        SensorFixture::SetUp();
        connection = openTilt();
        infos = connection->getSensorInfo()->getChannelInfos();
        pitch = connection->getChannel(infos[0]);
        roll = connection->getChannel(infos[1]);
        listener = jnew<RecordingConditionListener>();
    }
    static JavaPtr<jms::Condition> above(double t) {
        return JavaPtr<jms::Condition>(jnew<AboveCondition>(t));
    }
    size_t conditionsOf(const JavaPtr<Channel>& channel) {
        // Counts the pairs of the fixture's listener; those of another listener on the same
        // channel are left out.
        return size_t(channel->getConditions(listener)->length);
    }

    JavaPtr<jms::SensorConnection> connection;
    JavaPtr<JArray<JavaPtr<jms::ChannelInfo>>> infos;
    JavaPtr<Channel> pitch;
    JavaPtr<Channel> roll;
    JavaPtr<RecordingConditionListener> listener;
};

TEST_F(Conditions, ChannelsOfTheSensorAreKeptOthersAreNot) {
    EXPECT_TRUE(connection->getChannel(infos[0]) == pitch);
    // Not one of the sensor's own info objects, so a channel made for it is not kept: two requests
    // give two channels, though each still refers to the info it was asked for.
    JavaPtr<jms::ChannelInfo> stranger(new jms::channelinfo_internal(0));
    auto loose = connection->getChannel(stranger);
    EXPECT_FALSE(loose == connection->getChannel(stranger));
    EXPECT_TRUE(loose->getChannelInfo() == stranger);
}

TEST_F(Conditions, MetConditionsFireOnceInOrderWithTheSample) {
    auto low = above(0.1);
    auto high = above(0.2);
    auto never = above(10);
    roll->addCondition(listener, low);
    roll->addCondition(listener, never);
    roll->addCondition(listener, high);
    fakeNowMs += 40;
    // asin(0.5) is about 0.524, which is above 0.1 and 0.2 but not above 10. As 0.5 is exact in a
    // float, the value can be compared with asin(0.5) without a tolerance.
    tilt(0.5f, 0.0f);
    pass();
    ASSERT_EQ(listener->met.size(), 2u);
    EXPECT_TRUE(listener->met[0].condition == low);
    EXPECT_TRUE(listener->met[1].condition == high);
    EXPECT_EQ(listener->met[0].values, std::vector<double>{std::asin(0.5)});
    EXPECT_EQ(listener->met[0].timestamp, fakeNowMs.load());
    auto left = roll->getConditions(listener);
    ASSERT_EQ(left->length, 1);
    EXPECT_TRUE(left[0] == never);
    // A roll of about 0.64 would meet both low and high again, so an unchanged count shows that
    // firing removed them.
    tilt(0.6f, 0.0f);
    pass();
    EXPECT_EQ(listener->met.size(), 2u) << "fired conditions are gone";
}

TEST_F(Conditions, PitchChannelTestsThePitch) {
    pitch->addCondition(listener, above(0.3));
    // Pitch is about 0.2 here, under the limit of 0.3, while roll is far above it. A mix-up of the
    // two channels would fire the condition.
    tilt(0.9f, 0.2f);
    pass();
    EXPECT_TRUE(listener->met.empty()) << "a roll of 1.1 does not count for pitch";
    tilt(0.0f, 0.5f);
    pass();
    ASSERT_EQ(listener->met.size(), 1u);
    EXPECT_EQ(listener->met[0].values, std::vector<double>{std::asin(0.5)});
}

TEST_F(Conditions, PairsAreRegisteredOnceAndRemovedByIdentity) {
    // The same threshold in two objects: c and d must count as two conditions, and the fresh
    // above(0) further down must match neither.
    auto c = above(0);
    auto d = above(0);
    auto other = jnew<RecordingConditionListener>();
    EXPECT_EQ(conditionsOf(roll), 0u) << "an empty array before any pair";
    roll->addCondition(listener, c);
    roll->addCondition(listener, c);
    roll->addCondition(listener, d);
    roll->addCondition(other, c);
    EXPECT_EQ(conditionsOf(roll), 2u);
    roll->removeCondition(listener, above(0));
    EXPECT_EQ(conditionsOf(roll), 2u) << "an equal but other condition removes nothing";
    roll->removeCondition(listener, c);
    EXPECT_EQ(conditionsOf(roll), 1u);
    // Takes the remaining pair with d, but leaves the other listener's pair with c in place.
    roll->removeConditionListener(listener);
    EXPECT_EQ(conditionsOf(roll), 0u);
    EXPECT_EQ(roll->getConditions(other)->length, 1);
    roll->removeAllConditions();
    EXPECT_EQ(roll->getConditions(other)->length, 0);
    EXPECT_THROW(roll->addCondition(nullptr, c), java::lang::NullPointerException);
    EXPECT_THROW(roll->addCondition(listener, nullptr), java::lang::NullPointerException);
}

TEST_F(Conditions, RemovingEveryConditionFromConditionMetEndsTheStep) {
    roll->addCondition(listener, above(0));
    roll->addCondition(listener, above(0));
    // Empties the channel's list while the step is still working through it. The second condition
    // is met by the same sample, yet must not fire once it has been removed.
    listener->onMet = [this] { roll->removeAllConditions(); };
    tilt(0.5f, 0.0f);
    pass();
    EXPECT_EQ(listener->met.size(), 1u);
    EXPECT_EQ(conditionsOf(roll), 0u);
}

TEST_F(Conditions, AThrowingConditionKeepsTheBufferForItsListener) {
    auto failing = jnew<AboveCondition>(0);
    failing->throws = true;
    roll->addCondition(listener, JavaPtr<jms::Condition>(failing));
    auto data = jnew<RecordingDataListener>();
    connection->setDataListener(data, 1);
    auto second = openTilt();
    auto secondData = jnew<RecordingDataListener>();
    second->setDataListener(secondData, 1);
    tilt(0.5f, 0.0f);
    // The exception leaves the pass only after the buffers have gone out, both to the listener of
    // the connection whose condition threw and to that of the second connection.
    EXPECT_THROW(pass(), java::lang::IllegalStateException);
    EXPECT_EQ(data->deliveries.size(), 1u);
    EXPECT_EQ(secondData->deliveries.size(), 1u);
}

}  // namespace
