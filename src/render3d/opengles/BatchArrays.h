// render3d::opengles batch arrays: what the 2D and sprite batches share when
// they fill their client-side arrays. Quads are four vertices drawn as two
// triangles (0-3-1 and 1-3-2); colours enter as 0xAARRGGBB and are stored
// R, G, B, A per vertex, as glColorPointer reads unsigned bytes.
#pragma once

#include <cstdint>

#include "JArray.h"

namespace render3d::opengles {

// Fills indices[0 .. 6 * quads) with the two triangles of each quad.
inline void fillQuadIndices(JArray<short>& indices, int32_t quads) {
    for (int32_t i = 0; i < quads; ++i) {
        const int32_t v = 4 * i;
        short* q = &indices[6 * i];
        q[0] = short(v);
        q[1] = short(v + 3);
        q[2] = short(v + 1);
        q[3] = short(v + 1);
        q[4] = short(v + 3);
        q[5] = short(v + 2);
    }
}

// Writes argb as the colour of `vertices` vertices from rgba on (4 bytes a
// vertex).
inline void putVertexColours(signed char* rgba, int32_t vertices, int32_t argb) {
    for (int32_t c = 0; c < vertices; ++c) {
        rgba[4 * c] = static_cast<signed char>(argb >> 16);
        rgba[4 * c + 1] = static_cast<signed char>(argb >> 8);
        rgba[4 * c + 2] = static_cast<signed char>(argb);
        rgba[4 * c + 3] = static_cast<signed char>(argb >> 24);
    }
}

}  // namespace render3d::opengles
