// javax::microedition::sensor::TiltSample: the last tilt of the device, as the
// accelerometer hands it to setTilt on the UI thread, and read by the sensor
// delivery pass on the service thread. A sample is published whole: angles
// and time stamp first, then its sequence number with a release store, and a
// reader retries until it has read one sample's fields under one even
// sequence number, so it never sees the angles of two samples. No lock, no
// allocation. Sequence numbers grow by 2 per sample; 0 means none yet.
#pragma once

#include <cstdint>

namespace javax::microedition::sensor {

class TiltSample {
  public:
    struct Sample {
        double pitch = 0;       // radians, in [-pi/2, pi/2]
        double roll = 0;        // radians, in [-pi, pi]
        int64_t timestamp = 0;  // ms since 1970 (the runtime clock)
        uint64_t sequence = 0;  // 0 before the first sample
    };

    // Publishes a sample. Any thread; concurrent writers take turns.
    static void publish(double pitch, double roll, int64_t timestamp);
    // The latest sample, consistent. Any thread.
    static Sample latest();
    // The sample's angles from an accelerometer reading in g on the device
    // axes: x and y clamped to [-1, 1] (NaN reads as 0), roll = asin(x),
    // pitch = asin(y); with z > 0 the roll is mirrored beyond +-pi/2.
    static Sample fromAcceleration(float x, float y, float z);
};

}  // namespace javax::microedition::sensor

// One accelerometer sample in g on the device axes (UI thread, every 20 ms):
// becomes the latest tilt sample, stamped with the runtime clock.
extern "C" void setTilt(float x, float y, float z);
