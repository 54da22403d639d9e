// render3d::opengles::ImageRenderer: the batch of textured 2D quads. Quads of
// one texture collect in a 16-bit vertex array (x, y, z, u, v per corner;
// texture coordinates are texels times FTOI / texture size) and go to GL in
// one glDrawElements from two buffer objects made at the first flush. A new
// texture or a full batch flushes first. Holds its renderer without owning
// it (freeJ lets go). Game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::nio {
class ShortBuffer;
}

namespace render3d::opengles {

class RendererGLES;

class ImageRenderer : public java::lang::Object {
  public:
    VX_CLASS(ImageRenderer, java::lang::Object, "render3d.opengles.ImageRenderer")

    static constexpr int32_t CAPACITY = 128;
    static constexpr int32_t INDICES_PER_QUAD = 6;
    // Positions of a quad's values; z (2, 7, 12, 17) stays 0.
    static constexpr int32_t OVT_X0 = 0, OVT_Y0 = 1, OVT_U0 = 3, OVT_V0 = 4;
    static constexpr int32_t OVT_X1 = 5, OVT_Y1 = 6, OVT_U1 = 8, OVT_V1 = 9;
    static constexpr int32_t OVT_X2 = 10, OVT_Y2 = 11, OVT_U2 = 13, OVT_V2 = 14;
    static constexpr int32_t OVT_X3 = 15, OVT_Y3 = 16, OVT_U3 = 18, OVT_V3 = 19;
    static constexpr int32_t OVT_STRIDE = 20;
    static constexpr float FTOI = 4096.0f;

    ImageRenderer() noexcept = default;
    ImageRenderer* VELMinvokeconstructor(RendererGLES* renderer);
    // The statics are compile-time constants: nothing to make.
    static void ImageRenderer_globalStaticCreate() {}

    virtual void freeJ();
    // texture: resource id; destination in pixels, source (u, v, uw, vh) in
    // texels. A texture that fails to bind queues nothing.
    virtual void render2D(int32_t texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                          int32_t v, int32_t uw, int32_t vh);
    // Draws and empties the batch; no GL call when it is empty.
    virtual void flush();
    virtual void addOverlay(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                            int32_t uw, int32_t vh, float uScale, float vScale);

    int32_t count = 0;
    RendererGLES* renderer = nullptr;
    int32_t indexBufferName = 0;
    int32_t vertexBufferName = 0;
    JavaPtr<JArray<short>> vertices;
    JavaPtr<JArray<short>> indices;
    JavaPtr<java::nio::ShortBuffer> vertexBuffer;
    JavaPtr<java::nio::ShortBuffer> indexBuffer;
};

}  // namespace render3d::opengles
