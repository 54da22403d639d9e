// lcdui drawn over OpenGL ES 1.1 on headless Mesa: the screen Graphics has no
// pixels and draws with GL; each image carries a texture. Frames are read
// back when the canvas flush presents them (EGLWaitGL) and probed pixel by
// pixel; a drawing list is checked against the software Graphics.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/String.h"
#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Image.h"
#include "javax/microedition/lcdui/Texture2DOver3D.h"
#include "platform/FrameSink.h"
#include "platform/GLSurface.h"

namespace {

using namespace javax::microedition::lcdui;
namespace egl = javax::microedition::khronos::egl;

// Draws through a screen Graphics, ends the frame with a canvas flush, and checks the pixels that
// arrive. The flush calls the EGLWaitGL hook, which runs presentOverGL; that presents the shared
// surface into the current test's FrameCopy. The surface lives for the whole suite, while display,
// canvas, sink and mode flags are set up for each test. W and H must equal the surface's size,
// since the frame copy and the pixel indexing both rely on them.
constexpr int W = 320;
constexpr int H = 480;

// Copies the frame, so the pixels stay readable after the presenting call returns. The pointer
// must cover W * H pixels, and each new frame overwrites the last.
class FrameCopy : public platform::FrameSink {
  public:
    void presentFrame(const uint32_t* topRowFirst) override {
        pixels.assign(topRowFirst, topRowFirst + W * H);
        ++frames;
    }
    std::vector<uint32_t> pixels;
    int frames = 0;
};

// The hook takes no arguments, so it finds its surface and sink through these two pointers.
// Neither owns its target.
platform::GLSurface* overGLSurface = nullptr;
FrameCopy* overGLFrames = nullptr;

// Needs both pointers set, so a canvas may be flushed only between SetUp and TearDown.
void presentOverGL() {
    overGLSurface->present(*overGLFrames);
}

class TwoDOverGL : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        surfaceHolder() = platform::GLSurface::create(error);
        // A fatal failure here leaves overGLSurface null, and the check in SetUp then fails each
        // test before it touches GL.
        ASSERT_NE(surfaceHolder(), nullptr) << error;
        overGLSurface = surfaceHolder().get();
    }
    static void TearDownTestSuite() {
        // The hooks go first, so that no later flush can reach a surface that has been destroyed.
        egl::setEGLShellHooks({});
        overGLSurface = nullptr;
        surfaceHolder().reset();
    }
    // Owns the surface for the suite. TearDownTestSuite resets it explicitly instead of leaving it
    // to static destruction at exit.
    static std::unique_ptr<platform::GLSurface>& surfaceHolder() {
        static std::unique_ptr<platform::GLSurface> surface;
        return surface;
    }

    void SetUp() override {
        ASSERT_NE(overGLSurface, nullptr);
        overGLFrames = &frames;
        egl::EGLShellHooks hooks;
        hooks.EGLWaitGL = &presentOverGL;
        egl::setEGLShellHooks(hooks);
        // These flags are static and steer how lcdui draws, so they are set before the Graphics
        // and the canvas are created, and TearDown restores them.
        DisplayModes::attempts2DOver3D = true;
        DisplayModes::uses3DGraphics = false;
        display = Display::getDisplay();
        screen = Display::createMasterGraphics(nullptr);
        canvas = jnew<Canvas>();
        display->setCurrentNonLCDUI(canvas);
    }
    // Undoes the global state that SetUp left in Display and DisplayModes, so the next test starts
    // from the defaults.
    void TearDown() override {
        display->setCurrentNonLCDUI(nullptr);
        Display::setMasterGraphics(nullptr);
        DisplayModes::restoreDefaults();
        overGLFrames = nullptr;
    }

    // Closes the open frame through the canvas and answers the frame.
    const std::vector<uint32_t>& present() {
        // The hook runs within this call, so the pixels are complete when it returns. The caller
        // gets a reference to the sink's buffer, which the next present overwrites; copy it to
        // keep a frame.
        canvas->flushGraphics();
        return frames.pixels;
    }
    // Drops the top byte. Red is the lowest byte, so colours other than greys and pure green read
    // reversed against setColor.
    static uint32_t rgb(uint32_t p) { return p & 0x00FFFFFFu; }

    FrameCopy frames;
    JavaPtr<Display> display;
    JavaPtr<Graphics> screen;
    JavaPtr<Canvas> canvas;
};

