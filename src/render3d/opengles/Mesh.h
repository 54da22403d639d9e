// render3d::opengles::Mesh: one object-table row's mesh resource in two GL
// buffer objects, drawn with one glDrawElements. The resource (big-endian
// header; indices and vertices little-endian, copied to GL unchanged):
//   flags (int32: streams present, the renderer's STREAM_* bits), indexCount
//   (int32), indices (uint16 x indexCount, 2 pad bytes when odd), stride
//   (uint16), five stream descriptors (position, normal, texture 0, texture 1,
//   colour: type uint16, offset uint16, scale float32), padCount (int16) and
//   its pad bytes, vertexCount (int32); the vertices are the last
//   vertexCount x stride bytes of the resource.
// Positions: positionScale stored units per FM::ONE (1024 = as stored);
// GL_FIXED positions are plain integers. Texture 0: texCoord0Scale stored
// units per repeat (32767 = the renderer's default texture matrix).
// The header is checked at init: a mesh that fails (counts, offsets, an index
// past the vertices, a short resource, a bad scale) is logged and draws
// nothing. Buffer names come from the renderer's counter and are reused when
// the same mesh is loaded again. Game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::nio {
class ByteBuffer;
}
namespace java::util {
class Vector;
}
namespace javax::microedition::khronos::opengles {
class GL11;
}

namespace render3d::opengles {

class DetailMapper;
class RendererGLES;

class Mesh : public java::lang::Object {
  public:
    VX_CLASS(Mesh, java::lang::Object, "render3d.opengles.Mesh")

    Mesh() noexcept = default;
    ~Mesh() override;
    Mesh* VELMinvokeconstructor() { return this; }

    // Reads meshResource and fills the two buffers; again on the same mesh
    // reloads it into the same buffer names.
    void init(RendererGLES* renderer, int32_t material, int32_t meshResource);
    // Draws in the current modelview with the mesh's material.
    void render(RendererGLES* renderer);
    // Positions only, with material row 2 (the shadow material).
    void renderShadow(RendererGLES* renderer);
    // Positions as 3-component texture coordinates, polygon offset on.
    void renderProjective(RendererGLES* renderer, int32_t n);
    // c: 0xAARRGGBB, -1 for none (GL's colour stays).
    void setColor(int32_t c);
    int32_t getNumTriangles() const { return indexCount / 3; }
    // True when init accepted the resource.
    bool isLoaded() const { return loaded; }
    // Annotations: no instances exist, so these never take effect.
    void addMotif(const JavaPtr<java::lang::Object>& motif);
    void setDetailMapper(RendererGLES* renderer, const JavaPtr<java::lang::Object>& mapper);

    static int32_t getGLByteWidth(int32_t glType);
    static int32_t getGLTypeFromResType(int32_t resourceType);

    int32_t material = 0;
    int32_t flags = 0;
    int32_t indexCount = 0;
    int32_t stride = 0;
    int32_t vertexDataOffset = 0;
    int32_t indexDataOffset = 8;
    int32_t positionOffset = 0;
    int32_t normalOffset = 0;
    int32_t texCoord0Offset = 0;
    int32_t texCoord1Offset = 0;
    int32_t colorOffset = 0;
    int32_t vertexCount = 0;
    int32_t positionType = 0;
    int32_t normalType = 0;
    int32_t texCoord0Type = 0;
    int32_t texCoord1Type = 0;
    int32_t colorType = 0;
    float positionScale = 1024.0f;
    float texCoord0Scale = 32767.0f;
    float texCoord1Scale = 1.0f;
    // 0 until the first init; then kept across reloads.
    int32_t vertexBuffer = 0;
    int32_t indexBuffer = 0;
    JavaPtr<JArray<signed char>> data;
    JavaPtr<java::nio::ByteBuffer> buffer;
    JavaPtr<java::util::Vector> motifs;
    JavaPtr<DetailMapper> detailMapper;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
    int32_t color = -1;
    JavaPtr<javax::microedition::khronos::opengles::GL11> gl;

  private:
    // Reads and checks the header; false (logged) for a bad resource.
    bool readHeader(int32_t meshResource);
    void scalePositions();
    bool loaded = false;
};

}  // namespace render3d::opengles
