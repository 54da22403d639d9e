// render3d::opengles::ParticleRenderer: the batch of textured, coloured
// particle quads. In 3D each quad faces the camera (the billboard matrix,
// FM fixed point, FIX 10); in 2D it is an upright square of pixels, opaque
// white. Quads of one sprite definition (key) collect until the key changes
// or the batch is full. Holds its renderer without owning it. Game loop
// thread only.
#pragma once

#include <array>
#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace core {
class Matrix33;
}

namespace java::nio {
class ByteBuffer;
class FloatBuffer;
class ShortBuffer;
}  // namespace java::nio

namespace render3d::opengles {

class RendererGLES;

class ParticleRenderer : public java::lang::Object {
  public:
    VX_CLASS(ParticleRenderer, java::lang::Object, "render3d.opengles.ParticleRenderer")

    static constexpr int32_t CAPACITY = 64;
    // Floats of a quad: 4 vertices of u, v, x, y, z.
    static constexpr int32_t QUAD_FLOATS = 20;

    ParticleRenderer() noexcept = default;
    ParticleRenderer* VELMinvokeconstructor(RendererGLES* renderer);

    virtual void freeJ();
    // size, x, y, z: FM fixed point; argb 0xAARRGGBB.
    virtual void renderPointSprite(int32_t key, int32_t texture, int32_t size, int32_t x, int32_t y,
                                   int32_t z, int32_t material, int32_t unused, int32_t argb);
    virtual void flush();
    // Rows of the billboard matrix from the camera orientation's axes.
    virtual void onCameraChanged(const JavaPtr<core::Matrix33>& orientation);
    virtual void addSprite(int32_t x, int32_t y, int32_t z, int32_t size, int32_t argb);

    JavaPtr<JArray<short>> indices;
    JavaPtr<java::nio::ShortBuffer> indexBuffer;
    JavaPtr<java::nio::FloatBuffer> vertexBuffer;
    JavaPtr<JArray<float>> vertices;
    JavaPtr<java::nio::ByteBuffer> colorBuffer;
    JavaPtr<JArray<signed char>> colors;
    int32_t vertexBufferName = 0;
    int32_t colorBufferName = 0;
    int32_t indexBufferName = 0;
    int32_t count = 0;
    int32_t currentKey = -1;
    int32_t texture = -1;
    int32_t material = 0;
    RendererGLES* renderer = nullptr;
    std::array<int32_t, 9> billboard{};
};

}  // namespace render3d::opengles