TEST_F(TwoDOverGL, TextureSidesAndTheirLimits) {
    screen->fillRect(0, 0, 1, 1);  // the first frame reads the GL's maximum side
    present();
    // Textures are square, with the larger side rounded up to a power of two and never below 2: 3
    // x 5 gives 8 x 8, and even 0 x 0 gives 2.
    EXPECT_EQ(Image::createImage(3, 5)->texture->textureWidth, 8);
    EXPECT_EQ(Image::createImage(3, 5)->texture->textureHeight, 8);
    EXPECT_EQ(Image::createImage(1, 1)->texture->textureWidth, 2);
    EXPECT_EQ(Image::createImage(0, 0)->texture->textureWidth, 2);
    // sideFor only works out the side; the limits are enforced by createImage, which refuses the
    // same size below.
    EXPECT_EQ(Texture2DOver3D::sideFor(32768, 1), 32768);
    // The limit is asked from GL, so the check holds on drivers with different maximum sizes.
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    EXPECT_THROW(Image::createImage(maxSide + 1, 1), java::lang::IllegalArgumentException);
    EXPECT_THROW(Image::createImage(32768, 1), java::lang::IllegalArgumentException);
    // Within the side limit but a square of 1 GiB.
    EXPECT_THROW(Image::createImage(16384, 1), java::lang::IllegalArgumentException);
    // A 4096 square takes 64 MiB at four bytes a pixel.
    EXPECT_NO_THROW(Image::createImage(4096, 1));
}

TEST_F(TwoDOverGL, TheFrustumMapsScreenPixelsOntoTheViewport) {
    screen->setColor(0xFFFFFF);
    screen->fillRect(0, 0, 1, 1);
    GLfloat m[16];
    // Read before present, while the frame opened by the fill still has its projection loaded.
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // glFrustumf(-0.125, 0.125, -0.1875, 0.1875, 0.125, 1000).
    const float n = 0.125f, f = 1000.0f;
    // Column-major, as GL returns it. The first diagonal entry is 0.25 / 0.25 = 1 and the second
    // 0.25 / 0.375, about 0.667. Both frustum sides come to 1/1280 per pixel (0.25 / 320 and 0.375
    // / 480), so pixels stay square.
    const float expected[16] = {
        2 * n / 0.25f,        0, 0, 0, 0, 2 * n / 0.375f, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0,
        -2 * f * n / (f - n), 0};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m[i], expected[i], 1e-5) << i;
    }
    const std::vector<uint32_t>& frame = present();
    ASSERT_EQ(frame.size(), size_t{W * H});
    // The corner pixel is lit and its neighbours to the right and below are dark, so the mapping
    // is not shifted or scaled by a pixel.
    EXPECT_EQ(rgb(frame[0]), 0xFFFFFFu);
    EXPECT_EQ(rgb(frame[1]), 0u);
    EXPECT_EQ(rgb(frame[W]), 0u);
}

TEST_F(TwoDOverGL, AFillLightsExactlyItsPixels) {
    screen->setColor(0x00FF00);
    screen->fillRect(10, 20, 3, 2);
    const std::vector<uint32_t>& frame = present();
    ASSERT_EQ(frame.size(), size_t{W * H});
    int lit = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (rgb(frame[y * W + x]) != 0) {
                ++lit;
                // The far edges are exclusive: x covers 10 to 12 and y covers 20 and 21. This
                // catches stray pixels, and the count of 3 * 2 = 6 catches absent ones.
                EXPECT_TRUE(x >= 10 && x < 13 && y >= 20 && y < 22) << x << "," << y;
                EXPECT_EQ(rgb(frame[y * W + x]), 0x00FF00u);
            }
        }
    }
    EXPECT_EQ(lit, 6);
}

