// Test helper of the render tests: the cells of a GL state table (id 28, three
// columns: capability, 1 for a client array, 0) with one row for each state
// the renderer's cache switches, in the rows the renderer expects.
#pragma once

#include <GLES/gl.h>

#include <cstdint>
#include <vector>

namespace vxtest {

// clang-format off
inline std::vector<int64_t> glStateCells() {
    return {GL_LIGHTING,            0, 0,
            GL_DEPTH_TEST,          0, 0,
            GL_FOG,                 0, 0,
            GL_BLEND,               0, 0,
            GL_CULL_FACE,           0, 0,
            GL_POLYGON_OFFSET_FILL, 0, 0,
            GL_VERTEX_ARRAY,        1, 0,
            GL_NORMAL_ARRAY,        1, 0,
            GL_COLOR_ARRAY,         1, 0};
}
// clang-format on

}  // namespace vxtest
