// The 2D batches of the GL renderer, seen through the recording GL: when they
// flush, in which order, and how many draw calls a sequence costs.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <filesystem>
#include <functional>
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
#include "RecordingGL.h"
#include "core/Point3D.h"
#include "core/RM.h"
#include "platform/GLSurface.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using render3d::opengles::RendererGLES;
using vx::test::RecordingGL;

// One GL-state row per id the renderer relies on, and two plain materials.
void serveBatchTables() {
    nlohmann::json manifest;
    auto& r = manifest["resources"];
    const std::vector<int64_t> states = vxtest::glStateCells();
    r.push_back({{"id", 28}, {"type", "int"}, {"width", 3}, {"values", states}});
    std::vector<int64_t> materials;
    for (int row = 0; row < 2; ++row) {
        // Each row must fill the width of 19 given with the table below: 11 ints on the first
        // line, 8 on the second. The two rows differ only in column 11.
        const std::vector<int64_t> m = {
            GL_SMOOTH,         0,  0, 0, GL_LEQUAL,   0,           GL_ONE, GL_ZERO, 0, 0, 0,
            row == 0 ? 0 : -1, -1, 0, 0, GL_MODULATE, GL_MODULATE, 0,      0};
        materials.insert(materials.end(), m.begin(), m.end());
    }
    r.push_back({{"id", 328}, {"type", "int"}, {"width", 19}, {"values", materials}});
    auto bundle = tools::respack::PackBuilder::build(tools::respack::Manifest::parse(
        manifest, tools::respack::SourceContext{std::filesystem::temp_directory_path()}));
    testsupport::MemoryBundle::install(
        testsupport::MemoryBundle::Files(bundle.begin(), bundle.end()));
    // load() is called again until it returns false; the bound of 1000 keeps a load that never
    // finishes from hanging the test.
    for (int calls = 0; calls < 1000 && core::RM::load(); ++calls) {
    }
}

class BatchRenderers : public testing::Test {
  protected:
    // The order matters: the tables are installed before the renderer is made, and the recorder,
    // built around the renderer's own gl, replaces it only after setViewport and begin2D. So
    // gl->calls starts without the set-up calls, and the tests start in 2D mode.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlRenderer(surface));
        serveBatchTables();
        renderer = jnew<RendererGLES>();
        renderer->setViewport(0, 0, 480, 320);
        renderer->begin2D(nullptr);
        gl = jnew<RecordingGL>(renderer->gl);
        renderer->gl = gl;
    }
    void TearDown() override { testsupport::MemoryBundle::install({}); }

    size_t draws() const {
        return gl->callsOf("DrawElements").size() + gl->callsOf("DrawArrays").size();
    }
    void line() {
        renderer->drawLine(jnew<core::Point3D>(0, 0, 0), jnew<core::Point3D>(5, 5, 0), -1);
    }

    std::unique_ptr<platform::GLSurface> surface;
    JavaPtr<RendererGLES> renderer;
    JavaPtr<RecordingGL> gl;
};

TEST_F(BatchRenderers, AnEmptyFlushMakesNoGLCall) {
    renderer->imageRenderer->flush();
    renderer->rectRenderer->flush();
    renderer->lineRenderer->flush();
    EXPECT_TRUE(gl->calls.empty());
}

// The rectangle flushes the first image, the second image flushes the rectangle, and end2D flushes
// the second image. Joining the two images would break the painting order, even though they share
// texture 7.
TEST_F(BatchRenderers, ARectangleBetweenTwoImagesOfOneTextureMakesThreeDrawCalls) {
    renderer->renderImage(7, 0, 0, 8, 8, 0, 0, 8, 8);
    renderer->fillRect2D(10, 10, 4, 4, int32_t(0xFF00FF00));
    renderer->renderImage(7, 20, 0, 8, 8, 0, 0, 8, 8);
    renderer->end2D();
    EXPECT_EQ(draws(), 3u);
}

TEST_F(BatchRenderers, TheFullBatchFlushesBeforeTheNextPrimitive) {
    struct Case {
        const char* name;
        int capacity;
        std::function<void()> add;
    };
    const std::vector<Case> cases = {
        {"image", 128, [&] { renderer->renderImage(7, 0, 0, 8, 8, 0, 0, 8, 8); }},
        {"rect", 64, [&] { renderer->fillRect2D(0, 0, 4, 4, -1); }},
        {"line", 64, [&] { line(); }},
    };
    for (const Case& c : cases) {
        // The previous kind leaves its last primitive pending. end2D draws it, and clear() then
        // forgets that call, so each kind starts counting from zero.
        renderer->end2D();
        renderer->begin2D(nullptr);
        gl->clear();
        for (int i = 0; i < c.capacity; ++i) {
            c.add();
        }
        EXPECT_EQ(draws(), 0u) << c.name;
        c.add();
        EXPECT_EQ(draws(), 1u) << c.name;
    }
}

