// core::graphics::AbstractGraphics: the back-end-independent half of
// IQZGraphics over an lcdui Graphics target: the tracked clip (translated
// coordinates) with its stack, the translation with its stack, colour, font,
// sprites, strings in bitmap or platform fonts, and the cache of graphics for
// images made at run time (one per resource id, made on first request).
// Stacks are preallocated (MAX_DEPTH + 1 entries, entry 0 unused); a push
// beyond MAX_DEPTH or a pop at depth 0 is ignored with a message on standard
// error, and so is drawing while no target is set. Owned by the game canvas;
// game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/Point.h"
#include "core/Rect.h"
#include "core/graphics/IQZGraphics.h"
#include "java/lang/Object.h"

namespace core::graphics {

class AbstractGraphics : public java::lang::Object, public virtual IQZGraphics {
  public:
    using RectStack = JavaPtr<JArray<JavaPtr<Rect>>>;
    using PointStack = JavaPtr<JArray<JavaPtr<Point>>>;

    AbstractGraphics() noexcept = default;
    ~AbstractGraphics() override;

    VX_CLASS_ID("core.graphics.AbstractGraphics")
    void* castAsTypeID(int32_t id) override;

    // Constructor body: clip (0, 0, 0, 0), translation (0, 0), colour -1 and
    // both stacks filled, so that pushing and popping never allocate.
    AbstractGraphics* VELMinvokeconstructor();

    void setGraphics(const Target& g) override;
    Target getGraphics() override;
    int32_t getFont() override;
    void setClip(int32_t x, int32_t y, int32_t w, int32_t h) override;
    bool clipRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void pushTranslation() override;
    void popTranslation() override;
    void pushClip() override;
    void popClip() override;
    void drawImage(int32_t id, int32_t x, int32_t y) override;
    void drawString(int32_t text, int32_t x, int32_t y, int32_t anchor) override;
    void drawSubString(int32_t text, int32_t start, int32_t length, int32_t x, int32_t y,
                       int32_t anchor) override;
    JavaPtr<Rect> getClip() override;
    void setAlpha(int32_t a) override;
    int32_t getAlpha() override;
    int32_t setColor(int32_t argb) override;
    int32_t getColor() override;
    void setFont(int32_t font) override;
    void setTranslation(int32_t x, int32_t y) override;
    void translate(int32_t dx, int32_t dy) override;
    JavaPtr<Point> getTranslation() override;
    // Text in the target's own (platform) font, coloured with the font colour
    // of the current font; the current colour field is left as it is.
    virtual void drawPlatformString(int32_t text, int32_t x, int32_t y, int32_t anchor);
    virtual void drawPlatformSubString(int32_t text, int32_t start, int32_t length, int32_t x,
                                       int32_t y, int32_t anchor);
    void drawSprite(int32_t sprite, int32_t x, int32_t y, int32_t frame) override;
    JavaPtr<IQZGraphics> getImageGraphics(int32_t id) override;
    // A new graphics drawing into image id; null here, made by subclasses.
    virtual JavaPtr<IQZGraphics> allocateImageGraphics(int32_t id);

    // Creates the run-time image graphics cache (one entry per resource id).
    static void AbstractGraphics_globalStaticCreate();
    // Forgets every cached image graphics (tests, and a process that drops
    // all resources).
    static void clearImageGraphics();

    Target graphics;
    JavaPtr<Rect> clip;
    JavaPtr<Point> translation;
    int32_t color = 0;
    int32_t font = 0;
    RectStack clipStack;
    int32_t clipDepth = 0;
    PointStack translationStack;
    int32_t translationDepth = 0;
    // Pushes refused because the stack was full; their pops are refused too,
    // so that the pushes that were taken keep their pairs.
    int32_t clipOverflow = 0;
    int32_t translationOverflow = 0;

  protected:
    // The target, or null with a message naming the operation.
    javax::microedition::lcdui::Graphics* target(const char* operation);
    // Applies the tracked clip to the target.
    void applyClip();
    static void complain(const char* what);
};

}  // namespace core::graphics
