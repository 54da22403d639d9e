/*
 * Turns a mesh resource into an index and a vertex buffer in GL and draws them in three ways: with
 * the mesh's material, as a shadow, or with positions as texture coordinates. init loads the
 * bytes, lets readHeader check them, uploads both parts and sets loaded last; the draw methods
 * return at once while it is false. Drawing multiplies scale factors into the current matrix and
 * does not take them out again, so the caller has to save and restore the matrix around a draw.
 */
#include "render3d/opengles/Mesh.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/RM.h"
#include "java/nio/ByteBuffer.h"
#include "java/util/Vector.h"
#include "javax/microedition/khronos/opengles/GL11.h"
#include "platform/Log.h"
#include "render3d/opengles/DetailMapper.h"
#include "render3d/opengles/RendererGLES.h"

using core::RM;
using java::nio::ByteBuffer;

namespace render3d::opengles {

namespace {

constexpr int32_t STREAM_POSITIONS = RendererGLES::STREAM_POSITIONS;
constexpr int32_t STREAM_NORMALS = RendererGLES::STREAM_NORMALS;
constexpr int32_t STREAM_UV0 = RendererGLES::STREAM_UV0;
constexpr int32_t STREAM_UV1 = RendererGLES::STREAM_UV1;
constexpr int32_t STREAM_COLORS = RendererGLES::STREAM_COLORS;
constexpr int32_t SHADOW_MATERIAL = 2;

// Big-endian reads that never pass the end: a short resource fails the
// header instead of reading past it.
class HeaderReader {
  public:
    HeaderReader(const signed char* bytes, int64_t length) : p(bytes), n(length) {}
    // Comparing with the bytes left, not with at + count, keeps a huge count from overflowing. A
    // failed skip leaves the position alone and clears ok, which nothing sets again, so one good()
    // test after many reads covers them together.
    bool skip(int64_t count) {
        if (count < 0 || count > n - at) {
            ok = false;
            return false;
        }
        at += count;
        return true;
    }
    uint32_t u32() {
        return uint32_t(byte(0)) << 24 | uint32_t(byte(1)) << 16 | uint32_t(byte(2)) << 8 |
               take(3, 4);
    }
    int32_t i32() { return int32_t(u32()); }
    int32_t u16() { return int32_t(byte(0) << 8 | take(1, 2)); }
    int32_t i16() { return int16_t(u16()); }
    float f32() {
        uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    bool good() const { return ok; }
    int64_t position() const { return at; }

  private:
    // Bytes past the end read as 0, so a truncated value is still defined; the skip in take marks
    // the failure.
    uint32_t byte(int64_t k) const { return at + k < n ? uint8_t(p[at + k]) : 0; }
    uint32_t take(int64_t last, int64_t size) {
        uint32_t v = byte(last);
        skip(size);
        return v;
    }
    const signed char* p;
    int64_t n;
    int64_t at = 0;
    bool ok = true;
};

void refuseMesh(int32_t resource, const char* why) {
    platform::Log::write("Mesh: resource %d refused: %s", resource, why);
}

// Positive and finite is required because the position scale is used as a divisor when drawing;
// the first test also rejects NaN.
bool goodScale(float s) {
    return std::isfinite(s) && s > 0.0f;
}

}  // namespace

Mesh::~Mesh() = default;

int32_t Mesh::getGLByteWidth(int32_t glType) {
    switch (glType) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
            return 2;
        case GL_FIXED:
        case GL_FLOAT:
            return 4;
        default:
            return 0;
    }
}

int32_t Mesh::getGLTypeFromResType(int32_t resourceType) {
    switch (resourceType) {
        case 2:
            return GL_BYTE;
        case 3:
            return GL_SHORT;
        case 4:
            return GL_FIXED;
        case 8:
            return GL_UNSIGNED_BYTE;
        case 13:
            return GL_UNSIGNED_SHORT;
        case 16:
            return GL_FLOAT;
        default:
            return 0;
    }
}

// Fields are stored as they are read, so after a refusal they may hold a mix of old and new
// values; init relies on the result and leaves loaded false.
bool Mesh::readHeader(int32_t resource) {
    const int64_t length = data == nullptr ? 0 : data->length;
    HeaderReader in(length > 0 ? &(*data)[0] : nullptr, length);
    flags = in.i32();
    indexCount = in.i32();
    // The count is tested before it is used to skip, and doubled in 64 bits so that a large value
    // cannot wrap.
    if (!in.good() || indexCount < 0 || int64_t(indexCount) * 2 > length) {
        refuseMesh(resource, "index count");
        return false;
    }
    // Three indices take 6 bytes plus 2 of padding, so the next field starts on a multiple of
    // four.
    in.skip(2 * int64_t(indexCount) + (indexCount & 1) * 2);
    stride = in.u16();
    positionType = getGLTypeFromResType(in.u16());
    positionOffset = in.u16();
    positionScale = in.f32();
    normalType = getGLTypeFromResType(in.u16());
    normalOffset = in.u16();
    // The scale of the normals is read just to step over it, as is that of the colours below.
    in.f32();
    texCoord0Type = getGLTypeFromResType(in.u16());
    texCoord0Offset = in.u16();
    texCoord0Scale = in.f32();
    texCoord1Type = getGLTypeFromResType(in.u16());
    texCoord1Offset = in.u16();
    texCoord1Scale = in.f32();
    colorType = getGLTypeFromResType(in.u16());
    colorOffset = in.u16();
    in.f32();
    const int32_t padCount = in.i16();
    if (padCount > 0) {
        in.skip(padCount);
    }
    vertexCount = in.i32();
    if (!in.good()) {
        refuseMesh(resource, "header past the end of the resource");
        return false;
    }
    const int64_t vertexBytes = int64_t(vertexCount) * stride;
    // Indices are 16 bits wide and can address no more than 65536 vertices.
    if (vertexCount < 0 || vertexCount > 65536 || vertexBytes > length - in.position()) {
        refuseMesh(resource, "vertex count");
        return false;
    }
    // Counting back from the end: 40 vertices of 12 bytes in a 1000-byte resource start at 1000 -
    // 480 = 520.
    vertexDataOffset = int32_t(length - vertexBytes);
    // Each stream the flags name must lie inside the vertex.
    const struct {
        int32_t bit, type, offset, components;
    } streams[] = {{STREAM_POSITIONS, positionType, positionOffset, 3},
                   {STREAM_NORMALS, normalType, normalOffset, 3},
                   {STREAM_UV0, texCoord0Type, texCoord0Offset, 2},
                   {STREAM_UV1, texCoord1Type, texCoord1Offset, 2},
                   {STREAM_COLORS, colorType, colorOffset, 4}};
    for (const auto& s : streams) {
        // GL_SHORT positions at offset 4 end at 4 + 2 * 3 = 10, so they need a stride of at least
        // 10.
        if ((flags & s.bit) != 0 && s.offset + getGLByteWidth(s.type) * s.components > stride) {
            refuseMesh(resource, "stream offset past the stride");
            return false;
        }
    }
    if (!goodScale(positionScale) || !goodScale(texCoord0Scale) || !goodScale(texCoord1Scale)) {
        refuseMesh(resource, "scale");
        return false;
    }
    // GL fetches vertices by these values at draw time, so they are checked here once. The indices
    // start at byte 8, after flags and indexCount, and the skip above has shown that they lie
    // inside the data.
    for (int32_t i = 0; i < indexCount; ++i) {
        const int32_t index = uint8_t((*data)[8 + 2 * i]) | uint8_t((*data)[9 + 2 * i]) << 8;
        if (index >= vertexCount) {
            refuseMesh(resource, "index past the vertices");
            return false;
        }
    }
    return true;
}

void Mesh::init(RendererGLES* renderer, int32_t mat, int32_t meshResource) {
    material = mat;
    // Cleared first, so that a reload that fails does not go on drawing the earlier mesh.
    loaded = false;
    data = RM::getBytes(meshResource);
    indexDataOffset = 8;
    if (!readHeader(meshResource)) {
        // Makes getNumTriangles report 0 for a refused mesh.
        indexCount = 0;
        return;
    }
    buffer = ByteBuffer::wrap(data);
    // A reload keeps the names it has: new ones would leave the old buffers
    // in GL for good.
    if (vertexBuffer == 0) {
        vertexBuffer = renderer->getNextBuffer();
        indexBuffer = renderer->getNextBuffer();
    }
    gl = renderer->getGL();
    // The buffer's position selects where the upload starts, so it is moved once for the indices
    // and again for the vertices.
    buffer->position(indexDataOffset);
    gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    gl->jglBufferData(GL_ELEMENT_ARRAY_BUFFER, 2 * indexCount, buffer, GL_STATIC_DRAW);
    buffer->position(vertexDataOffset);
    gl->jglBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl->jglBufferData(GL_ARRAY_BUFFER, vertexCount * stride, buffer, GL_STATIC_DRAW);
    // A mesh with just the second texture set has it moved to the first, so render feeds it to
    // unit 0. This has to follow readHeader, which fills in both sets from the resource.
    if ((flags & (STREAM_UV0 | STREAM_UV1)) == STREAM_UV1) {
        texCoord0Type = texCoord1Type;
        texCoord0Offset = texCoord1Offset;
        texCoord0Scale = texCoord1Scale;
        flags = (flags & ~STREAM_UV1) | STREAM_UV0;
    }
    setColor(-1);
    loaded = true;
}

// The components are worked out once for glColor4f: 0x80FF0000 gives alpha 128 / 255, red 1, green
// and blue 0. The alpha shift is unsigned so that the top bit is not spread.
void Mesh::setColor(int32_t c) {
    color = c;
    alpha = float(uint32_t(c) >> 24) / 255.0f;
    red = float((c >> 16) & 0xFF) / 255.0f;
    green = float((c >> 8) & 0xFF) / 255.0f;
    blue = float(c & 0xFF) / 255.0f;
}

// GL reads GL_FIXED as 16.16, so a stored 1024 arrives as 1024 / 65536 and the first factor brings
// back 1024. With a positionScale of 512 the second factor is 2, and a stored 512 becomes 1024.
// Both go into the current matrix, which must be the modelview.
void Mesh::scalePositions() {
    if (positionType == GL_FIXED) {
        gl->jglScalef(65536.0f, 65536.0f, 65536.0f);
    }
    if (positionScale != 1024.0f) {
        const float s = 1024.0f / positionScale;
        gl->jglScalef(s, s, s);
    }
}

void Mesh::render(RendererGLES* renderer) {
    if (!loaded) {
        return;
    }
    const int32_t materialMask = renderer->bindMaterial(material);
    // Leaving here, before the matrix and colour are touched, means a material that cannot be
    // bound changes neither.
    if (materialMask < 0) {
        return;
    }
    // A stream is used when the material asks for it and the mesh has it.
    const int32_t mask = materialMask & flags;
    gl = renderer->getGL();
    if (color != -1) {
        gl->jglColor4f(red, green, blue, alpha);
    }
    scalePositions();
    gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    gl->jglBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if ((mask & STREAM_POSITIONS) != 0) {
        gl->jglVertexPointer(3, positionType, stride, positionOffset);
    }
    if ((mask & STREAM_NORMALS) != 0) {
        gl->jglNormalPointer(normalType, stride, normalOffset);
    }
    // The client unit goes through the renderer's cache, so the cache and GL
    // agree on it afterwards.
    const bool scaled1 = (mask & STREAM_UV1) != 0 && texCoord1Scale != 1.0f;
    if ((mask & STREAM_UV1) != 0) {
        if (scaled1) {
            renderer->applyUVInvScale(GL_TEXTURE1, texCoord1Scale);
        }
        renderer->setActiveTexture(GL_TEXTURE1);
        gl->jglTexCoordPointer(2, texCoord1Type, stride, texCoord1Offset);
    }
    // 32767 matches the renderer's default texture matrix, so such a mesh needs no change to it.
    // The flag is kept so that the reset after the draw undoes exactly what was applied.
    const bool scaled0 = (mask & STREAM_UV0) != 0 && texCoord0Scale != 32767.0f;
    if ((mask & STREAM_UV0) != 0) {
        if (scaled0) {
            renderer->applyUVInvScale(GL_TEXTURE0, texCoord0Scale);
        }
        renderer->setActiveTexture(GL_TEXTURE0);
        gl->jglTexCoordPointer(2, texCoord0Type, stride, texCoord0Offset);
    }
    if ((mask & STREAM_COLORS) != 0) {
        gl->jglColorPointer(4, colorType, stride, colorOffset);
    }
    gl->jglDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, 0);
    if (scaled1) {
        renderer->resetUVTransform(GL_TEXTURE1);
    }
    if (scaled0) {
        renderer->resetUVTransform(GL_TEXTURE0);
    }
    // Drawing with a colour array leaves GL's current colour undefined, and setColor's tint would
    // carry over to the next mesh, so both cases end in white.
    if (color != -1 || (mask & STREAM_COLORS) != 0) {
        gl->jglColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void Mesh::renderShadow(RendererGLES* renderer) {
    if (!loaded) {
        return;
    }
    const int32_t materialMask = renderer->bindMaterial(SHADOW_MATERIAL);
    if (materialMask < 0) {
        return;
    }
    gl = renderer->getGL();
    // The mesh's own colour is left out, so the shadow looks the same whatever setColor was given.
    gl->jglColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    scalePositions();
    gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    gl->jglBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if ((materialMask & flags & STREAM_POSITIONS) != 0) {
        gl->jglVertexPointer(3, positionType, stride, positionOffset);
    }
    gl->jglDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, 0);
}

// Binds no material, so the caller has to set up the texture and state first. Both the modelview
// and the texture matrix are scaled and stay so on return.
void Mesh::renderProjective(RendererGLES* renderer, int32_t) {
    if (!loaded) {
        return;
    }
    gl = renderer->getGL();
    // The two steps of scalePositions in one factor, since it is needed for both matrices. For
    // GL_SHORT and a positionScale of 512, s is 2: a stored 512 becomes 1024 in the modelview and
    // 1.0 as a texture coordinate.
    const float s = (positionType == GL_FIXED ? 65536.0f : 1.0f) *
                    (positionScale != 1024.0f ? 1024.0f / positionScale : 1.0f);
    gl->jglScalef(s, s, s);
    gl->jglMatrixMode(GL_TEXTURE);
    gl->jglScalef(s / 1024.0f, s / 1024.0f, s / 1024.0f);
    gl->jglMatrixMode(GL_MODELVIEW);
    // Enabled for this draw alone and switched off below, so later meshes keep their own depth.
    gl->jglEnable(GL_POLYGON_OFFSET_FILL);
    gl->jglPolygonOffset(-2.0f, 2.0f);
    gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    gl->jglBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl->jglVertexPointer(3, positionType, stride, positionOffset);
    renderer->setActiveTexture(GL_TEXTURE0);
    // The same bytes serve as vertex and as texture coordinate, and the texture matrix turns them
    // into a place in the projected image.
    gl->jglTexCoordPointer(3, positionType, stride, positionOffset);
    gl->jglDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, 0);
    gl->jglDisable(GL_POLYGON_OFFSET_FILL);
}

void Mesh::addMotif(const JavaPtr<java::lang::Object>&) {}

void Mesh::setDetailMapper(RendererGLES*, const JavaPtr<java::lang::Object>&) {}

}  // namespace render3d::opengles
