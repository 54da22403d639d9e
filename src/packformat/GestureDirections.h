// packformat::GestureDirections: the direction arithmetic of trick strokes, shared
// by the recogniser (game::Gesture) and the pack builder's gesture kind, so a
// template built from a drawn shape holds exactly the codes a finger drawing
// it produces. Plain integers, no runtime: the pack builder includes it too.
//
// Direction codes are 0 to 7, one per 45-degree sector counted from +x
// towards +y (screen y grows downwards): 0 right, 2 down, 4 left, 6 up, odd
// codes the diagonals between. Pixels are grouped on an 8-pixel grid; every
// STEP_SAMPLES-th touch sample takes one direction step.
#pragma once

#include <cstdint>

namespace packformat {

struct GestureDirections {
    static constexpr int32_t GRID = 8;
    static constexpr int32_t STEP_SAMPLES = 6;
    static constexpr int32_t MAX_CODES = 64;
    // cos and sin of 22.5 degrees in 10-bit fixed point.
    static constexpr int32_t COS_22_5 = 946;
    static constexpr int32_t SIN_22_5 = 392;

    // 32-bit products that wrap as the game's integer arithmetic does.
    static constexpr int32_t mul32(int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    }

    // The code of the direction vector (dx, dy): the vector is turned by 22.5
    // degrees so each sector's borders fall on the axes and diagonals. (0, 0)
    // gives 1.
    static constexpr int32_t sectorOf(int32_t dx, int32_t dy) {
        int32_t a = mul32(dy, COS_22_5) + mul32(dx, SIN_22_5);
        int32_t b = mul32(dx, COS_22_5) - mul32(dy, SIN_22_5);
        if (b >= 0 && a >= 0) {
            return b <= a ? 1 : 0;
        }
        if (b < 0 && a >= 0) {
            return a < -b ? 3 : 2;
        }
        if (b < 0) {
            return -b > -a ? 4 : 5;
        }
        return b > -a ? 7 : 6;
    }

    // The angular distance of two codes, 0 to 4 for codes 0 to 7.
    static constexpr int32_t sectorDistance(int32_t a, int32_t b) {
        int32_t d = a - b < 0 ? b - a : a - b;
        return d > 4 ? 8 - d : d;
    }

    // The direction of one step from the grid offsets summed over its samples,
    // scaled to 10-bit fixed point and divided by 5 (rounding towards 0) as the
    // recorded templates were.
    static constexpr int32_t stepSector(int32_t accumulatedX, int32_t accumulatedY) {
        return sectorOf(mul32(accumulatedX, 1024) / 5, mul32(accumulatedY, 1024) / 5);
    }
};

}  // namespace packformat
