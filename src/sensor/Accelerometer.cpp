#include "sensor/Accelerometer.h"

#include "LockObject.h"

namespace sensor {

Accelerometer::~Accelerometer() = default;

void Accelerometer::open() {
    JavaPtr<LockObject> sync(startSync());
    opened = true;
}

void Accelerometer::close() {
    JavaPtr<LockObject> sync(startSync());
    opened = false;
}

bool Accelerometer::isAvailable() {
    JavaPtr<LockObject> sync(startSync());
    return available;
}

void Accelerometer::feed(int32_t x, int32_t y, int32_t z) {
    JavaPtr<LockObject> sync(startSync());
    sample[0] = x;
    sample[1] = y;
    sample[2] = z;
    available = true;
}

void Accelerometer::getAcceleration(const JavaPtr<JArray<int32_t>>& values) {
    JavaPtr<LockObject> sync(startSync());
    if (!available || values == nullptr || values->length < 3) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        (*values)[i] = sample[i];
    }
}

}  // namespace sensor