TEST_F(TwoDOverGL, AnImageUploadsOncePerChange) {
    JavaPtr<Image> img = Image::createImage(4, 4);
    // The counter is shared by the whole process, so only the difference from here is meaningful.
    const int64_t before = Texture2DOver3D::uploads.load();
    screen->drawImage(img, 0, 0, Graphics::TOP | Graphics::LEFT);
    screen->drawImage(img, 10, 0, Graphics::TOP | Graphics::LEFT);
    present();
    // A third draw, in a new frame, must still use the texture uploaded by the first.
    screen->drawImage(img, 0, 0, Graphics::TOP | Graphics::LEFT);
    EXPECT_EQ(Texture2DOver3D::uploads.load() - before, 1);

    JavaPtr<Graphics> g = img->getGraphics();
    g->setColor(0xFF0000);
    // Drawing into the image makes its texture stale, so the next drawImage uploads again. The
    // fill starts at (1, 1), which is why the pixel at (0, 0) stays black.
    g->fillRect(1, 1, 2, 2);
    screen->drawImage(img, 0, 0, Graphics::TOP | Graphics::LEFT);
    EXPECT_EQ(Texture2DOver3D::uploads.load() - before, 2);
    const std::vector<uint32_t>& frame = present();
    EXPECT_EQ(rgb(frame[1 * W + 1]), 0x0000FFu);  // red in 0xAABBGGRR
    EXPECT_EQ(rgb(frame[0]), 0u);
}

TEST_F(TwoDOverGL, ADroppedImageLeavesTheRegistryAtTheNextFrameOpening) {
    present();
    JavaPtr<Image> img = Image::createImage(2, 2);
    screen->drawImage(img, 0, 0, Graphics::TOP | Graphics::LEFT);
    present();
    // Counted after a frame has opened, so images dropped earlier have already left and img is the
    // only one that can go next.
    const int32_t live = Texture2DOver3D::registrySize();
    img = nullptr;
    // Dropping the reference changes nothing yet; the entry is removed when the next frame opens.
    EXPECT_EQ(Texture2DOver3D::registrySize(), live);
    screen->fillRect(0, 0, 1, 1);  // opens a frame
    EXPECT_EQ(Texture2DOver3D::registrySize(), live - 1);
    present();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TwoDOverGL, TextCopyAndReadBackLeaveScreenAndArrayAlone) {
    screen->setColor(0xFFFFFF);
    screen->drawString(JavaPtr<java::lang::String>(new java::lang::String("Vaultrix")), 5, 5,
                       Graphics::TOP | Graphics::LEFT);
    JavaPtr<JArray<int32_t>> probe(new JArray<int32_t>(4));
    for (int i = 0; i < 4; ++i) {
        (*probe)[i] = 0x12345678;
    }
    screen->getRGB(probe, 0, 2, 0, 0, 2, 2);
    screen->copyArea(0, 0, 50, 50, 100, 100, Graphics::TOP | Graphics::LEFT);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((*probe)[i], 0x12345678);
    }
    const std::vector<uint32_t>& frame = present();
    for (uint32_t p : frame) {
        // Fatal, so one wrong pixel ends the test instead of reporting up to 153600 failures.
        ASSERT_EQ(rgb(p), 0u);
    }
}

// One drawing list for any screen Graphics.
void drawTheList(Graphics& g, const JavaPtr<Image>& region, const JavaPtr<Image>& keyed,
                 const JavaPtr<Image>& blended) {
    const int TL = Graphics::TOP | Graphics::LEFT;
    g.setColor(0x203040);
    // Covers the whole screen first, so both renderers blend over the same background.
    g.fillRect(0, 0, W, H);
    g.setColor(0xC08010);
    g.fillRect(5, 5, 40, 30);
    g.setColor(0x10E0F0);
    g.fillRect(300, 460, 50, 50);  // clipped at the corner
    for (int t = 0; t < 8; ++t) {
        // Goes through all eight transforms. The region is 3 x 2 and at most 3 wide when turned,
        // so a step of 6 keeps the copies apart.
        g.drawRegion(region, 0, 0, 3, 2, t, 10 + t * 6, 50, TL);
    }
    g.setColor(0xFF00FF);
    g.fillRect(0, 60, 5, 5);  // a fill after blits: untextured
    JavaPtr<JArray<int32_t>> rgb(new JArray<int32_t>(16));
    for (int i = 0; i < 16; ++i) {
        (*rgb)[i] = static_cast<int32_t>((i % 3 == 0 ? 0x80000000u : 0xFF000000u) |
                                         static_cast<uint32_t>(i * 0x0F0A05));
    }
    // The same pixels are drawn twice: first with alpha ignored, then with it applied.
    g.drawRGB(rgb, 0, 4, 100, 100, 4, 4, false);
    g.drawRGB(rgb, 0, 4, 110, 100, 4, 4, true);
    g.drawImage(keyed, 120, 100, TL);
    g.drawImage(blended, 130, 100, TL);
}

