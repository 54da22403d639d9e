// sensor::Accelerometer: the game's tilt reader. open() finds the tilt sensor
// (quantity "plane_angle", context type "device"), scales each of its
// channels to a fixed-point axis (10 fraction bits): axis 0 pitch, from about
// +6 ONE at -pi/2 to -6 ONE at +pi/2; axis 1 roll, about -ONE at -pi to +ONE
// at +pi; axis 2 unused (0). It listens with buffer size 1, so each sample
// arrives in the delivery pass after it.
// Threads: open on the service thread; dataReceived on the service thread
// (the pass); getAcceleration on the game loop thread once per frame; close
// on the loop thread at exit. The values are built in locals and stored
// under this object's monitor, which getAcceleration copies under.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "StaticHolder.h"
#include "javax/microedition/sensor/DataListener.h"
#include "sensor/SensorBase.h"

namespace sensor {

class Accelerometer : public SensorBase, public virtual javax::microedition::sensor::DataListener {
  public:
    using Ints = JavaPtr<JArray<int32_t>>;
    using DataArray = JavaPtr<JArray<JavaPtr<javax::microedition::sensor::Data>>>;

    // Axes read at most three channels of a sensor.
    static constexpr int32_t AXES = 3;

    Accelerometer() noexcept = default;
    ~Accelerometer() override;

    VX_CLASS_ID("sensor.Accelerometer")
    void* castAsTypeID(int32_t id) override;

    struct Statics {
        Statics();
        JavaPtr<java::lang::String> QUANTITY;  // "acceleration" (open() does not use it)
        JavaPtr<java::lang::String> CONTEXT;   // null
    };
    static StaticHolder<Statics> statics;
    static void Accelerometer_globalStaticCreate();

    void open(const JavaPtr<java::lang::String>& quantity,
              const JavaPtr<java::lang::String>& contextType) override;
    // Opens the tilt sensor and listens to it; without one the reader stays
    // unavailable.
    virtual void open();
    void dataReceived(const JavaPtr<javax::microedition::sensor::SensorConnection>& connection,
                      const DataArray& data, bool isDataLost) override;
    // When available: out = (values[1], values[0], values[2]), for the tilt
    // sensor (roll, pitch, 0). Otherwise, or for a null or short array, out
    // is left as it was.
    virtual void getAcceleration(const Ints& out);

    Accelerometer* VELMinvokeconstructor() { return this; }

    // The per-axis scaling made by open() (null before; tests read them).
    Ints getFactors() { return factors; }
    Ints getOffsets() { return offsets; }

  protected:
    Ints values;
    Ints offsets;
    Ints factors;
    JavaPtr<JArray<JavaPtr<java::lang::String>>> channelNames;
    Ints channelTypes;
};

}  // namespace sensor
