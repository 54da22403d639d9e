#include "nativewrappers/iphone/PointerRing.h"

namespace nativewrappers::iphone {

void PointerRing::reset() {
    pointerStart.store(0, std::memory_order_relaxed);
    pointerEnd.store(0, std::memory_order_release);
}

int32_t PointerRing::waiting() const {
    const int32_t start = pointerStart.load(std::memory_order_acquire);
    const int32_t end = pointerEnd.load(std::memory_order_acquire);
    return (end - start + CAPACITY) % CAPACITY;
}

bool PointerRing::store(int8_t kind, int32_t x, int32_t y) {
    const int32_t end = pointerEnd.load(std::memory_order_relaxed);
    // The reader frees slots by advancing pointerStart after it read them.
    const int32_t start = pointerStart.load(std::memory_order_acquire);
    const int32_t used = (end - start + CAPACITY) % CAPACITY;
    const int32_t room = (kind == RELEASED) ? CAPACITY - 1 : CAPACITY - 2;
    if (used >= room) {
        return false;
    }
    pointerX[end] = x;
    pointerY[end] = y;
    pointerType[end] = kind;
    pointerEnd.store((end + 1) % CAPACITY, std::memory_order_release);
    return true;
}

int32_t PointerRing::deliver(const Delivery& deliver) {
    const int32_t start = pointerStart.load(std::memory_order_relaxed);
    int32_t end = pointerEnd.load(std::memory_order_acquire);
    if (end < start) {
        end += CAPACITY;
    }
    for (int32_t i = start; i < end; ++i) {
        const int32_t slot = i % CAPACITY;
        deliver(pointerType[slot], pointerX[slot], pointerY[slot]);
    }
    pointerStart.store(end % CAPACITY, std::memory_order_release);
    return end - start;
}

}  // namespace nativewrappers::iphone
