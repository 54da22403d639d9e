// render3d::AbstractTriangleBuffer: caller-made geometry drawn by a
// triangle-buffer scene through the back end's drawTriangleBuffer. The scene
// draws only buffers whose enabled flag is set; what a buffer holds beyond
// that is its maker's. Game loop thread only.
#pragma once

#include "java/lang/Object.h"

namespace render3d {

class AbstractTriangleBuffer : public java::lang::Object {
  public:
    VX_CLASS(AbstractTriangleBuffer, Object, "render3d.AbstractTriangleBuffer")

    AbstractTriangleBuffer() noexcept = default;
    AbstractTriangleBuffer* VELMinvokeconstructor() { return this; }

    bool enabled = false;
};

}  // namespace render3d
