// Graphics: the MIDP drawing context over a plain array of 32-bit pixels, the
// shell's screen frame buffer (the master Graphics) or a mutable Image's buffer.
// Surface pixels are 0xAABBGGRR (red in the low byte), rows of surfaceWidth
// words; application pixel arrays (drawRGB, getRGB) are 0xAARRGGBB ints.
// Keeps translation, a clip that never leaves the surface, the colour, the
// stroke style and the font. Drawing never throws and never reads or writes
// outside the surface, the image or the array it is given: degenerate or
// out-of-range input draws nothing. A Graphics without pixels draws nothing,
// except the screen Graphics when lcdui is drawn over GL (DisplayModes'
// attempts2DOver3D): its fills, lines, blits and pixel arrays go to
// Texture2DOver3D after the same range checks, and drawing into an image marks
// the image's texture for upload.
// No lock: one painting thread at a time per surface.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/lcdui/VLRect.h"

namespace java::lang {
class String;
}

namespace javax::microedition::lcdui {

class Font;
class Image;

class Graphics : public java::lang::Object {
  public:
    // Anchor bits (MIDP 2.0), never validated.
    static constexpr int32_t HCENTER = 1;
    static constexpr int32_t VCENTER = 2;
    static constexpr int32_t LEFT = 4;
    static constexpr int32_t RIGHT = 8;
    static constexpr int32_t TOP = 16;
    static constexpr int32_t BOTTOM = 32;
    static constexpr int32_t BASELINE = 64;
    static constexpr int32_t SOLID = 0;
    static constexpr int32_t DOTTED = 1;
    // Region transforms (MIDP 2.0 values); any other value draws as TRANS_NONE.
    static constexpr int32_t TRANS_NONE = 0;
    static constexpr int32_t TRANS_MIRROR_ROT180 = 1;
    static constexpr int32_t TRANS_MIRROR = 2;
    static constexpr int32_t TRANS_ROT180 = 3;
    static constexpr int32_t TRANS_MIRROR_ROT270 = 4;
    static constexpr int32_t TRANS_ROT90 = 5;
    static constexpr int32_t TRANS_ROT270 = 6;
    static constexpr int32_t TRANS_MIRROR_ROT90 = 7;

    // Screen-sized surface without pixels, clip over the whole screen, colour
    // 0, the small plain system font. The creator points it at a surface.
    Graphics();
    ~Graphics() override;

    VX_CLASS(Graphics, Object, "javax.microedition.lcdui.Graphics")

