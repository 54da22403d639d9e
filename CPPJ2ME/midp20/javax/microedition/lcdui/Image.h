// Image: a mutable MIDP image, width x height pixels of 0xAABBGGRR words owned
// by the image (C allocator). createImage is the only way to make one; content
// arrives by drawing into getGraphics(). Outside the 2D-over-3D mode each call
// makes a new Graphics, which holds a count on the image, so the pixels
// outlive every Graphics that draws into them. Over GL (the image has a
// texture) every call answers the image's own Graphics, whose colour,
// translation and clip carry from call to call; the image owns it (no count
// back, so no cycle) and, when it goes, leaves it without pixels: a caller
// still holding it draws nothing.
// Sizes: 0 gives an image without pixels; negative sizes and more than
// MAX_PIXEL_BYTES of pixels are refused with IllegalArgumentException. Over
// GL an image also gets a square texture, whose limits createImage checks.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace javax::microedition::lcdui {

class Graphics;
class Texture2DOver3D;

class Image : public java::lang::Object {
  public:
    static constexpr int64_t MAX_PIXEL_BYTES = int64_t{64} << 20;

    Image() noexcept = default;
    ~Image() override;

    VX_CLASS(Image, Object, "javax.microedition.lcdui.Image")

    // A Graphics drawing into this image: a new one on every call, or over GL
    // the image's own.
    virtual JavaPtr<Graphics> getGraphics();
    virtual int32_t getHeight();
    // The image's pixels as 0xAARRGGBB, alpha as stored; x and y in image
    // pixels. A rectangle or array range out of bounds leaves rgbData as is.
    virtual void getRGB(const JavaPtr<JArray<int32_t>>& rgbData, int32_t offset, int32_t scanlength,
                        int32_t x, int32_t y, int32_t width, int32_t height);
    virtual int32_t getWidth();
    virtual bool isMutable();

    // A blank mutable image, every pixel opaque black (0xFF000000).
    // IllegalArgumentException for a negative size or more than
    // MAX_PIXEL_BYTES of pixels or a texture beyond its limits (over GL);
    // OutOfMemoryError when the pixels cannot be had.
    static JavaPtr<Image> createImage(int32_t width, int32_t height);

    bool mutableFlag = false;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* pixels = nullptr;  // owned; null for an empty image
    bool keyed = false;          // blits copy only pixels whose alpha is not 0
    bool blended = false;        // blits blend by alpha (keyed wins)
    // Over GL (DisplayModes' attempts2DOver3D) only: the texture that carries
    // the pixels to the screen; marked for removal when the image goes.
    JavaPtr<Texture2DOver3D> texture;
    // Over GL only: the Graphics every getGraphics answers, made on the first.
    JavaPtr<Graphics> graphics;
};

}  // namespace javax::microedition::lcdui