// An image w x 1 whose pixels have the given alphas over one colour.
JavaPtr<Image> alphaImage(std::initializer_list<uint32_t> alphas, bool keyed) {
    JavaPtr<Image> img = Image::createImage(static_cast<int32_t>(alphas.size()), 1);
    int i = 0;
    for (uint32_t a : alphas) {
        // Transparent pixels keep the colour too, so a renderer that ignored alpha would show it.
        img->pixels[i++] = a << 24 | 0x3070B0u;
    }
    // The pixels are written directly, so the flags that describe their alpha are set by hand, and
    // exactly one of them is true.
    img->keyed = keyed;
    img->blended = !keyed;
    return img;
}

TEST_F(TwoDOverGL, DrawsTheSameColoursAsTheSoftwareGraphics) {
    JavaPtr<Image> region = Image::createImage(3, 2);
    // Six different colours, so a wrongly turned or mirrored region cannot match by chance.
    const uint32_t cells[6] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u,
                               0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFF00u};
    std::copy(cells, cells + 6, region->pixels);
    JavaPtr<Image> keyed = alphaImage({0, 255, 0, 255}, true);
    JavaPtr<Image> blended = alphaImage({0, 128, 255}, false);

    drawTheList(*screen, region, keyed, blended);
    // Taken by value, so the GL frame is kept apart from the sink's buffer.
    const std::vector<uint32_t> gl = present();
    ASSERT_EQ(gl.size(), size_t{W * H});

    std::vector<uint32_t> soft(W * H, 0xFF000000u);
    JavaPtr<Graphics> software(new Graphics());
    // The software Graphics draws straight into soft, which must not be resized or destroyed while
    // it is in use.
    software->setSurface(soft.data(), W, H);
    drawTheList(*software, region, keyed, blended);

    int mismatches = 0;
    // Stops after ten differing pixels to keep the report short; the inner break counts a pixel
    // once however many channels differ.
    for (int i = 0; i < W * H && mismatches < 10; ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>(gl[i] >> shift & 0xFF);
            const int b = static_cast<int>(soft[i] >> shift & 0xFF);
            // Leaves room for blend rounding. Green 112 at alpha 128 over 48 is about 80.1, which
            // the two renderers may round differently. The top byte is not compared.
            if (std::abs(a - b) > 2) {
                ADD_FAILURE() << "pixel " << i % W << "," << i / W << std::hex << " gl " << gl[i]
                              << " software " << soft[i];
                ++mismatches;
                break;
            }
        }
    }
}

TEST_F(TwoDOverGL, LinesLightTheirEnds) {
    screen->setColor(0xFFFFFF);
    screen->drawLine(20, 30, 120, 80);
    screen->drawLine(200, 10, 200, 60);
    const std::vector<uint32_t>& frame = present();
    auto lit = [&](int x, int y) { return rgb(frame[y * W + x]) != 0; };
    // The midpoint of the slanted line is (70, 55); a row either way is accepted because
    // rasterisers may choose a neighbouring pixel.
    EXPECT_TRUE(lit(70, 55) || lit(70, 54) || lit(70, 56));
    // Both ends are inclusive: rows 10 and 60 are lit and row 61 is not.
    EXPECT_TRUE(lit(200, 10) && lit(200, 35) && lit(200, 60));
    EXPECT_FALSE(lit(200, 61));
    // The bottom left corner of the slanted line's box would be lit if the line were drawn upside
    // down.
    EXPECT_FALSE(lit(20, 80));
}

}  // namespace
