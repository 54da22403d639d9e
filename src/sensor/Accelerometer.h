// sensor::Accelerometer: the game's tilt reader. Until the platform tilt
// sensor exists this stand-in reports no sensor: getAcceleration leaves the
// caller's values unchanged. Tests feed it samples with feed(), after which it
// answers the last sample (three ints, the sensor's raw units).
// Threads: feed from any thread; getAcceleration on the loop thread; both
// under this object's monitor.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace sensor {

class Accelerometer : public java::lang::Object {
  public:
    Accelerometer() noexcept = default;
    ~Accelerometer() override;

    VX_CLASS(Accelerometer, Object, "sensor.Accelerometer")

    virtual void open();
    virtual void close();
    // Fills values[0..2] with the latest sample when one is available; a
    // null or shorter array is left alone.
    virtual void getAcceleration(const JavaPtr<JArray<int32_t>>& values);
    virtual bool isAvailable();
    // Stores a sample and makes the reader available (tests).
    virtual void feed(int32_t x, int32_t y, int32_t z);

    Accelerometer* VELMinvokeconstructor() { return this; }

  private:
    bool available = false;
    bool opened = false;
    int32_t sample[3] = {0, 0, 0};
};

}  // namespace sensor
