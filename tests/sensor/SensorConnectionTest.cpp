// Sensor connections: buffering and delivery by the pass, synchronous reads,
// the accessors' exceptions, closing, and the pass's behaviour when
// listeners close connections, throw or publish samples.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "SensorTestSupport.h"
#include "java/io/IOException.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/Thread.h"
#include "javax/microedition/sensor/DataImpl.h"

namespace {

using namespace sensortest;
using jms::SensorConnection;

// Drives sensor connections one step at a time: a test opens one with openTilt(), registers a
// recording listener, sets a sample with tilt() and calls pass(), which runs the delivery on the
// calling thread. What arrived is then read from the listener's deliveries. The pending sample,
// the open connections and the fake clock are shared by the whole process and reset by the
// fixture, so each connection a test leaves open takes part in its later passes. Only the blocking
// read needs a second thread.
class SensorConnections : public SensorFixture {
  protected:
    // Asks for time stamps but for neither uncertainties nor validity. With the default period of
    // 0 the buffer size alone decides when a delivery is due.
    JavaPtr<RecordingDataListener> listen(const JavaPtr<SensorConnection>& connection, int32_t size,
                                          long long period = 0) {
        JavaPtr<RecordingDataListener> listener = jnew<RecordingDataListener>();
        connection->setDataListener(listener, size, period, true, false, false);
        return listener;
    }
};

TEST_F(SensorConnections, BufferOfOneDeliversEachFreshSampleOnce) {
    auto connection = openTilt();
    auto listener = listen(connection, 1);
    EXPECT_EQ(connection->getState(), SensorConnection::STATE_LISTENING);
    tilt(0.5f, -0.5f);
    pass();
    ASSERT_EQ(listener->deliveries.size(), 1u);
    // Refers into the vector that the next delivery may reallocate, so it is read before the
    // second pass.
    const Delivery& d = listener->deliveries[0];
    // Pitch comes from the second argument of tilt() and roll from the first: (0.5, -0.5) gives
    // about -0.5236 and 0.5236 radians. Both inputs are exact as float and double, so exact
    // comparison works.
    EXPECT_EQ(d.values, (std::vector<std::vector<double>>{{std::asin(-0.5)}, {std::asin(0.5)}}))
        << "element 0 pitch, element 1 roll";
    EXPECT_EQ(d.timestamps, std::vector<int64_t>{fakeNowMs.load()});
    EXPECT_FALSE(d.lost);
    pass();
    EXPECT_EQ(listener->deliveries.size(), 1u) << "no fresh sample, nothing delivered";
}

TEST_F(SensorConnections, BufferSizesFillInArrivalOrder) {
    // A size of 0 stands for the largest buffer, 256 samples, and not for immediate delivery.
    const struct {
        int32_t size;
        int32_t samplesToFill;
    } cases[] = {{3, 3}, {0, 256}};
    for (const auto& c : cases) {
        auto connection = openTilt();
        auto listener = listen(connection, c.size);
        for (int32_t i = 1; i <= c.samplesToFill; ++i) {
            EXPECT_TRUE(listener->deliveries.empty()) << "size " << c.size << " sample " << i;
            // Multiples of 1/1024 are exact in a float and end at 0.25, inside the domain of asin.
            // Each sample differs from the others, so a swapped or dropped one shows in the order
            // check.
            tilt(0, float(i) / 1024.0f);
            pass();
        }
        ASSERT_EQ(listener->deliveries.size(), 1u) << "size " << c.size;
        const std::vector<double>& pitch = listener->deliveries[0].values[0];
        ASSERT_EQ(pitch.size(), size_t(c.samplesToFill));
        for (int32_t i = 0; i < c.samplesToFill; ++i) {
            EXPECT_EQ(pitch[i], std::asin(double(float(i + 1) / 1024.0f)));
        }
        // Left open, this connection would also be served during the next case.
        connection->close();
    }
}

TEST_F(SensorConnections, SizeAboveTheMaximumIsRefusedAndChangesNothing) {
    auto connection = openTilt();
    auto listener = jnew<RecordingDataListener>();
    // 257 is one above the largest buffer. The refusal must come before anything is registered,
    // which the unchanged state and the undelivered sample below confirm.
    EXPECT_THROW(connection->setDataListener(listener, 257), java::lang::IllegalArgumentException);
    EXPECT_EQ(connection->getState(), SensorConnection::STATE_OPENED);
    EXPECT_THROW(connection->getData(257), java::lang::IllegalArgumentException);
    tilt(0.1f, 0.1f);
    pass();
    EXPECT_TRUE(listener->deliveries.empty());
}

TEST_F(SensorConnections, PeriodDeliversWhatArrivedCutToItsCount) {
    auto connection = openTilt();
    auto listener = listen(connection, 10, 100);
    // Samples arrive at 20, 40, 60, 80 and 100 ms. The fifth pass reaches the end of the 100 ms
    // period with the buffer of 10 only half full, so the delivery holds 5 values.
    for (int32_t i = 1; i <= 5; ++i) {
        fakeNowMs += 20;
        tilt(0, float(i) / 8.0f);
        pass();
        EXPECT_EQ(listener->deliveries.size(), i < 5 ? 0u : 1u) << "after " << 20 * i << " ms";
    }
    ASSERT_EQ(listener->deliveries.size(), 1u);
    EXPECT_EQ(listener->deliveries[0].values[0].size(), 5u);
    EXPECT_EQ(listener->deliveries[0].values[1].size(), 5u);
    EXPECT_EQ(listener->deliveries[0].timestamps.size(), 5u) << "every array cut to the count";
    fakeNowMs += 100;
    pass();
    EXPECT_EQ(listener->deliveries.size(), 1u) << "a period with no value delivers nothing";
}

TEST_F(SensorConnections, GetDataOnAnotherThreadReturnsTheSampleWithItsArrays) {
    auto connection = openTilt();
    std::atomic<bool> done{false};
    DataArray data;
    // getData blocks until a sample arrives, so it runs on its own thread while this one provides
    // the passes.
    std::thread reader([&] {
        data = connection->getData(1, 0, true, true, true);
        done = true;
    });
    // The clock moves before the first sample is set and then stands still, so every sample
    // carries the same time, whichever one the reader gets.
    fakeNowMs += 40;
    // One sample would not do: the passes may start before the reader has begun to wait. All
    // samples are alike, so it does not matter which one ends the read.
    while (!done) {
        tilt(0.25f, 0.5f);
        pass();
        java::lang::Thread::yield();
    }
    // The join comes before data is read, as the other thread writes it.
    reader.join();
    ASSERT_TRUE(data != nullptr);
    ASSERT_EQ(data->length, 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(data[i]->getTimestamp(0), fakeNowMs.load());
        EXPECT_EQ(data[i]->getUncertainty(0), 0.0f);
        EXPECT_TRUE(data[i]->isValid(0));
        EXPECT_THROW(data[i]->getTimestamp(1), java::lang::IndexOutOfBoundsException);
        EXPECT_THROW(data[i]->isValid(-1), java::lang::IndexOutOfBoundsException);
    }
    EXPECT_EQ(doublesOf(data[1]), std::vector<double>{std::asin(0.25)});
    EXPECT_EQ(connection->getState(), SensorConnection::STATE_OPENED);
}

TEST_F(SensorConnections, AccessorsAndArgumentsThrowTheirExceptions) {
    auto connection = openTilt();
    EXPECT_THROW(connection->getData(0), java::lang::IllegalArgumentException);
    // 1LL << 32 has only zeros in its low half, so it counts as a period of 0; together with a
    // size of 0 nothing would ever end the read.
    EXPECT_THROW(connection->getData(0, 1LL << 32, false, false, false),
                 java::lang::IllegalArgumentException)
        << "the period counts by its low 32 bits";
    EXPECT_THROW(connection->setDataListener(nullptr, 1), java::lang::NullPointerException);
    EXPECT_EQ(connection->getErrorCodes()->length, 0);
    EXPECT_THROW(connection->getErrorText(0), java::lang::IllegalArgumentException);

    auto listener = listen(connection, 1);
    // A connection with a listener refuses synchronous reads. The delivery that follows shows that
    // the refused call left the listener in place.
    EXPECT_THROW(connection->getData(2), java::lang::IllegalStateException);
    tilt(0, 0);
    pass();
    ASSERT_EQ(listener->deliveries.size(), 1u);
    EXPECT_EQ(listener->deliveries[0].timestamps.size(), 1u);

    // Data collected without time stamps, of a double channel.
    auto plain = openTilt();
    JavaPtr<RecordingDataListener> keeper = jnew<RecordingDataListener>();
    // The short form collects no time stamps, so the listener's first getTimestamp(0) throws and
    // its list stays empty.
    plain->setDataListener(keeper, 1);
    tilt(0, 0.1f);
    pass();
    ASSERT_EQ(keeper->deliveries.size(), 1u);
    EXPECT_TRUE(keeper->deliveries[0].timestamps.empty());

    connection->close();
    EXPECT_THROW(connection->getData(1), java::io::IOException);
    EXPECT_THROW(connection->setDataListener(listener, 1), java::io::IOException);
    EXPECT_THROW(connection->setDataListener(nullptr, 1), java::lang::NullPointerException)
        << "the listener is checked first";
}

TEST_F(SensorConnections, DataAccessorsCheckTypeAndRequestedArrays) {
    auto connection = openTilt();
    auto infos = connection->getSensorInfo()->getChannelInfos();
    JavaPtr<JArray<double>> values(new JArray<double>(1));
    // The null arrays stand for data that was not requested. Index 0 lies within the single value,
    // so the exceptions below come from the missing arrays and not from the index; a bad index
    // into a collected array throws IndexOutOfBoundsException instead.
    JavaPtr<jms::Data> data(
        new jms::DataImpl(infos[0], values, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(data->getDoubleValues() == values) << "no copy";
    EXPECT_THROW(data->getIntValues(), java::lang::IllegalStateException);
    EXPECT_THROW(data->getObjectValues(), java::lang::IllegalStateException);
    EXPECT_THROW(data->getTimestamp(0), java::lang::IllegalStateException);
    EXPECT_THROW(data->getUncertainty(0), java::lang::IllegalStateException);
    EXPECT_THROW(data->isValid(0), java::lang::IllegalStateException);
}

TEST_F(SensorConnections, TwoConnectionsAreBothServedAndAClosedOneNoLonger) {
    auto first = openTilt();
    auto second = openTilt();
    auto a = listen(first, 1);
    auto b = listen(second, 1);
    tilt(0.1f, 0.2f);
    pass();
    EXPECT_EQ(a->deliveries.size(), 1u);
    EXPECT_EQ(b->deliveries.size(), 1u);

    first->close();
    EXPECT_EQ(first->getState(), SensorConnection::STATE_CLOSED);
    // Removing a listener normally returns the state to STATE_OPENED, which here would bring a
    // closed connection back to life.
    first->removeDataListener();
    EXPECT_EQ(first->getState(), SensorConnection::STATE_CLOSED) << "a closed one stays closed";
    EXPECT_THROW(first->setDataListener(a, 1), java::io::IOException);
    tilt(0.3f, 0.4f);
    pass();
    EXPECT_EQ(a->deliveries.size(), 1u) << "nothing after close";
    EXPECT_EQ(b->deliveries.size(), 2u);
}

TEST_F(SensorConnections, RemovingTheListenerStopsCollecting) {
    auto connection = openTilt();
    auto listener = listen(connection, 1);
    connection->removeDataListener();
    EXPECT_EQ(connection->getState(), SensorConnection::STATE_OPENED);
    tilt(0.1f, 0.1f);
    pass();
    EXPECT_TRUE(listener->deliveries.empty());
}

TEST_F(SensorConnections, AListenerClosingItsConnectionDoesNotCostTheNextOneTheSample) {
    auto first = openTilt();
    auto second = openTilt();
    auto a = listen(first, 1);
    auto b = listen(second, 1);
    // Closing takes the connection off the open list in the middle of the pass. A walk by index
    // over the live list would then step past the second connection.
    a->onReceive = [](const JavaPtr<SensorConnection>& own) { own->close(); };
    tilt(0.1f, 0.2f);
    pass();
    EXPECT_EQ(a->deliveries.size(), 1u);
    EXPECT_EQ(b->deliveries.size(), 1u);
    EXPECT_EQ(openCount(), 1);
}

TEST_F(SensorConnections, AThrowingListenerDoesNotStarveTheOthersNorRepeatItsSample) {
    auto first = openTilt();
    auto second = openTilt();
    auto a = listen(first, 1);
    auto b = listen(second, 1);
    a->onReceive = [](const JavaPtr<SensorConnection>&) {
        throw java::lang::IllegalStateException();
    };
    tilt(0.1f, 0.2f);
    // The pass holds the exception until every connection has been served. The listener records
    // before it throws, so a repeated sample would raise its count in the next pass.
    EXPECT_THROW(pass(), java::lang::IllegalStateException) << "passed on after the pass";
    EXPECT_EQ(b->deliveries.size(), 1u);
    EXPECT_NO_THROW(pass());
    EXPECT_EQ(a->deliveries.size(), 1u) << "the sample was handed out once";
    // The listener stays registered after throwing, so both connections get the next sample.
    a->onReceive = nullptr;
    tilt(0.3f, 0.2f);
    pass();
    EXPECT_EQ(a->deliveries.size(), 2u);
    EXPECT_EQ(b->deliveries.size(), 2u);
}

TEST_F(SensorConnections, ASampleSetDuringAPassIsDeliveredByTheNext) {
    auto connection = openTilt();
    auto listener = listen(connection, 1);
    bool once = true;
    listener->onReceive = [&](const JavaPtr<SensorConnection>&) {
        // Without the flag each delivery would set another sample, and the third pass would not
        // stay empty.
        if (once) {
            once = false;
            setTilt(0.75f, 0.0f, -0.5f);
        }
    };
    tilt(0.25f, 0.0f);
    pass();
    pass();
    ASSERT_EQ(listener->deliveries.size(), 2u);
    EXPECT_EQ(listener->deliveries[1].values[1], std::vector<double>{std::asin(0.75)});
    pass();
    EXPECT_EQ(listener->deliveries.size(), 2u);
}

TEST_F(SensorConnections, ASampleWithNoConnectionOpenWaitsForTheFirst) {
    tilt(0.5f, 0.0f);
    pass();
    auto connection = openTilt();
    auto listener = listen(connection, 1);
    pass();
    ASSERT_EQ(listener->deliveries.size(), 1u);
    EXPECT_EQ(listener->deliveries[0].values[1], std::vector<double>{std::asin(0.5)});
}

TEST_F(SensorConnections, GetDataWithoutAPeriodOnTheDeliveryThreadIsRefused) {
    auto connection = openTilt();
    pass();  // this thread now runs the passes
    // Waiting here could not end, since the sample would have to come from a pass on this same
    // thread. The call is refused at once and the connection stays usable.
    EXPECT_THROW(connection->getData(1), java::lang::IllegalStateException);
    EXPECT_EQ(connection->getState(), SensorConnection::STATE_OPENED);
}

}  // namespace
