// render3d::opengles::RectRenderer: the batch of filled, vertex-coloured 2D
// rectangles, drawn from client-side arrays with one glDrawElements. Colours
// enter as 0xAARRGGBB and are stored R, G, B, A per corner. Holds its
// renderer without owning it. Game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::nio {
class ByteBuffer;
class ShortBuffer;
}  // namespace java::nio

namespace render3d::opengles {

class RendererGLES;

class RectRenderer : public java::lang::Object {
  public:
    VX_CLASS(RectRenderer, java::lang::Object, "render3d.opengles.RectRenderer")

    static constexpr int32_t CAPACITY = 64;
    static constexpr int32_t INDICES_PER_RECT = 6;

    RectRenderer() noexcept = default;
    RectRenderer* VELMinvokeconstructor(RendererGLES* renderer);

    virtual void freeJ();
    // Pixels; argb 0xAARRGGBB. Flushes first when full.
    virtual void render2D(int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb);
    virtual void flush();
    virtual void addRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb);

    JavaPtr<JArray<short>> indices;
    JavaPtr<JArray<short>> vertices;
    JavaPtr<JArray<signed char>> colors;
    JavaPtr<java::nio::ShortBuffer> indexBuffer;
    JavaPtr<java::nio::ShortBuffer> vertexBuffer;
    JavaPtr<java::nio::ByteBuffer> colorBuffer;
    int32_t count = 0;
    RendererGLES* renderer = nullptr;
};

}  // namespace render3d::opengles
