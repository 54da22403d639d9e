// Texture2DOver3DGL: the screen that draws lcdui over OpenGL ES 1.1 for
// Texture2DOver3D (see there for the textures, the coordinates and the
// threads). install() makes it the runtime's screen; the GL binding's
// install does so at start-up. Its frame state (set-up done, frame open, the
// texture bound last, the vertex arrays) belongs to the one painting thread,
// on which the GL view's context is current between openFrame and the canvas
// flush.
#pragma once

#include <cstdint>

#include "javax/microedition/lcdui/Texture2DOver3D.h"

namespace javax::microedition::lcdui {

class Texture2DOver3DGL : public Texture2DOver3D::Screen {
  public:
    // Installs the one screen; any number of calls.
    static void install();

    void openFrame() override;
    void closeFrame() override;
    bool isFrameOpen() override { return readyFor2DOver3D; }
    void fill(const Graphics& g, const VLRect& r) override;
    void line(const Graphics& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void blit(const VLRect& dst, const VLRect& src, Image& img, int32_t transform) override;
    void drawPixels(const int32_t* first, int64_t scanlength, int32_t x, int32_t y, int32_t width,
                    int32_t height, bool processAlpha) override;

  private:
    Texture2DOver3DGL() = default;
    // Releases the dropped textures and deletes the queued GL names.
    void deleteQueuedNames();
    // Binds t for a blit, uploading it when dirty (refreshing its buffer from
    // rows of w x h words first when rows is not null). False when no GL name
    // can be had.
    bool bindForBlit(Texture2DOver3D& t, const uint32_t* rows, int32_t w, int32_t h);
    void drawStrip(const Texture2DOver3D& t, const VLRect& dst, const VLRect& src,
                   int32_t transform);

    bool initialised3D = false;
    bool readyFor2DOver3D = false;
    int32_t lastBoundTexture = -1;
};

}  // namespace javax::microedition::lcdui
