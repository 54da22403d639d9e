// render3d::opengles::OGLGraphics: IQZGraphics over the GL renderer. It keeps
// the 2D state (clip in local coordinates with right and bottom exclusive,
// translation, colour, alpha, font, two stacks of 8 saves), clips every
// primitive in software and hands it, translated to screen pixels, to the
// renderer's 2D entries, which batch it; no GL state changes here, so images
// of one texture stay in one batch. One object per renderer, made by its
// getGraphics; it refers to the renderer without owning it. Bad input (an
// unknown image or sprite, a stack pushed too deep or popped empty, a zero
// size) draws nothing and logs. Game loop thread only.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/graphics/IQZGraphics.h"
#include "java/lang/Object.h"

namespace render3d::opengles {

class RendererGLES;

class OGLGraphics : public java::lang::Object, public virtual core::graphics::IQZGraphics {
  public:
    static constexpr int32_t STACK_DEPTH = 8;
    // Shorts of a sprite record: image, frames, reference x, y, width, height.
    static constexpr int32_t SPRITE_SHORTS = 6;

    VX_CLASS_ID("render3d.opengles.OGLGraphics")
    void* castAsTypeID(int32_t id) override;

    OGLGraphics() noexcept = default;
    ~OGLGraphics() override;
    // The clip starts as the renderer's viewport at this moment.
    OGLGraphics* VELMinvokeconstructor(RendererGLES* renderer, const Target& g);

    void setGraphics(const Target& g) override;
    Target getGraphics() override;
    void pushClip() override;
    bool clipRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void popClip() override;
    void drawImage(int32_t id, int32_t x, int32_t y) override;
    void drawImageAligned(int32_t id, int32_t x, int32_t y, int32_t anchor) override;
    void drawImageRegion(int32_t id, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
                         int32_t h) override;
    void drawSprite(int32_t sprite, int32_t x, int32_t y, int32_t frame) override;
    int32_t getAlpha() override;
    void setAlpha(int32_t a) override;
    int32_t setColor(int32_t argb) override;
    int32_t getColor() override;
    void setFont(int32_t font) override;
    int32_t getFont() override;
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void setClip(int32_t x, int32_t y, int32_t w, int32_t h) override;
    JavaPtr<core::Rect> getClip() override;
    void pushTranslation() override;
    void popTranslation() override;
    void setTranslation(int32_t x, int32_t y) override;
    void translate(int32_t dx, int32_t dy) override;
    JavaPtr<core::Point> getTranslation() override;
    void drawString(int32_t text, int32_t x, int32_t y, int32_t anchor) override;
    void drawSubString(int32_t text, int32_t start, int32_t length, int32_t x, int32_t y,
                       int32_t anchor) override;
    // No off-screen images over GL: 0 and null.
    int32_t createImage(int32_t type, int32_t w, int32_t h) override;
    int32_t createImage(int32_t w, int32_t h) override;
    JavaPtr<IQZGraphics> getImageGraphics(int32_t id) override;

    // The sprite table this object answers the getSprite* calls from.
    virtual void initSprites(int32_t resource);
    virtual void updateSpriteCache();
    // 0 for a sprite outside the table or before initSprites.
    virtual int32_t getSpriteWidth(int32_t sprite);
    virtual int32_t getSpriteHeight(int32_t sprite);
    virtual int32_t getSpriteFrames(int32_t sprite);
    virtual int32_t getSpriteRefX(int32_t sprite);
    virtual int32_t getSpriteRefY(int32_t sprite);
    // The source (srcX, srcY, srcW, srcH) of the image drawn onto (x, y, w, h);
    // the same sizes draw unscaled, others stretch the whole source.
    virtual void drawImageInternal(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h,
                                   int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH);

    JavaPtr<core::Rect> clip;
    JavaPtr<core::Point> translation;
    int32_t color = int32_t(0xFF000000);
    int32_t alpha = 255;
    int32_t font = 0;
    Target graphics;
    JavaPtr<JArray<int32_t>> clipStack;
    int32_t clipDepth = 0;
    JavaPtr<JArray<int32_t>> translationStack;
    int32_t translationDepth = 0;
    JavaPtr<JArray<short>> spriteTable;
    int32_t spriteTableResource = -1;
    RendererGLES* renderer = nullptr;

  private:
    // The region at (srcX, srcY) of an imageW x imageH image, unscaled, with
    // its corner at (x, y), clipped to (x, y, w, h) and the clip.
    void drawUnscaled(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
                      int32_t srcY, int32_t imageW, int32_t imageH);
    void send(int32_t image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t sl, int32_t st,
              int32_t sr, int32_t sb);
    // Width and height of the image's texture; false (logged once) when it
    // has none.
    bool imageSize(int32_t image, int32_t& w, int32_t& h);
    int32_t spriteShort(int32_t sprite, int32_t index);
    void logOnce(const char* message, int32_t id);

    std::unordered_set<int64_t> logged;
};

}  // namespace render3d::opengles
