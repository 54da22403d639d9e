// Bundle PNGs are outside data: any bytes decode to a consistent image or are
// refused with a reason.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto pixels = platform::Png::decode(data, size, "fuzz.png", error);
    if (pixels && pixels->rgba.size() != size_t(pixels->width) * size_t(pixels->height) * 4) {
        std::abort();
    }
    return 0;
}
