// Shared by the sensor tests: a fixture that runs the runtime clock from a
// settable time and starts every test with the tilt sensor listed afresh, no
// connection open and no sample pending; a data listener and a condition
// listener that record what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/IllegalStateException.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"
#include "java/lang/System.h"
#include "javax/microedition/io/Connection.h"
#include "javax/microedition/sensor/Condition.h"
#include "javax/microedition/sensor/ConditionListener.h"
#include "javax/microedition/sensor/Data.h"
#include "javax/microedition/sensor/DataListener.h"
#include "javax/microedition/sensor/SensorConnection.h"
#include "javax/microedition/sensor/SensorInfo.h"
#include "javax/microedition/sensor/SensorManager.h"
#include "javax/microedition/sensor/TiltSample.h"

namespace sensortest {

namespace jms = javax::microedition::sensor;
using DataArray = JavaPtr<JArray<JavaPtr<jms::Data>>>;

// Starts on a whole second, so the runtime clock reads it unchanged.
inline std::atomic<int64_t> fakeNowMs{1'000'000};
inline int64_t fakeNow() {
    return fakeNowMs.load();
}

inline JavaPtr<java::lang::String> sstr(const char* text) {
    return JavaPtr<java::lang::String>(new java::lang::String(text));
}

inline const char* TILT_URL = "sensor:plane_angle;context_type=device;model=iPhone";

// One dataReceived call: the values of each channel, the time stamps of
// channel 0 when collected, and the lost flag.
struct Delivery {
    std::vector<std::vector<double>> values;
    std::vector<int64_t> timestamps;
    bool lost = false;
};

inline std::vector<double> doublesOf(const JavaPtr<jms::Data>& data) {
    std::vector<double> out;
    JavaPtr<JArray<double>> values = data->getDoubleValues();
    for (int32_t i = 0; values != nullptr && i < values->length; ++i) {
        out.push_back(values[i]);
    }
    return out;
}

class RecordingDataListener : public java::lang::Object, public virtual jms::DataListener {
  public:
    VX_CLASS_ID("vaultrix.test.RecordingDataListener")
    void* castAsTypeID(int32_t id) override {
        return id == DataListener::getClassTypeID() ? static_cast<DataListener*>(this)
                                                    : Object::castAsTypeID(id);
    }
    void dataReceived(const JavaPtr<jms::SensorConnection>& connection, const DataArray& data,
                      bool lost) override {
        Delivery d;
        d.lost = lost;
        for (int32_t i = 0; i < data->length; ++i) {
            d.values.push_back(doublesOf(data[i]));
        }
        try {
            for (int32_t i = 0;; ++i) {
                d.timestamps.push_back(data[0]->getTimestamp(i));
            }
        } catch (java::lang::Exception&) {
        }
        deliveries.push_back(d);
        if (onReceive) {
            onReceive(connection);
        }
    }
    std::vector<Delivery> deliveries;
    std::function<void(const JavaPtr<jms::SensorConnection>&)> onReceive;
};

class RecordingConditionListener : public java::lang::Object,
                                   public virtual jms::ConditionListener {
  public:
    VX_CLASS_ID("vaultrix.test.RecordingConditionListener")
    void* castAsTypeID(int32_t id) override {
        return id == ConditionListener::getClassTypeID() ? static_cast<ConditionListener*>(this)
                                                         : Object::castAsTypeID(id);
    }
    void conditionMet(const JavaPtr<jms::SensorConnection>&, const JavaPtr<jms::Data>& data,
                      const JavaPtr<jms::Condition>& condition) override {
        met.push_back({condition, doublesOf(data), data->getTimestamp(0)});
        if (onMet) {
            onMet();
        }
    }
    struct Met {
        JavaPtr<jms::Condition> condition;
        std::vector<double> values;
        int64_t timestamp;
    };
    std::vector<Met> met;
    std::function<void()> onMet;
};

// Met when the value is above a threshold; optionally throws instead.
class AboveCondition : public java::lang::Object, public virtual jms::Condition {
  public:
    VX_CLASS_ID("vaultrix.test.AboveCondition")
    void* castAsTypeID(int32_t id) override {
        return id == Condition::getClassTypeID() ? static_cast<Condition*>(this)
                                                 : Object::castAsTypeID(id);
    }
    AboveCondition* VELMinvokeconstructor(double t) {
        threshold = t;
        return this;
    }
    bool isMet(double value) override {
        if (throws) {
            throw java::lang::IllegalStateException();
        }
        return value > threshold;
    }
    double threshold = 0;
    bool throws = false;
};

class SensorFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        fakeNowMs = 1'000'000;
        java::lang::System::setClockHook(&fakeNow);
        java::lang::System::currentTimeMillis();  // fixes the clock's base on a whole second
        jms::SensorManager::setSensorsForTesting(nullptr);
        jms::SensorManager::resetForTesting();
    }
    void TearDown() override {
        jms::SensorManager::resetForTesting();
        jms::SensorManager::setSensorsForTesting(nullptr);
        java::lang::System::setClockHook(nullptr);
    }

    static JavaPtr<jms::SensorConnection> openTilt(int32_t mode = 3) {
        return JavaPtr<jms::SensorConnection>(
            jms::SensorManager::openConnection(sstr(TILT_URL), mode, false));
    }
    // A sample at the current fake time, then (optionally) a pass.
    static void tilt(float x, float y, float z = -0.5f) { setTilt(x, y, z); }
    static void pass() { jms::SensorManager::checkListeners(); }
    static int32_t openCount() {
        auto all = jms::SensorManager::getAllConnections();
        return all == nullptr ? 0 : all->length;
    }
};

}  // namespace sensortest

// The 8-bit copy of a runtime string; "<null>" for none.
inline std::string vx_sensor_text(const JavaPtr<java::lang::String>& s) {
    const char* bytes = s == nullptr ? nullptr : s->val();
    return bytes == nullptr ? "<null>" : bytes;
}
