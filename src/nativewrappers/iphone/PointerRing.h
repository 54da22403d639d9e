// PointerRing: the touches the UI thread hands to the service (MIDlet) thread
// when the threaded-input mode is on. One writer (the UI thread: store) and
// one reader (the service thread: deliver); no lock. A slot is written before
// pointerEnd is advanced with release, and read after pointerEnd is loaded
// with acquire, so the reader never sees half a touch. pointerStart and
// pointerEnd count touches taken and delivered (wrapping 32-bit counts); a
// touch's slot is its count modulo CAPACITY, so all CAPACITY slots are used.
//
// Full ring, as the game canvas's queue: the last free slot is kept for a
// release, so a gesture that was taken is always ended; a press that finds
// no room is dropped together with its drags and its release, so no release
// arrives without its press; a drag that finds no room is dropped (the newest
// is lost, the waiting ones keep their order).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace nativewrappers::iphone {

class PointerRing {
  public:
    static constexpr int32_t CAPACITY = 1024;
    static_assert((CAPACITY & (CAPACITY - 1)) == 0, "counts wrap onto whole rings");
    static constexpr int8_t PRESSED = 1;
    static constexpr int8_t DRAGGED = 2;
    static constexpr int8_t RELEASED = 3;

    using Delivery = std::function<void(int8_t kind, int32_t x, int32_t y)>;

    // Empties the ring; only while neither thread uses it.
    void reset();
    // UI thread: queues one touch (x, y in view points); false when dropped.
    bool store(int8_t kind, int32_t x, int32_t y);
    // Service thread: hands every waiting touch, oldest first, to `deliver`;
    // answers how many.
    int32_t deliver(const Delivery& deliver);
    // Touches waiting now (either thread).
    int32_t waiting() const;

  private:
    int32_t pointerX[CAPACITY] = {};
    int32_t pointerY[CAPACITY] = {};
    int8_t pointerType[CAPACITY] = {};
    std::atomic<uint32_t> pointerStart{0};
    std::atomic<uint32_t> pointerEnd{0};
    // Writer only: a press was dropped, and its drags and release go too.
    bool droppingGesture = false;
};

}  // namespace nativewrappers::iphone
