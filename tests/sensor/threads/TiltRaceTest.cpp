// The tilt road under load: samples published at full speed on one thread,
// delivery passes on a second, the game's reader read on a third, and tilt
// connections opened and closed on a fourth. Each sample carries its index in
// both angles (equal x and y give equal pitch and roll), so a torn sample
// shows as a pair of two indices.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <utility>

#include "../SensorTestSupport.h"
#include "sensor/Accelerometer.h"

namespace {

using namespace sensortest;

constexpr int LEVELS = 64;
constexpr int SAMPLES = 20000;

float levelOf(int j) {
    return float(j) / LEVELS - 0.5f;
}

// Counts deliveries whose pitch and roll came from different samples.
class PairCheckingListener : public java::lang::Object, public virtual jms::DataListener {
  public:
    VX_CLASS_ID("vaultrix.test.PairCheckingListener")
    void* castAsTypeID(int32_t id) override {
        return id == DataListener::getClassTypeID() ? static_cast<DataListener*>(this)
                                                    : Object::castAsTypeID(id);
    }
    void dataReceived(const JavaPtr<jms::SensorConnection>&, const DataArray& data, bool) override {
        deliveries.fetch_add(1);
        if (data[0]->getDoubleValues()[0] != data[1]->getDoubleValues()[0]) {
            torn.fetch_add(1);
        }
    }
    std::atomic<int> deliveries{0};
    std::atomic<int> torn{0};
};

class TiltRace : public SensorFixture {};

TEST_F(TiltRace, EverySampleReadIsWhole) {
    java::lang::System::setClockHook(nullptr);
    JavaPtr<sensor::Accelerometer> reader = jnew<sensor::Accelerometer>();
    reader->open();
    ASSERT_TRUE(reader->isSensorAvailable());

    // The (roll, pitch) each level gives, one level at a time.
    std::set<std::pair<int32_t, int32_t>> whole;
    JavaPtr<JArray<int32_t>> out(new JArray<int32_t>(3));
    for (int j = 0; j < LEVELS; ++j) {
        setTilt(levelOf(j), levelOf(j), -0.5f);
        pass();
        reader->getAcceleration(out);
        whole.insert({out[0], out[1]});
    }
    ASSERT_EQ(whole.size(), size_t(LEVELS)) << "each level gives its own pair";

    std::atomic<bool> writing{true};
    std::atomic<int> passCount{0};
    std::atomic<int> reads{0};
    std::atomic<int> opened{0};
    // Writes until every other thread has done some work beside it.
    std::thread writer([&] {
        for (int i = 0; i < SAMPLES || passCount < 1000 || reads < 1000 || opened < 100; ++i) {
            setTilt(levelOf(i % LEVELS), levelOf(i % LEVELS), -0.5f);
        }
        writing = false;
    });
    std::thread passes([&] {
        while (writing) {
            pass();
            passCount.fetch_add(1);
        }
        pass();
    });
    std::atomic<int> tornReads{0};
    std::thread game([&] {
        JavaPtr<JArray<int32_t>> values(new JArray<int32_t>(3));
        while (writing) {
            reader->getAcceleration(values);
            reads.fetch_add(1);
            if (whole.count({values[0], values[1]}) == 0 || values[2] != 0) {
                tornReads.fetch_add(1);
            }
        }
    });
    JavaPtr<PairCheckingListener> checker = jnew<PairCheckingListener>();
    std::thread opener([&] {
        while (writing) {
            JavaPtr<jms::SensorConnection> connection = openTilt();
            connection->setDataListener(checker, 1);
            std::this_thread::yield();
            connection->close();
            opened.fetch_add(1);
        }
    });
    writer.join();
    passes.join();
    game.join();
    opener.join();
    reader->close();

    EXPECT_EQ(tornReads.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_EQ(checker->torn.load(), 0) << "of " << checker->deliveries.load() << " deliveries";
    EXPECT_GT(reads.load(), 0);
    EXPECT_GT(opened.load(), 0);
    EXPECT_EQ(openCount(), 0);
}

}  // namespace
