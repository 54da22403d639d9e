/*
 * Queues rectangles as four coloured corners each and draws them together. render2D empties a full
 * batch before addRect writes at slot count, so a direct caller of addRect must see to the room
 * itself; flush draws the queue and starts again at slot 0. The arrays go to GL as client
 * pointers, so no GL buffer may be bound at flush; RendererGLES::begin2D unbinds them.
 */
#include "render3d/opengles/RectRenderer.h"

#include <GLES/gl.h>

#include "java/nio/ByteBuffer.h"
#include "java/nio/ShortBuffer.h"
#include "javax/microedition/khronos/opengles/GL11.h"
#include "render3d/opengles/BatchArrays.h"
#include "render3d/opengles/RendererGLES.h"

namespace render3d::opengles {

RectRenderer* RectRenderer::VELMinvokeconstructor(RendererGLES* owner) {
    renderer = owner;
    indices = JavaPtr<JArray<short>>(new JArray<short>(CAPACITY * INDICES_PER_RECT));
    fillQuadIndices(*indices, CAPACITY);
    vertices = JavaPtr<JArray<short>>(new JArray<short>(CAPACITY * 12));
    colors = JavaPtr<JArray<signed char>>(new JArray<signed char>(CAPACITY * 16));
    indexBuffer = java::nio::ShortBuffer::wrap(indices);
    vertexBuffer = java::nio::ShortBuffer::wrap(vertices);
    colorBuffer = java::nio::ByteBuffer::wrap(colors);
    return this;
}

void RectRenderer::freeJ() {
    renderer = nullptr;
}

void RectRenderer::render2D(int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb) {
    if (count >= CAPACITY) {
        flush();
    }
    addRect(x, y, w, h, argb);
}

void RectRenderer::addRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb) {
    short* v = &(*vertices)[count * 12];
    // The corners run round the rectangle, narrowed to 16 bits: x 10, y 20, w 30, h 40 gives (10,
    // 20), (40, 20), (40, 60), (10, 60).
    const short corners[8] = {short(x),     short(y),     short(x + w), short(y),
                              short(x + w), short(y + h), short(x),     short(y + h)};
    for (int32_t c = 0; c < 4; ++c) {
        v[3 * c] = corners[2 * c];
        v[3 * c + 1] = corners[2 * c + 1];
        v[3 * c + 2] = 0;
    }
    putVertexColours(&(*colors)[count * 16], 4, argb);
    ++count;
}

void RectRenderer::flush() {
    if (count == 0) {
        return;
    }
    RendererGLES::GL11Ref gl = renderer->getGL();
    renderer->bindMaterial(1);
    gl->jglVertexPointer(3, GL_SHORT, 0, vertexBuffer);
    gl->jglColorPointer(4, GL_UNSIGNED_BYTE, 0, colorBuffer);
    gl->jglDrawElements(GL_TRIANGLES, count * INDICES_PER_RECT, GL_UNSIGNED_SHORT, indexBuffer);
    count = 0;
}

}  // namespace render3d::opengles
