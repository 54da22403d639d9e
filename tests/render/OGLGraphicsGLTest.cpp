// OGLGraphics drawing through the batches into Mesa and read back: fills,
// images with transparent pixels, clipping and the one black frame of
// getGraphics. Landscape pixel (x, y) is GL window pixel (319 - y, 479 - x).
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GLStateCells.h"
#include "GlRendererSetUp.h"
#include "Manifest.h"
#include "MathStatics.h"
#include "MemoryBundle.h"
#include "PackBuilder.h"
#include "PngWriter.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"
#include "render3d/opengles/OGLGraphics.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using render3d::opengles::OGLGraphics;
using render3d::opengles::RendererGLES;

constexpr int32_t OVERLAY_IMAGE = 300;  // 12 x 10: red | green, last row clear
constexpr int32_t RED = int32_t(0xFFFF0000);
constexpr int32_t GREEN = int32_t(0xFF00FF00);

// Row-major with the top row first, the order writePng gets it in. Rows 0 to 8 are red for x 0 to
// 5 and green for x 6 to 11; row 9 is ARGB 0, so fully transparent.
std::vector<int32_t> overlayPixels() {
    std::vector<int32_t> argb;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            argb.push_back(y == 9 ? 0 : x < 6 ? RED : GREEN);
        }
    }
    return argb;
}

class OGLGraphicsGL : public testing::Test {
  protected:
    // The order matters: the GL context comes first, the PNG is written before the bundle is built
    // from it, and the bundle is installed before RM::load reads it. The ASSERT wrapper ends SetUp
    // at once if no context could be opened.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlRenderer(surface));
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directory.
        dir = std::filesystem::temp_directory_path() /
              ("vx-overlay-gl-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(vxtest::writePng((dir / "overlay.png").string(), 12, 10, overlayPixels()));
        nlohmann::json manifest;
        auto& r = manifest["resources"];
        // Appends one int table to the manifest; width is the number of values in a row, so the 38
        // values of table 328 make two rows of 19.
        auto table = [&](int id, int width, const std::vector<int64_t>& v) {
            r.push_back({{"id", id}, {"type", "int"}, {"width", width}, {"values", v}});
        };
        table(28, 3, vxtest::glStateCells());
        // 0: images (unit 0 on, blended); 1: rectangles and lines (colours).
        table(328, 19,
              {GL_SMOOTH,
               0,
               0,
               0,
               GL_ALWAYS,
               1,
               GL_SRC_ALPHA,
               GL_ONE_MINUS_SRC_ALPHA,
               0,
               0,
               0,
               -2,
               -1,
               0,
               0,
               GL_MODULATE,
               GL_MODULATE,
               0,
               0,
               GL_SMOOTH,
               0,
               0,
               0,
               GL_ALWAYS,
               1,
               GL_SRC_ALPHA,
               GL_ONE_MINUS_SRC_ALPHA,
               0,
               0,
               0,
               -1,
               -1,
               0,
               0,
               GL_MODULATE,
               GL_MODULATE,
               1,
               0});
        // The one resource here that is named by file: the builder finds overlay.png relative to
        // the directory given as SourceContext.
        r.push_back({{"id", OVERLAY_IMAGE},
                     {"type", "texture"},
                     {"file", "overlay.png"},
                     {"format", "rgba8888"},
                     {"place", "file"}});
        auto bundle = tools::respack::PackBuilder::build(
            tools::respack::Manifest::parse(manifest, tools::respack::SourceContext{dir}));
        testsupport::MemoryBundle::install(
            testsupport::MemoryBundle::Files(bundle.begin(), bundle.end()));
        // load is called until it returns false. The cap of 1000 calls turns a load that never
        // finishes into failing checks instead of a hanging test.
        for (int calls = 0; calls < 1000 && core::RM::load(); ++calls) {
        }
        renderer = jnew<RendererGLES>();
        renderer->setViewport(0, 0, 480, 320);
    }
    // The empty bundle replaces this test's resources, so a later test in the same process does
    // not find them.
    void TearDown() override {
        testsupport::MemoryBundle::install({});
        std::filesystem::remove_all(dir);
    }

    // GL hands back the window in portrait, 320 wide and 480 high, bottom row first. A row is 1280
    // bytes, a multiple of four, so the default pack alignment adds no padding.
    std::vector<uint8_t> readFrame() {
        std::vector<uint8_t> frame(320 * 480 * 4);
        glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        return frame;
    }
    // 0xRRGGBB of landscape pixel (x, y).
    static int32_t at(const std::vector<uint8_t>& frame, int x, int y) {
        // For landscape (10, 10) this is window column 309 in row 469, so pixel 469 * 320 + 309 =
        // 150389 and byte 601556. Coordinates outside 480 x 320 are not checked.
        const uint8_t* p = &frame[((479 - x) * 320 + (319 - y)) * 4];
        return p[0] << 16 | p[1] << 8 | p[2];
    }

    std::filesystem::path dir;
    // Declared before the renderer and therefore destroyed after it, so the GL context still
    // exists while the renderer is released.
    std::unique_ptr<platform::GLSurface> surface;
    JavaPtr<RendererGLES> renderer;
};

// What the shell's EGLWaitGL does: the frame goes to the sink.
platform::GLSurface* glTestSurface = nullptr;
// The hook is a plain function pointer and can capture nothing, so it reaches the surface and the
// sink through these two variables. Both have to be set before the hook can run, because it
// dereferences them unchecked.
platform::HeadlessFrameSink* glTestSink = nullptr;
void presentToGLTestSink() {
    glTestSurface->present(*glTestSink);
}

