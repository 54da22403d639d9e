/*
 * Turns accelerometer readings into pitch and roll and shares the newest result between threads
 * through a sequence-numbered record. setTilt computes the angles with fromAcceleration and passes
 * them to publish with the clock time; latest copies the record and starts over if a write
 * overlapped the copy.
 */
#include "javax/microedition/sensor/TiltSample.h"

#include <atomic>
#include <cmath>

#include "java/lang/Math.h"
#include "java/lang/System.h"

namespace javax::microedition::sensor {

namespace {

// The published sample. The fields are atomics only so that a reader racing a
// writer reads torn values without undefined behaviour; the sequence number
// decides which reads count.
struct Published {
    std::atomic<uint64_t> sequence{0};
    std::atomic<double> pitch{0};
    std::atomic<double> roll{0};
    std::atomic<int64_t> timestamp{0};
};
Published published;

double clampUnit(float v) {
    // Only NaN differs from itself. The clamp keeps asin in its domain: a reading of 1.02 becomes
    // 1.0 and gives pi/2 instead of NaN.
    if (!(v == v)) {
        return 0.0;
    }
    return v < -1.0f ? -1.0 : v > 1.0f ? 1.0 : static_cast<double>(v);
}

}  // namespace

void TiltSample::publish(double pitch, double roll, int64_t timestamp) {
    // An odd sequence marks a write in progress; a second writer waits for it.
    uint64_t seq = published.sequence.load(std::memory_order_relaxed);
    for (;;) {
        if ((seq & 1u) == 0 &&
            published.sequence.compare_exchange_weak(seq, seq + 1, std::memory_order_acquire,
                                                     std::memory_order_relaxed)) {
            break;
        }
        // Reloads after an odd number or a failed exchange, which the weak form may report even
        // when the value matched.
        seq = published.sequence.load(std::memory_order_relaxed);
    }
    // Orders the odd number before the field stores. Together with the reader's acquire fence, it
    // ensures that a reader who saw a new field also sees the number changed.
    std::atomic_thread_fence(std::memory_order_release);
    published.pitch.store(pitch, std::memory_order_relaxed);
    published.roll.store(roll, std::memory_order_relaxed);
    published.timestamp.store(timestamp, std::memory_order_relaxed);
    // From 4, the number is 5 during the write and 6 here.
    published.sequence.store(seq + 2, std::memory_order_release);
}

TiltSample::Sample TiltSample::latest() {
    Sample s;
    for (;;) {
        const uint64_t before = published.sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0) {
            continue;
        }
        s.pitch = published.pitch.load(std::memory_order_relaxed);
        s.roll = published.roll.load(std::memory_order_relaxed);
        s.timestamp = published.timestamp.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (published.sequence.load(std::memory_order_relaxed) == before) {
            s.sequence = before;
            return s;
        }
    }
}

TiltSample::Sample TiltSample::fromAcceleration(float x, float y, float z) {
    Sample s;
    s.roll = std::asin(clampUnit(x));
    s.pitch = std::asin(clampUnit(y));
    // For x = 0.5 the roll pi/6 becomes 5pi/6, and for x = -0.5 it becomes -5pi/6. Pitch is left
    // alone.
    if (z > 0) {
        const double pi = java::lang::Math::PI;
        s.roll = s.roll >= 0 ? pi - s.roll : -pi - s.roll;
    }
    return s;
}

}  // namespace javax::microedition::sensor

extern "C" void setTilt(float x, float y, float z) {
    using javax::microedition::sensor::TiltSample;
    const TiltSample::Sample s = TiltSample::fromAcceleration(x, y, z);
    TiltSample::publish(s.pitch, s.roll, java::lang::System::currentTimeMillis());
}
