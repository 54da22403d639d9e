/*
 * Copies each frame into a spare buffer and swaps indices through one atomic, so back_, middle_
 * and front_ stay a permutation of 0, 1 and 2.
 */
#include "platform/DesktopFrameSink.h"

#include <algorithm>

namespace platform {

DesktopFrameSink::DesktopFrameSink() {
    for (auto& buffer : buffers_) {
        buffer.assign(PIXELS, 0xFF000000u);
    }
}

void DesktopFrameSink::presentFrame(const uint32_t* topRowFirst) {
    std::copy(topRowFirst, topRowFirst + PIXELS, buffers_[back_].begin());
    // Release: the copy is visible to whoever acquires the index.
    back_ = middle_.exchange(back_ | FRESH, std::memory_order_acq_rel) & 3u;
}

const uint32_t* DesktopFrameSink::takeLatest() {
    if ((middle_.load(std::memory_order_acquire) & FRESH) == 0) {
        return nullptr;
    }
    // Storing front_ without FRESH marks the slot as seen: after the first present, middle_ 4
    // becomes 2 and front_ becomes 0.
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 3u;
    return buffers_[front_].data();
}

}  // namespace platform
