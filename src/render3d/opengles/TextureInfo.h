// render3d::opengles::TextureInfo: what the texture cache keeps per resource
// id: the GL name, the texel scales of the stored texture (1 / its width and
// height, so mesh and 2D coordinates can be scaled to it) and the image size
// in pixels that 2D drawing uses. A texture whose resource was refused keeps
// its name with sizes and scales 0.
#pragma once

#include <cstdint>

#include "java/lang/Object.h"

namespace render3d::opengles {

class TextureInfo : public java::lang::Object {
  public:
    VX_CLASS(TextureInfo, java::lang::Object, "render3d.opengles.TextureInfo")
    TextureInfo() noexcept = default;
    TextureInfo* VELMinvokeconstructor() { return this; }

    int32_t glName = 0;
    float uScale = 0.0f;
    float vScale = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace render3d::opengles
