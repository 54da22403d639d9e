/*
 * Passes touches from one thread to another through two free-running counts. store fills the slot
 * at pointerEnd and then advances that count; deliver reads up to a snapshot of it and then frees
 * those slots in one step. Outside reset, each side advances only its own count.
 */
#include "nativewrappers/iphone/PointerRing.h"

namespace nativewrappers::iphone {

void PointerRing::reset() {
    droppingGesture = false;
    pointerStart.store(0, std::memory_order_relaxed);
    pointerEnd.store(0, std::memory_order_release);
}

int32_t PointerRing::waiting() const {
    const uint32_t start = pointerStart.load(std::memory_order_acquire);
    const uint32_t end = pointerEnd.load(std::memory_order_acquire);
    // Unsigned subtraction stays right across the wrap: start 4294967295 and end 1 give 2.
    return int32_t(end - start);
}

bool PointerRing::store(int8_t kind, int32_t x, int32_t y) {
    if (droppingGesture) {
        if (kind != PRESSED) {
            // Drags keep the flag set; the release clears it but is still refused.
            droppingGesture = kind != RELEASED;
            return false;
        }
        droppingGesture = false;  // a new press after a lost release
    }
    const uint32_t end = pointerEnd.load(std::memory_order_relaxed);
    // The reader frees slots by advancing pointerStart after it read them.
    const uint32_t start = pointerStart.load(std::memory_order_acquire);
    const uint32_t used = end - start;
    // With 1023 touches waiting, a press or drag is refused while a release still fits.
    const uint32_t room = kind == RELEASED ? CAPACITY : CAPACITY - 1;
    if (used >= room) {
        droppingGesture = kind == PRESSED;
        return false;
    }
    const uint32_t slot = end % CAPACITY;
    pointerX[slot] = x;
    pointerY[slot] = y;
    pointerType[slot] = kind;
    pointerEnd.store(end + 1, std::memory_order_release);
    return true;
}

int32_t PointerRing::deliver(const Delivery& deliver) {
    const uint32_t start = pointerStart.load(std::memory_order_relaxed);
    const uint32_t end = pointerEnd.load(std::memory_order_acquire);
    for (uint32_t i = start; i != end; ++i) {
        const uint32_t slot = i % CAPACITY;
        deliver(pointerType[slot], pointerX[slot], pointerY[slot]);
    }
    // Touches stored after pointerEnd was read wait for the next call.
    pointerStart.store(end, std::memory_order_release);
    return int32_t(end - start);
}

}  // namespace nativewrappers::iphone
