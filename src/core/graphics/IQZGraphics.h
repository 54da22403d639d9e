// core::graphics::IQZGraphics: the 2D drawing interface of every screen.
// Images are core::RM resource ids (type 1 an lcdui Image, type 4 an int
// array of 0xAARRGGBB pixels), sprites are rows of RM's sprite table, texts
// are localization::Text ids and fonts are rows of the font table (-1 the
// platform default). Coordinates are pixels relative to the current
// translation; rectangles are x, y, width, height; colours 0xAARRGGBB;
// anchors the MIDP bits (0 acts as TOP | LEFT). Clips and translations nest
// on stacks of at most MAX_DEPTH outstanding pushes each.
// Called on the game loop thread only.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace javax::microedition::lcdui {
class Graphics;
}

namespace core {
class Point;
class Rect;
}  // namespace core

namespace core::graphics {

class IQZGraphics : public virtual java::lang::Smart {
  public:
    using Target = JavaPtr<javax::microedition::lcdui::Graphics>;

    // Outstanding pushes each stack holds (entry 0 is never used).
    static constexpr int32_t MAX_DEPTH = 7;
    // The anchor used wherever a draw takes none: TOP | LEFT.
    static constexpr int32_t TOP_LEFT = 20;

    VX_CLASS_ID("core.graphics.IQZGraphics")

    virtual void setGraphics(const Target& g) = 0;
    virtual Target getGraphics() = 0;
    virtual void pushClip() = 0;
    // The clip saved by the innermost pushClip intersected with the rectangle;
    // true when that is not empty (core::Rect::isEmpty).
    virtual bool clipRect(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void popClip() = 0;
    virtual void drawImage(int32_t id, int32_t x, int32_t y) = 0;
    virtual void drawImageAligned(int32_t id, int32_t x, int32_t y, int32_t anchor) = 0;
    // The w x h region at (srcX, srcY) of the image, drawn with that corner at
    // (x, y); the clip is the same afterwards.
    virtual void drawImageRegion(int32_t id, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                                 int32_t w, int32_t h) = 0;
    virtual void drawSprite(int32_t sprite, int32_t x, int32_t y, int32_t frame) = 0;
    virtual int32_t getAlpha() = 0;
    virtual void setAlpha(int32_t a) = 0;
    // Returns the colour set before.
    virtual int32_t setColor(int32_t argb) = 0;
    virtual int32_t getColor() = 0;
    virtual void setFont(int32_t font) = 0;
    virtual int32_t getFont() = 0;
    virtual void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void drawRect(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void fillRect(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // Replaces the clip (no intersection); the stack is not touched.
    virtual void setClip(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // The clip object itself, in translated coordinates.
    virtual JavaPtr<Rect> getClip() = 0;
    virtual void pushTranslation() = 0;
    virtual void popTranslation() = 0;
    virtual void setTranslation(int32_t x, int32_t y) = 0;
    virtual void translate(int32_t dx, int32_t dy) = 0;
    // The translation object itself.
    virtual JavaPtr<Point> getTranslation() = 0;
    virtual void drawString(int32_t text, int32_t x, int32_t y, int32_t anchor) = 0;
    virtual void drawSubString(int32_t text, int32_t start, int32_t length, int32_t x, int32_t y,
                               int32_t anchor) = 0;
    // A new w x h image registered with core::RM; returns its resource id.
    virtual int32_t createImage(int32_t type, int32_t w, int32_t h) = 0;
    virtual int32_t createImage(int32_t w, int32_t h) = 0;
    // The graphics that draws into run-time image id: one object per image.
    virtual JavaPtr<IQZGraphics> getImageGraphics(int32_t id) = 0;

    ~IQZGraphics() override = default;
};

}  // namespace core::graphics
