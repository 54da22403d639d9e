/*
 * Queues textured 2D quads in memory and hands them to GL as one indexed triangle list. render2D
 * flushes when the texture changes or the batch is full, binds the texture and lets addOverlay
 * write four corners at the slot given by count. flush uploads the filled part, draws it and sets
 * count back to 0, so the last quads need one more flush from the caller. The texture is whichever
 * one the renderer has bound; it is not stored with the quads.
 */
#include "render3d/opengles/ImageRenderer.h"

#include <GLES/gl.h>

#include "java/nio/ShortBuffer.h"
#include "javax/microedition/khronos/opengles/GL11.h"
#include "render3d/opengles/BatchArrays.h"
#include "render3d/opengles/RendererGLES.h"

namespace render3d::opengles {

namespace {

// Java's float-to-int conversion: NaN gives 0, out-of-range values saturate.
int32_t javaFloatToInt(float f) {
    if (f != f) {
        return 0;
    }
    // The literal rounds to 2147483648 as a float, the first value too large for int32_t, and
    // casting that would be undefined.
    if (f >= 2147483647.0f) {
        return INT32_MAX;
    }
    if (f <= -2147483648.0f) {
        return INT32_MIN;
    }
    return int32_t(f);
}

}  // namespace

ImageRenderer* ImageRenderer::VELMinvokeconstructor(RendererGLES* owner) {
    renderer = owner;
    vertices = JavaPtr<JArray<short>>(new JArray<short>(CAPACITY * OVT_STRIDE));
    indices = JavaPtr<JArray<short>>(new JArray<short>(CAPACITY * INDICES_PER_QUAD));
    fillQuadIndices(*indices, CAPACITY);
    vertexBuffer = java::nio::ShortBuffer::wrap(vertices);
    indexBuffer = java::nio::ShortBuffer::wrap(indices);
    return this;
}

void ImageRenderer::freeJ() {
    renderer = nullptr;
}

void ImageRenderer::render2D(int32_t texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                             int32_t v, int32_t uw, int32_t vh) {
    // The queued quads have to be drawn before the bind below replaces their texture.
    if (renderer->getCurrentTexture(GL_TEXTURE0) != texture) {
        flush();
    }
    if (count >= CAPACITY) {
        flush();
    }
    RendererGLES::TextureRef info = renderer->vlptr_bindTexture(texture, 1, GL_TEXTURE0);
    if (info == nullptr) {
        return;
    }
    addOverlay(x, y, w, h, u, v, uw, vh, info->uScale, info->vScale);
}

void ImageRenderer::addOverlay(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                               int32_t uw, int32_t vh, float uScale, float vScale) {
    // A scale of 1/256 gives 16 units per texel, so texel 32 is stored as 512, which is 512 / 4096
    // = 0.125 of the texture.
    const int32_t su = javaFloatToInt(uScale * FTOI);
    const int32_t sv = javaFloatToInt(FTOI * vScale);
    const short left = short(u * su), right = short((u + uw) * su);
    const short top = short(v * sv), bottom = short((v + vh) * sv);
    short* q = &(*vertices)[count * OVT_STRIDE];
    q[OVT_X0] = short(x), q[OVT_Y0] = short(y), q[OVT_U0] = left, q[OVT_V0] = top;
    q[OVT_X1] = short(x + w), q[OVT_Y1] = short(y), q[OVT_U1] = right, q[OVT_V1] = top;
    q[OVT_X2] = short(x + w), q[OVT_Y2] = short(y + h), q[OVT_U2] = right, q[OVT_V2] = bottom;
    q[OVT_X3] = short(x), q[OVT_Y3] = short(y + h), q[OVT_U3] = left, q[OVT_V3] = bottom;
    ++count;
}

void ImageRenderer::flush() {
    if (count == 0) {
        return;
    }
    RendererGLES::GL11Ref gl = renderer->getGL();
    renderer->applyUVInvScale(GL_TEXTURE0, FTOI);
    // The first flush allocates room for all 128 quads, so later ones can overwrite just the used
    // front part.
    if (indexBufferName == 0) {
        indexBufferName = renderer->getNextBuffer();
        vertexBufferName = renderer->getNextBuffer();
        gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBufferName);
        gl->jglBufferData(GL_ELEMENT_ARRAY_BUFFER, indices->length * 2, indexBuffer,
                          GL_STATIC_DRAW);
        gl->jglBindBuffer(GL_ARRAY_BUFFER, vertexBufferName);
        gl->jglBufferData(GL_ARRAY_BUFFER, vertices->length * 2, vertexBuffer, GL_STATIC_DRAW);
    } else {
        gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBufferName);
        gl->jglBindBuffer(GL_ARRAY_BUFFER, vertexBufferName);
        gl->jglBufferSubData(GL_ARRAY_BUFFER, 0, OVT_STRIDE * count * 2, vertexBuffer);
    }
    renderer->bindMaterial(0);
    // A corner is five shorts, hence the stride of 10 bytes; the last argument is a byte offset
    // into the bound vertex buffer.
    gl->jglVertexPointer(3, GL_SHORT, 10, OVT_X0 * 2);
    gl->jglTexCoordPointer(2, GL_SHORT, 10, OVT_U0 * 2);
    gl->jglDrawElements(GL_TRIANGLES, count * INDICES_PER_QUAD, GL_UNSIGNED_SHORT, 0);
    renderer->resetUVTransform(GL_TEXTURE0);
    // With a buffer still bound, GL would take client arrays such as LineRenderer's for offsets
    // into it.
    gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl->jglBindBuffer(GL_ARRAY_BUFFER, 0);
    count = 0;
}

}  // namespace render3d::opengles
