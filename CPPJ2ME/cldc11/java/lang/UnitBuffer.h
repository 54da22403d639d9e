// java::lang unit buffers: the UTF-16 storage behind String and StringBuffer.
// A buffer of n units is allocated with one more, zeroed, so that it always
// ends in 0; its owner releases it with std::free. A failed allocation throws
// std::bad_alloc.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

namespace java::lang {

// n + 1 zeroed UTF-16 units (n >= 0).
inline unsigned short* allocateUnits(int32_t n) {
    auto* buffer = static_cast<unsigned short*>(
        std::calloc(static_cast<size_t>(n) + 1, sizeof(unsigned short)));
    if (buffer == nullptr) {
        throw std::bad_alloc();
    }
    return buffer;
}

}  // namespace java::lang
