// render3d::opengles::LineRenderer: the batch of vertex-coloured lines (2D
// pixels or 3D world units), drawn from client-side float arrays with one
// glDrawArrays(GL_LINES). Holds its renderer without owning it. Game loop
// thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::nio {
class ByteBuffer;
class FloatBuffer;
}  // namespace java::nio

namespace render3d::opengles {

class RendererGLES;

class LineRenderer : public java::lang::Object {
  public:
    VX_CLASS(LineRenderer, java::lang::Object, "render3d.opengles.LineRenderer")

    static constexpr int32_t CAPACITY = 64;

    LineRenderer() noexcept = default;
    LineRenderer* VELMinvokeconstructor(RendererGLES* renderer);

    virtual void freeJ();
    // Flushes first when full; argb 0xAARRGGBB for both ends.
    virtual void render2D(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                          int32_t argb);
    virtual void flush();
    virtual void addLine(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                         int32_t argb);

    JavaPtr<java::nio::FloatBuffer> vertexBuffer;
    JavaPtr<java::nio::ByteBuffer> colorBuffer;
    JavaPtr<JArray<float>> vertices;
    JavaPtr<JArray<signed char>> colors;
    int32_t count = 0;
    RendererGLES* renderer = nullptr;
};

}  // namespace render3d::opengles