TEST_F(OGLGraphicsGL, GetGraphicsMakesTheGLGraphicsOnceWithAnEmptyClip) {
    // The sink lives on the stack while glTestSink keeps its address, so the hooks must be taken
    // out again before this test returns.
    platform::HeadlessFrameSink sink;
    glTestSurface = surface.get();
    glTestSink = &sink;
    javax::microedition::khronos::egl::setEGLShellHooks(
        {nullptr, nullptr, &presentToGLTestSink, nullptr});
    auto lcdui = jnew<core::graphics::MIDP20Graphics>();
    lcdui->setClip(0, 0, 480, 320);
    // Wipes out the 480 x 320 that SetUp gave the renderer, so the width and height checked
    // further down can only come from getGraphics.
    renderer->setViewport(0, 0, 0, 0);
    RendererGLES::Graphics made = renderer->getGraphics(lcdui);
    // Removed before the first ASSERT, which could leave the test early and let a hook point at a
    // dead sink.
    javax::microedition::khronos::egl::setEGLShellHooks({});
    // Exactly one frame presented, black all over.
    EXPECT_EQ(sink.frameCount(), 1u);
    // The sink's frame is portrait: three corners and the middle. A missing pixel becomes 0, which
    // differs from opaque black and so fails as well.
    for (auto [x, y] : {std::pair{0, 0}, {319, 479}, {160, 240}, {0, 479}}) {
        EXPECT_EQ(sink.pixel(x, y).value_or(0), 0xFF000000u) << x << "," << y;
    }
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->castAsTypeID(OGLGraphics::getClassTypeID()), nullptr);
    EXPECT_TRUE(made->getClip()->isEmpty());
    EXPECT_EQ(renderer->getWidth(), 480);
    EXPECT_EQ(renderer->getHeight(), 320);
    EXPECT_EQ(renderer->getGraphics(made), made);
    EXPECT_EQ(sink.frameCount(), 1u) << "a GL graphics is handed back without a frame";
    // Reads the GL framebuffer itself, apart from the copy the sink received.
    const auto frame = readFrame();
    EXPECT_EQ(at(frame, 0, 0), 0);
    EXPECT_EQ(at(frame, 479, 319), 0);
}

// Everything is drawn in one begin2D/end2D pair and read back once, so the shapes sit far enough
// apart not to touch each other's sample points.
TEST_F(OGLGraphicsGL, FillsAndImagesReadBackClippedAndTranslated) {
    auto g = jnew<OGLGraphics>(renderer.get(), nullptr);
    renderer->begin(g, 0);
    renderer->clearColorBuffer(int32_t(0xFF000000));
    renderer->begin2D(g);
    g->setColor(int32_t(0xFF0000FF));
    g->fillRect(10, 10, 20, 20);
    g->setColor(-1);  // images draw in white
    g->drawImage(OVERLAY_IMAGE, 100, 50);
    // The clip ends at x = 303 and the image starts at x = 300, so 3 of its 12 columns remain. The
    // pop brings back the full clip for the next image.
    g->pushClip();
    g->clipRect(0, 0, 303, 320);
    g->drawImage(OVERLAY_IMAGE, 300, 50);  // three red columns survive
    g->popClip();
    g->translate(40, 100);
    g->drawImage(OVERLAY_IMAGE, 0, 0);
    g->translate(-40, -100);
    renderer->end2D();
    // Read only after end2D. glReadPixels waits for commands already issued to GL, but knows
    // nothing of primitives a batch might still hold.
    const auto frame = readFrame();
    // The rectangle, blue, exactly its 20 x 20 pixels; the global alpha
    // makes opaque 254, so it blends to 254 over black.
    EXPECT_EQ(at(frame, 10, 10), 0x0000FE);
    // Right and bottom edges are exclusive: 10 + 20 = 30, so pixel 29 is the last one filled and
    // 30 is background.
    EXPECT_EQ(at(frame, 29, 29), 0x0000FE);
    EXPECT_EQ(at(frame, 30, 29), 0);
    EXPECT_EQ(at(frame, 29, 30), 0);
    EXPECT_EQ(at(frame, 9, 10), 0);
    // The image one to one; its clear last row leaves the background.
    EXPECT_EQ(at(frame, 100, 50), 0xFF0000);
    EXPECT_EQ(at(frame, 105, 58), 0xFF0000);
    // 100 + 6 is the first green column; a mirrored or shifted image would show red or black here.
    EXPECT_EQ(at(frame, 106, 50), 0x00FF00);
    EXPECT_EQ(at(frame, 111, 58), 0x00FF00);
    EXPECT_EQ(at(frame, 112, 50), 0);
    EXPECT_EQ(at(frame, 100, 59), 0);
    // Clipped: columns 300..302 only.
    EXPECT_EQ(at(frame, 302, 50), 0xFF0000);
    EXPECT_EQ(at(frame, 303, 50), 0);
    // Translated.
    EXPECT_EQ(at(frame, 40, 100), 0xFF0000);
    // The far corner of the visible part: 40 + 11 is the last column and 100 + 8 the last row
    // above the clear one.
    EXPECT_EQ(at(frame, 51, 108), 0x00FF00);
    EXPECT_EQ(at(frame, 39, 100), 0);
}

}  // namespace
