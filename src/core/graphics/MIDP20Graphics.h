// core::graphics::MIDP20Graphics: MIDP10Graphics plus images stored as int
// arrays of 0xAARRGGBB pixels (RM type 4, width and height kept by RM), drawn
// through MIDP20Proxy::drawImage. The game canvas creates it by the class
// name "core.graphics.MIDP20Graphics". Game loop thread only.
#pragma once

#include <cstdint>

#include "core/graphics/MIDP10Graphics.h"

namespace core::graphics {

class MIDP20Graphics : public MIDP10Graphics {
  public:
    MIDP20Graphics() noexcept = default;
    ~MIDP20Graphics() override;

    VX_CLASS(MIDP20Graphics, MIDP10Graphics, "core.graphics.MIDP20Graphics")

    MIDP20Graphics* VELMinvokeconstructor();

    void drawImageAligned(int32_t id, int32_t x, int32_t y, int32_t anchor) override;
    void drawImageRegion(int32_t id, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
                         int32_t h) override;
    void checkImage(int32_t id) override;

    // Adds the class-registry row "core.graphics.MIDP20Graphics".
    static void MIDP20Graphics_globalStaticCreate();

  private:
    // The pixels of a type-4 resource with its size, or null when the
    // resource is not one or its array is shorter than width x height.
    static JavaPtr<JArray<int32_t>> pixelsOf(int32_t id, int32_t& w, int32_t& h);
};

}  // namespace core::graphics
