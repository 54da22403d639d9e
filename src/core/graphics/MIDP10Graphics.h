// core::graphics::MIDP10Graphics: IQZGraphics with what a MIDP 1.0 Graphics
// offers: images are lcdui Images (RM type 1), regions are cut by clipping,
// lines and rectangles go to the target. Images made at run time are mutable
// lcdui Images registered with core::RM as type 1; their graphics (from
// getImageGraphics) are MIDP10Graphics. Game loop thread only.
#pragma once

#include <cstdint>

#include "core/graphics/AbstractGraphics.h"

namespace javax::microedition::lcdui {
class Image;
}

namespace core::graphics {

class MIDP10Graphics : public AbstractGraphics {
  public:
    MIDP10Graphics() noexcept = default;
    ~MIDP10Graphics() override;

    VX_CLASS(MIDP10Graphics, AbstractGraphics, "core.graphics.MIDP10Graphics")

    MIDP10Graphics* VELMinvokeconstructor();

    void drawImageAligned(int32_t id, int32_t x, int32_t y, int32_t anchor) override;
    void drawImageRegion(int32_t id, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
                         int32_t h) override;
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    virtual void drawRect(const JavaPtr<Rect>& r);
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    virtual void fillRect(const JavaPtr<Rect>& r);
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    // A mutable w x h lcdui image registered as a type-1 resource; its id, or
    // -1 when the size is refused or every resource slot is taken. The type
    // argument is not used.
    int32_t createImage(int32_t type, int32_t w, int32_t h) override;
    int32_t createImage(int32_t w, int32_t h) override;
    // Logs (debug log) when the resource is not of a type this class draws.
    virtual void checkImage(int32_t id);
    JavaPtr<IQZGraphics> allocateImageGraphics(int32_t id) override;

  protected:
    // The lcdui image of a type-1 resource, or null.
    static JavaPtr<javax::microedition::lcdui::Image> imageOf(int32_t id);
    // The target's setClip back to the tracked clip.
    void restoreClip();
};

}  // namespace core::graphics
