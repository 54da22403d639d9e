// platform::blendOver: the software canvases' "colour laid over a pixel"
// (the status-bar text and the playlist's panels), for 32-bit pixels with
// alpha in the top byte; the three lower bytes blend alike, whatever their
// order. Pure; any thread. Header-only.
#pragma once

#include <cmath>
#include <cstdint>

namespace platform {

// colour's three colour bytes laid over target's with coverage a (0 keeps
// target, 1 gives colour); the result is opaque.
inline uint32_t blendOver(uint32_t target, uint32_t colour, float a) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float over = float((colour >> shift) & 0xFF);
        const float under = float((target >> shift) & 0xFF);
        out |= uint32_t(std::lround(under + (over - under) * a)) << shift;
    }
    return out;
}

}  // namespace platform
