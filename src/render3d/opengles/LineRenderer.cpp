/*
 * Gathers coloured line segments in client memory and draws them with a single call. render2D
 * makes room by flushing a full batch, then addLine writes two end points and their colours at the
 * slot given by count. flush binds its material, points GL at the two arrays, draws and resets
 * count, so the last lines need a closing flush from the caller.
 */
#include "render3d/opengles/LineRenderer.h"

#include <GLES/gl.h>

#include "java/nio/ByteBuffer.h"
#include "java/nio/FloatBuffer.h"
#include "javax/microedition/khronos/opengles/GL11.h"
#include "render3d/opengles/BatchArrays.h"
#include "render3d/opengles/RendererGLES.h"

namespace render3d::opengles {

LineRenderer* LineRenderer::VELMinvokeconstructor(RendererGLES* owner) {
    renderer = owner;
    vertices = JavaPtr<JArray<float>>(new JArray<float>(CAPACITY * 6));
    colors = JavaPtr<JArray<signed char>>(new JArray<signed char>(CAPACITY * 8));
    vertexBuffer = java::nio::FloatBuffer::wrap(vertices);
    colorBuffer = java::nio::ByteBuffer::wrap(colors);
    return this;
}

void LineRenderer::freeJ() {
    renderer = nullptr;
}

void LineRenderer::render2D(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                            int32_t argb) {
    if (count >= CAPACITY) {
        flush();
    }
    addLine(x1, y1, z1, x2, y2, z2, argb);
}

void LineRenderer::addLine(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                           int32_t argb) {
    float* v = &(*vertices)[count * 6];
    v[0] = float(x1), v[1] = float(y1), v[2] = float(z1);
    v[3] = float(x2), v[4] = float(y2), v[5] = float(z2);
    putVertexColours(&(*colors)[count * 8], 2, argb);
    ++count;
}

void LineRenderer::flush() {
    if (count == 0) {
        return;
    }
    RendererGLES::GL11Ref gl = renderer->getGL();
    renderer->bindMaterial(1);
    gl->jglVertexPointer(3, GL_FLOAT, 0, vertexBuffer);
    gl->jglColorPointer(4, GL_UNSIGNED_BYTE, 0, colorBuffer);
    gl->jglDrawArrays(GL_LINES, 0, count * 2);
    // GL reads client arrays during the draw call, so the slots may be reused from here on.
    count = 0;
}

}  // namespace render3d::opengles