// The kinds are queued in the reverse of the expected order, so the order seen comes from end2D
// and not from the queueing.
TEST_F(BatchRenderers, End2DFlushesLinesThenImagesThenRectangles) {
    // Queued straight into the batches, as no single entry leaves all three
    // kinds pending; two images and three rectangles tell their draws apart.
    for (int i = 0; i < 3; ++i) {
        renderer->rectRenderer->render2D(0, 0, 4, 4, -1);
    }
    for (int i = 0; i < 2; ++i) {
        renderer->imageRenderer->render2D(7, 0, 0, 8, 8, 0, 0, 8, 8);
    }
    renderer->lineRenderer->render2D(0, 0, 0, 5, 5, 0, -1);
    gl->clear();
    renderer->end2D();
    std::vector<std::string> order;
    for (const auto& call : gl->calls) {
        if (call.name == "DrawArrays") {
            order.push_back("line");
        } else if (call.name == "DrawElements") {
            // Argument 1 of DrawElements is the index count. A quad takes 6 indices, so two images
            // give 12 and three rectangles 18.
            order.push_back(call.args.at(1) == 12.0 ? "image" : "rect");
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"line", "image", "rect"}));
}

// The first flush creates the storage of two buffers with BufferData. The second reuses it and
// needs a single BufferSubData call.
TEST_F(BatchRenderers, TheImageBatchUploadsOnceThenReplacesTheUsedPart) {
    renderer->renderImage(7, 0, 0, 8, 8, 0, 0, 8, 8);
    renderer->imageRenderer->flush();
    EXPECT_EQ(gl->callsOf("BufferData").size(), 2u);
    EXPECT_TRUE(gl->callsOf("BufferSubData").empty());
    gl->clear();
    renderer->renderImage(7, 0, 0, 8, 8, 0, 0, 8, 8);
    renderer->imageRenderer->flush();
    EXPECT_TRUE(gl->callsOf("BufferData").empty());
    ASSERT_EQ(gl->callsOf("BufferSubData").size(), 1u);
}

TEST_F(BatchRenderers, AnImageWhoseTextureFailsToBindQueuesNothing) {
    renderer->renderImage(-1, 0, 0, 8, 8, 0, 0, 8, 8);
    EXPECT_EQ(renderer->imageRenderer->count, 0);
    renderer->end2D();
    EXPECT_EQ(draws(), 0u);
}

}  // namespace

namespace {

TEST_F(BatchRenderers, ParticleHalfSizeAndTheOpaqueWhiteOf2D) {
    auto& particles = *renderer->particleRenderer;
    particles.renderPointSprite(1, 7, 16384, 100, 200, 0, 0, 0, 0x20102030);
    // A corner takes five floats, texture coordinates before position. So v[2] is the x of corner
    // 0, v[13] (2 * 5 + 3) is the y of corner 2, and v[5] is the first texture coordinate of
    // corner 1.
    const auto& v = *particles.vertices;
    // Corner 0 at (x - half, y - half), corner 2 at (x + half, y + half).
    EXPECT_EQ(v[2], 100.0f - 102);
    EXPECT_EQ(v[13], 200.0f + 102);
    EXPECT_EQ(v[5], 1.0f);  // texture extent 1 in 2D
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ((*particles.colors)[i], -1) << i;
    }
    // Drops the queued sprite undrawn, so the next one is written from v[0] again, where the
    // checks below read.
    particles.count = 0;
    renderer->end2D();
    renderer->begin(nullptr, 0);  // 3D mode
    // 1024 stands for 1, so this is the identity: the corner offsets stay on the x and y axes, and
    // corner 0 of a sprite at the origin shows its half size directly.
    particles.billboard = {1024, 0, 0, 0, 1024, 0, 0, 0, 1024};
    particles.renderPointSprite(2, 7, 16384, 0, 0, 0, 0, 0, 0x20102030);
    EXPECT_EQ(v[2], -1024.0f);
    EXPECT_EQ(v[3], -1024.0f);
    EXPECT_EQ(v[5], 32767.0f);
    EXPECT_EQ((*particles.colors)[3], 0x20);
}

// The 65th sprite draws the full 64 and is then queued alone. The next has the same texture but a
// first argument of 2 instead of 1, so it can't share a draw call: the lone sprite is drawn and
// the new one stays, which leaves count at 1.
TEST_F(BatchRenderers, TheSixtyFifthParticleAndANewKeyFlushFirst) {
    auto& particles = *renderer->particleRenderer;
    for (int i = 0; i < 64; ++i) {
        particles.renderPointSprite(1, 7, 1024, i, 0, 0, 0, 0, -1);
    }
    EXPECT_EQ(draws(), 0u);
    particles.renderPointSprite(1, 7, 1024, 0, 0, 0, 0, 0, -1);
    EXPECT_EQ(draws(), 1u);
    particles.renderPointSprite(2, 7, 1024, 0, 0, 0, 0, 0, -1);
    EXPECT_EQ(draws(), 2u);
    EXPECT_EQ(particles.count, 1);
}

}  // namespace
