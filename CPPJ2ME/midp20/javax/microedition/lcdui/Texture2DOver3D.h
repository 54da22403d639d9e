// Texture2DOver3D: lcdui drawn over OpenGL ES 1.1 (DisplayModes'
// attempts2DOver3D). Each mutable image owns one texture: a square
// power-of-two buffer of 0xAABBGGRR words that mirrors the image's pixels and
// is uploaded when the image is next drawn on the screen after a change. The
// screen graphics (no pixels) draws with GL: coloured strips for fills, lines,
// textured strips for images and pixel arrays. Text is not drawn.
//
// This class keeps the textures (buffers, registry, GL names waiting to be
// deleted); the drawing itself is the screen the GL binding's library
// installs at start-up (Texture2DOver3DGL, through GLImp::install), so that
// the runtime itself calls no GL. Without a screen the screen branches draw
// nothing and no frame opens.
//
// The screen's frame state belongs to the one painting thread, on which the
// GL view's context is current between openFrame and the canvas flush.
// Textures may be made and dropped on any thread: the registry is guarded,
// and GL names are only ever deleted at a frame opening, on the painting
// thread with the context current.
// Coordinates are surface pixels; GL units are pixels x 2 / the smaller screen
// side, origin at the screen centre, y up.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/lcdui/VLRect.h"

namespace javax::microedition::lcdui {

class Graphics;
class Image;

class Texture2DOver3D : public java::lang::Object {
  public:
    ~Texture2DOver3D() override;

    VX_CLASS(Texture2DOver3D, Object, "javax.microedition.lcdui.Texture2DOver3D")

    // The side of the square texture for a w x h image: the smallest power of
    // two, at least 2, covering both sides. 64-bit: sides up to 2^31.
    static int64_t sideFor(int32_t w, int32_t h);
    // A zero-filled texture for a w x h image, in the registry.
    // IllegalArgumentException when the side exceeds the GL's maximum texture
    // side or side x side x 4 exceeds 64 MiB; OutOfMemoryError when the buffer
    // cannot be had.
    static JavaPtr<Texture2DOver3D> createForImage(int32_t w, int32_t h);
    // Marks the texture of a destroyed image: it leaves the registry, and its
    // GL name is deleted, at the next frame opening.
    void markForRemoval() { markedForRemoval.store(true, std::memory_order_release); }
    void markDirty() { dirty.store(true, std::memory_order_release); }

    // The GL's maximum texture side, read where the context is current
    // (openFrame does on its first call); 0 = not known yet (no side limit
    // but the byte limit).
    static void setMaxTextureSide(int32_t side) {
        maxTextureSide.store(side, std::memory_order_release);
    }

    // What draws the screen branches over GL (painting thread). One object,
    // installed at start-up and never destroyed.
    class Screen {
      public:
        virtual ~Screen() = default;
        virtual void openFrame() = 0;
        virtual void closeFrame() = 0;
        virtual bool isFrameOpen() = 0;
        virtual void fill(const Graphics& g, const VLRect& r) = 0;
        virtual void line(const Graphics& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
        virtual void blit(const VLRect& dst, const VLRect& src, Image& img, int32_t transform) = 0;
        virtual void drawPixels(const int32_t* first, int64_t scanlength, int32_t x, int32_t y,
                                int32_t width, int32_t height, bool processAlpha) = 0;
    };
    // Installs the screen (set before the painting thread runs); null removes it.
    static void setScreen(Screen* screen) {
        installedScreen.store(screen, std::memory_order_release);
    }

    // ---- the screen branches (painting thread), through the installed screen ----
    // Opens a frame unless one is open: the GL set-up on the first call, then
    // the view's context made current, textures of dropped images released,
    // queued GL names deleted, the colour buffer cleared.
    static void openFrame();
    // Closes an open frame (canvas flush): glFlush and EGLWaitGL.
    static void closeFrame();
    static bool isFrameOpen();
    // Fills r (clipped, surface pixels) with g's colour.
    static void fill(const Graphics& g, const VLRect& r);
    // A one-pixel line between two clipped end points, in g's colour.
    static void line(const Graphics& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Draws src of img (image pixels) onto dst under a transform (0 to 7),
    // blended by source alpha; nothing when img has no texture.
    static void blit(const VLRect& dst, const VLRect& src, Image& img, int32_t transform);
    // Draws a clipped block of 0xAARRGGBB ints through a temporary texture.
    static void drawPixels(const int32_t* first, int64_t scanlength, int32_t x, int32_t y,
                           int32_t width, int32_t height, bool processAlpha);

    // ---- for the screen ----
    // A zero-filled texture for a w x h block, outside the registry; throws
    // as createForImage does.
    static JavaPtr<Texture2DOver3D> createTemporary(int32_t w, int32_t h);
    // Drops the textures of destroyed images from the registry (their GL
    // names join the queue), then hands out and empties the queue of GL names
    // to delete. Painting thread, context current.
    static std::vector<uint32_t> takeNamesToDelete();
    // The buffer: textureWidth x textureHeight words, 0xAABBGGRR.
    uint32_t* buffer() const { return pixels; }
    // Whether the buffer changed since its last upload; markUploaded clears it.
    bool isDirty() const { return dirty.load(std::memory_order_acquire); }
    void markUploaded() { dirty.store(false, std::memory_order_release); }

    // Test observers: textures uploaded, textures in the registry.
    static inline std::atomic<int64_t> uploads{0};
    static int32_t registrySize();

    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    int32_t glName = -1;  // -1: none yet

  private:
    Texture2DOver3D() = default;
    static JavaPtr<Texture2DOver3D> allocate(int32_t w, int32_t h);
    static void releaseMarked();

    std::atomic<bool> dirty{true};
    std::atomic<bool> markedForRemoval{false};
    uint32_t* pixels = nullptr;  // textureWidth x textureHeight words; owned

    static inline std::atomic<int32_t> maxTextureSide{0};
    static inline std::atomic<Screen*> installedScreen{nullptr};
};

}  // namespace javax::microedition::lcdui
