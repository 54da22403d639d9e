/*
 * Gathers particles into one array of quads and draws them with one indexed call.
 * renderPointSprite first draws what is queued if the key differs or the batch is full, then
 * records texture and material and lets addSprite write four corners at slot count. flush draws
 * with the recorded texture and material and sets count back to 0. onCameraChanged must have
 * supplied the camera's axes before 3D sprites are added, because corners are computed then and
 * not when the batch is drawn.
 */
#include "render3d/opengles/ParticleRenderer.h"

#include <GLES/gl.h>

#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/math/FM.h"
#include "java/nio/ByteBuffer.h"
#include "java/nio/FloatBuffer.h"
#include "java/nio/ShortBuffer.h"
#include "javax/microedition/khronos/opengles/GL11.h"
#include "render3d/opengles/BatchArrays.h"
#include "render3d/opengles/RendererGLES.h"

namespace render3d::opengles {

using core::math::FM;

ParticleRenderer* ParticleRenderer::VELMinvokeconstructor(RendererGLES* owner) {
    renderer = owner;
    indices = JavaPtr<JArray<short>>(new JArray<short>(CAPACITY * 6));
    fillQuadIndices(*indices, CAPACITY);
    vertices = JavaPtr<JArray<float>>(new JArray<float>(CAPACITY * QUAD_FLOATS));
    colors = JavaPtr<JArray<signed char>>(new JArray<signed char>(CAPACITY * 16));
    indexBuffer = java::nio::ShortBuffer::wrap(indices);
    vertexBuffer = java::nio::FloatBuffer::wrap(vertices);
    colorBuffer = java::nio::ByteBuffer::wrap(colors);
    return this;
}

void ParticleRenderer::freeJ() {
    renderer = nullptr;
}

void ParticleRenderer::renderPointSprite(int32_t key, int32_t tex, int32_t size, int32_t x,
                                         int32_t y, int32_t z, int32_t mat, int32_t, int32_t argb) {
    // The queued quads belong to the texture and material recorded so far, so they go out before
    // either is replaced.
    if (key != currentKey) {
        flush();
    }
    if (count >= CAPACITY) {
        flush();
    }
    currentKey = key;
    texture = tex;
    material = mat;
    addSprite(x, y, z, size, argb);
}

void ParticleRenderer::onCameraChanged(const JavaPtr<core::Matrix33>& m) {
    for (int32_t row = 0; row < 3; ++row) {
        // Each camera axis becomes a column, with axes 0 and 2 negated as in
        // RendererGLES::setCameraTransform; addSprite uses columns 0 and 1.
        billboard[3 * row] = -m->getAxisComponent(0, row);
        billboard[3 * row + 1] = m->getAxisComponent(1, row);
        billboard[3 * row + 2] = -m->getAxisComponent(2, row);
    }
}

void ParticleRenderer::addSprite(int32_t x, int32_t y, int32_t z, int32_t size, int32_t argb) {
    // Half the side is size / 16: a size of 1024 gives 64, so a 3D quad spans 128 units.
    int32_t half = (size << 6) >> FM::FIX;
    const int32_t offsets[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    float corners[4][3];
    float extent = 32767.0f;
    if (renderer->getMode() == RendererGLES::MODE_3D) {
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t ox = offsets[c][0] * half, oy = offsets[c][1] * half;
            for (int32_t row = 0; row < 3; ++row) {
                const int32_t d =
                    (billboard[3 * row] * ox + billboard[3 * row + 1] * oy) >> FM::FIX;
                corners[c][row] = float((row == 0 ? x : row == 1 ? y : z) + d);
            }
        }
    } else {
        // In 2D the half side shrinks ten times more: size 1600 gives 100, then 10, a square of 20
        // pixels.
        half /= 10;
        for (int32_t c = 0; c < 4; ++c) {
            corners[c][0] = float(x + offsets[c][0] * half);
            corners[c][1] = float(y + offsets[c][1] * half);
            corners[c][2] = 0.0f;
        }
        argb = -1;  // 2D particles are opaque white
        extent = 1.0f;
    }
    // 3D coordinates run to 32767 because the texture matrix divides by that number; in 2D the
    // matrix is the identity, so 1 already spans the texture.
    const float uv[4][2] = {{0, 0}, {extent, 0}, {extent, extent}, {0, extent}};
    float* q = &(*vertices)[count * QUAD_FLOATS];
    for (int32_t c = 0; c < 4; ++c) {
        q[5 * c] = uv[c][0];
        q[5 * c + 1] = uv[c][1];
        q[5 * c + 2] = corners[c][0];
        q[5 * c + 3] = corners[c][1];
        q[5 * c + 4] = corners[c][2];
    }
    putVertexColours(&(*colors)[count * 16], 4, argb);
    ++count;
}

void ParticleRenderer::flush() {
    if (count == 0) {
        return;
    }
    RendererGLES::GL11Ref gl = renderer->getGL();
    renderer->disableState(RendererGLES::STATE_FRAME);
    renderer->vlptr_bindTexture(texture, 2, GL_TEXTURE0);
    const int32_t mask = renderer->bindMaterial(material);
    // The names are taken at the first draw and the storage holds a full batch: a quad needs 6
    // shorts (12 bytes), 20 floats (80 bytes) and 16 colour bytes.
    if (indexBufferName == 0) {
        indexBufferName = renderer->getNextBuffer();
        vertexBufferName = renderer->getNextBuffer();
        colorBufferName = renderer->getNextBuffer();
        gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBufferName);
        gl->jglBufferData(GL_ELEMENT_ARRAY_BUFFER, CAPACITY * 12, indexBuffer, GL_DYNAMIC_DRAW);
        gl->jglBindBuffer(GL_ARRAY_BUFFER, colorBufferName);
        gl->jglBufferData(GL_ARRAY_BUFFER, CAPACITY * 16, colorBuffer, GL_DYNAMIC_DRAW);
        gl->jglBindBuffer(GL_ARRAY_BUFFER, vertexBufferName);
        gl->jglBufferData(GL_ARRAY_BUFFER, CAPACITY * 80, vertexBuffer, GL_DYNAMIC_DRAW);
    }
    if (renderer->getMode() == RendererGLES::MODE_3D) {
        renderer->applyDefaultUVScale(GL_TEXTURE0);
    }
    gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBufferName);
    gl->jglBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, count * 12, indexBuffer);
    gl->jglBindBuffer(GL_ARRAY_BUFFER, vertexBufferName);
    gl->jglBufferSubData(GL_ARRAY_BUFFER, 0, count * 80, vertexBuffer);
    // A vertex is 5 floats or 20 bytes, and the position follows two texture coordinates, hence
    // byte 8. Both numbers are offsets into the bound buffer.
    gl->jglTexCoordPointer(2, GL_FLOAT, 20, 0);
    gl->jglVertexPointer(3, GL_FLOAT, 20, 8);
    if ((mask & RendererGLES::STREAM_COLORS) != 0) {
        gl->jglBindBuffer(GL_ARRAY_BUFFER, colorBufferName);
        gl->jglBufferSubData(GL_ARRAY_BUFFER, 0, count * 16, colorBuffer);
        gl->jglColorPointer(4, GL_UNSIGNED_BYTE, 4, 0);
    }
    gl->jglDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, 0);
    // GL leaves the current colour undefined after a draw with a colour array, so it is set to
    // white for what follows.
    gl->jglColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    count = 0;
    renderer->enableState(RendererGLES::STATE_FRAME);
}

}  // namespace render3d::opengles