    virtual void clipRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void copyArea(int32_t xSrc, int32_t ySrc, int32_t width, int32_t height, int32_t xDest,
                          int32_t yDest, int32_t anchor);
    virtual void drawArc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t startAngle,
                         int32_t arcAngle);
    virtual void drawChar(unsigned short ch, int32_t x, int32_t y, int32_t anchor);
    virtual void drawChars(const JavaPtr<JArray<unsigned short>>& data, int32_t offset,
                           int32_t length, int32_t x, int32_t y, int32_t anchor);
    virtual void drawImage(const JavaPtr<Image>& img, int32_t x, int32_t y, int32_t anchor);
    virtual void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void drawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void drawRegion(const JavaPtr<Image>& img, int32_t xSrc, int32_t ySrc, int32_t width,
                            int32_t height, int32_t transform, int32_t xDest, int32_t yDest,
                            int32_t anchor);
    virtual void drawRGB(const JavaPtr<JArray<int32_t>>& rgbData, int32_t offset,
                         int32_t scanlength, int32_t x, int32_t y, int32_t width, int32_t height,
                         bool processAlpha);
    virtual void drawRoundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t arcWidth,
                               int32_t arcHeight);
    virtual void drawString(const JavaPtr<java::lang::String>& str, int32_t x, int32_t y,
                            int32_t anchor);
    virtual void drawSubstring(const JavaPtr<java::lang::String>& str, int32_t offset, int32_t len,
                               int32_t x, int32_t y, int32_t anchor);
    virtual void fillArc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t startAngle,
                         int32_t arcAngle);
    virtual void fillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void fillRoundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t arcWidth,
                               int32_t arcHeight);
    virtual void fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                              int32_t y3);
    virtual int32_t getBlueComponent();
    virtual int32_t getClipHeight();
    virtual int32_t getClipWidth();
    virtual int32_t getClipX();
    virtual int32_t getClipY();
    virtual int32_t getColor();
    virtual int32_t getDisplayColor(int32_t color);
    virtual JavaPtr<Font> getFont();
    virtual int32_t getGrayScale();
    virtual int32_t getGreenComponent();
    virtual int32_t getRedComponent();
    virtual int32_t getStrokeStyle();
    virtual int32_t getTranslateX();
    virtual int32_t getTranslateY();
    virtual void setClip(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void setColor(int32_t rgb);
    virtual void setColor(int32_t red, int32_t green, int32_t blue);
    virtual void setFont(const JavaPtr<Font>& font);
    virtual void setGrayScale(int32_t value);
    virtual void setStrokeStyle(int32_t style);
    virtual void translate(int32_t dx, int32_t dy);

    // Fills a rectangle already clipped, in surface coordinates.
    void myRectBlit(const VLRect& r);
    // Copies, keys or blends the source rectangle of img onto dst (already
    // clipped) under a transform; nothing unless both rectangles lie inside
    // their buffers with matching sizes.
    void myBlitter(const VLRect& dst, const VLRect& src, const JavaPtr<Image>& img,
                   int32_t transform);
    // Sets the pixels whose mask byte is non-zero: a w x h glyph at (x, y).
    void myBlitChar(const signed char* mask, int32_t x, int32_t y, int32_t w, int32_t h);
    // Reads a surface rectangle (no translation, no clip) as 0xAARRGGBB.
    void getRGB(const JavaPtr<JArray<int32_t>>& rgbData, int32_t offset, int32_t scanlength,
                int32_t x, int32_t y, int32_t width, int32_t height);

    // Points this Graphics at a surface of width x height pixels (not owned)
    // and sets the clip to the whole of it.
    void setSurface(uint32_t* surface, int32_t width, int32_t height);

    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    int32_t strokeStyle = 0;
    bool screen = false;         // the master Graphics over the frame buffer
    uint32_t* pixels = nullptr;  // not owned
    JavaPtr<Image> image;        // the image drawn into; keeps its pixels alive
    // Over GL: the image whose own Graphics this is. Not counted (the image
    // owns this Graphics); the image clears it, and the surface, as it goes.
    Image* ownerImage = nullptr;
    int32_t translateX = 0;
    int32_t translateY = 0;
    int32_t color = 0;  // exactly as last set (0xRRGGBB, high byte kept)
    JavaPtr<Font> font;
    int32_t clipX = 0;  // surface coordinates; inside the surface
    int32_t clipY = 0;
    int32_t clipWidth = 0;
    int32_t clipHeight = 0;
    uint32_t pixelColor = 0xFF000000u;  // the colour in surface format, opaque

  private:
    // The screen Graphics without pixels, in the mode that draws over GL.
    bool drawsOverGL() const;
    // Drawing into an image: its texture (over GL) must be uploaded again.
    void markDrawn();
    void drawUnits(const unsigned short* units, int32_t count, int32_t x, int32_t y,
                   int32_t anchor);
    // Cuts the rectangle (x, y, w, h) to the clip; false when nothing is left.
    bool clipToClip(int64_t x, int64_t y, int64_t w, int64_t h, VLRect& out) const;
    bool insideSurface(int64_t x, int64_t y, int64_t w, int64_t h) const;
    void plotArcPoint(int32_t x, int32_t y, int32_t w, int32_t h, int32_t angle, int32_t& px,
                      int32_t& py);
};

}  // namespace javax::microedition::lcdui
