// Textures through the whole path on Mesa: respack turns a generated PNG into
// each texture type, the pack serves it, the texture cache uploads it and a
// quad draws it 1:1 (every pixel centre on a texel centre, so filtering
// changes nothing); the pixels read back are compared with the source
// quantised to the format, or with our own PVRTC decode. A mipmapped 565
// chain is drawn at its smallest levels too.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "kinds/MeshKind.h"
#include "kinds/TextureKind.h"
#include "platform/GLSurface.h"
#include "platform/PvrtcDecoder.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using render3d::opengles::RendererGLES;
using tools::respack::TextureKind;

// Each test gets its own freshly built pack: SetUp writes two pictures and a quad to a temporary
// folder, describes them in a manifest, builds, installs and loads it, and only then initialises
// the renderer. After that, draw puts one texture on the quad and reads the pixels back, and
// expectImage counts the channels that miss. The ids must stay distinct from each other and from
// 28 and 328, which SetUp writes as plain numbers.
constexpr int32_t RT_OBJECTS = 330;
constexpr int32_t RT_QUAD = 340;
enum RoundTripTexture { RT_8888 = 300, RT_4444, RT_565, RT_PAL8, RT_PAL4, RT_PVRTC, RT_CHAIN };

// 8 x 8 of 16 colours (palette4 holds them), alpha opaque.
std::vector<int32_t> rtSource(int w, int h) {
    std::vector<int32_t> argb;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // k runs from 0 to 15 and repeats every four pixels both ways, so any size holds the
            // same 16 colours. For x = 1, y = 1, k is 5, which gives red 85, green 190 and blue
            // 99.
            const int k = (x % 4) + 4 * (y % 4);
            argb.push_back(int32_t(0xFF000000u | uint32_t(k * 17) << 16 |
                                   uint32_t(255 - k * 13) << 8 | uint32_t((k * 71) & 0xFF)));
        }
    }
    return argb;
}

// Splits each 0xAARRGGBB value into bytes in R, G, B, A order and keeps the row order: 0xFF55BE63
// becomes 55 BE 63 FF.
TextureKind::Image rtImage(const std::vector<int32_t>& argb, int w, int h) {
    TextureKind::Image image{w, h, {}};
    for (int32_t c : argb) {
        image.rgba.insert(image.rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c),
                                             uint8_t(uint32_t(c) >> 24)});
    }
    return image;
}

// What GL gives back for a channel stored with bits bits.
int rtExpand(uint8_t c, int bits) {
    const int top = (1 << bits) - 1;
    // Integer division makes /255*255 a rounding step, not a no-op: the first part finds the
    // nearest stored level, the rest spreads it back over 0 to 255. With c = 100 and 5 bits, 3227
    // / 255 is level 12, and (3060 + 15) / 31 gives 99. The ends 0 and 255 map to themselves.
    return ((c * top + 127) / 255 * 255 + top / 2) / top;
}

class TextureRoundTrip : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlRenderer(surface));
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() /
              ("vx-texture-roundtrip-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(vxtest::writePng((dir / "source.png").string(), 8, 8, rtSource(8, 8)));
        ASSERT_TRUE(vxtest::writePng((dir / "chain.png").string(), 32, 64, rtSource(32, 64)));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the pack build reads it.
        std::ofstream(dir / "quad.obj") << "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                                           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                           "f 1/1 2/2 3/3 4/4\n";
        nlohmann::json manifest;
        auto& r = manifest["resources"];
        // Appends one int resource. The first push_back turns the still null "resources" value
        // into an array.
        auto table = [&](int id, int width, const std::vector<int64_t>& v) {
            r.push_back({{"id", id}, {"type", "int"}, {"width", width}, {"values", v}});
        };
        table(28, 3, vxtest::glStateCells());
        // Unit 0 enabled, nothing bound by the material, replace.
        table(328, 19,
              {GL_SMOOTH, 0, 0, 1, GL_ALWAYS, 0, GL_ONE, GL_ZERO, 0, 0, 0, -2, -1, 0, 0, GL_REPLACE,
               GL_MODULATE, 0, 0});
        r.push_back({{"id", RT_QUAD}, {"type", "mesh"}, {"file", "quad.obj"}, {"place", "file"}});
        // A single row of seven cells that names the quad by its id; draw fetches the mesh with
        // getMesh(0).
        table(RT_OBJECTS, 7, {0, 0, 0, -1, 0, RT_QUAD, 0});
        // The same picture is packed once per format, so a difference between two draws can come
        // only from the format.
        const std::pair<int, const char*> kinds[] = {{RT_8888, "rgba8888"}, {RT_4444, "rgba4444"},
                                                     {RT_565, "rgb565"},    {RT_PAL8, "palette8"},
                                                     {RT_PAL4, "palette4"}, {RT_PVRTC, "pvrtc4"}};
        for (auto [id, format] : kinds) {
            r.push_back({{"id", id},
                         {"type", "texture"},
                         {"file", "source.png"},
                         {"format", format},
                         {"place", "file"}});
        }
        r.push_back({{"id", RT_CHAIN},
                     {"type", "texture"},
                     {"file", "chain.png"},
                     {"format", "rgb565"},
                     {"mipmap", true},
                     {"place", "file"}});
        auto bundle = tools::respack::PackBuilder::build(
            tools::respack::Manifest::parse(manifest, tools::respack::SourceContext{dir}));
        testsupport::MemoryBundle::install(
            testsupport::MemoryBundle::Files(bundle.begin(), bundle.end()));
        // load is called until it returns false; the cap keeps a load that never finishes from
        // hanging the test.
        for (int calls = 0; calls < 1000 && core::RM::load(); ++calls) {
        }
        renderer = jnew<RendererGLES>();
        renderer->init(RT_OBJECTS);
    }
    // The installed bundle outlives the fixture, so it is replaced by an empty one before the next
    // test builds its own.
    void TearDown() override {
        testsupport::MemoryBundle::install({});
        std::filesystem::remove_all(dir);
    }

    // The quad with texture drawn into a w x h viewport; its pixels, RGBA,
    // bottom row first.
    std::vector<uint8_t> draw(int32_t texture, int w, int h) {
        // The viewport decides the scale: at the texture's own size a texel meets a pixel, and a
        // smaller one makes GL choose a smaller mipmap level.
        glViewport(0, 0, w, h);
        // The source's green never falls below 60 (255 - 15 * 13), so a pixel the quad missed
        // reads as black and cannot pass for a drawn one.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        testsupport::drawFixedPointUnitsOnViewport(*renderer);
        EXPECT_NE(renderer->vlptr_bindTexture(texture, 0, GL_TEXTURE0), nullptr);
        renderer->getMesh(0)->render(renderer.get());
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        // RGBA rows are a multiple of four bytes even at width 1, so GL's default pack alignment
        // adds no padding.
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Each pixel's RGB within tolerance of expected (RGBA rows top first).
    static void expectImage(const std::vector<uint8_t>& drawn, const std::vector<uint8_t>& expected,
                            int w, int h, int tolerance, const char* what) {
        // Counts channels, not pixels, and reports once per image. Alpha is not compared.
        int bad = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 3; ++c) {
                    // GL returns the bottom row first while expected starts at the top, so for h =
                    // 8 the expected row 0 is checked against drawn row 7.
                    const int got = drawn[(size_t(h - 1 - y) * w + x) * 4 + c];
                    const int want = expected[(size_t(y) * w + x) * 4 + c];
                    bad += std::abs(got - want) > tolerance;
                }
            }
        }
        EXPECT_EQ(bad, 0) << what;
    }

    std::filesystem::path dir;
    // Members are destroyed in reverse order, so the renderer is let go while the GL surface still
    // exists.
    std::unique_ptr<platform::GLSurface> surface;
    JavaPtr<RendererGLES> renderer;
};

TEST_F(TextureRoundTrip, EachTypeDrawsItsSourceOneToOne) {
    const auto source = rtImage(rtSource(8, 8), 8, 8);
    // Works on a copy of the source. Red and blue share a bit count and green has its own, as 565
    // needs.
    auto quantised = [&](int rb, int g) {
        auto q = source.rgba;
        for (size_t i = 0; i < q.size(); i += 4) {
            q[i] = uint8_t(rtExpand(q[i], rb));
            q[i + 1] = uint8_t(rtExpand(q[i + 1], g));
            q[i + 2] = uint8_t(rtExpand(q[i + 2], rb));
        }
        return q;
    };
    // The picture alone would not tell these types apart from a plain 8888 texture of the same
    // colours, so the packed type is checked too.
    EXPECT_EQ(core::RM::getType(RT_565), 19);
    EXPECT_EQ(core::RM::getType(RT_PAL8), 20);
    // 8888 needs no conversion and must match exactly; the other formats may be off by one from
    // rounding. The palette types are compared with the unquantised source because its 16 colours
    // fit even the smaller palette.
    expectImage(draw(RT_8888, 8, 8), source.rgba, 8, 8, 0, "rgba8888");
    expectImage(draw(RT_4444, 8, 8), quantised(4, 4), 8, 8, 1, "rgba4444");
    expectImage(draw(RT_565, 8, 8), quantised(5, 6), 8, 8, 1, "rgb565");
    expectImage(draw(RT_PAL8, 8, 8), source.rgba, 8, 8, 1, "palette8");
    expectImage(draw(RT_PAL4, 8, 8), source.rgba, 8, 8, 1, "palette4");

    // PVRTC is lossy, so the source cannot serve as the expected picture. The same source is
    // encoded again and decoded in software, which relies on the encoder giving the same result as
    // it did for the pack. The first 52 bytes of the body are not passed to the decoder.
    auto file = TextureKind::build(source, "pvrtc4", true, "pvr").body;
    std::vector<uint8_t> decoded(8 * 8 * 4);
    ASSERT_TRUE(platform::PvrtcDecoder::decode(file.data() + 52, file.size() - 52, 8, 8, 4,
                                               decoded.data()));
    expectImage(draw(RT_PVRTC, 8, 8), decoded, 8, 8, 1, "pvrtc4");
}

TEST_F(TextureRoundTrip, A565ChainReadsBackDownToOneByOne) {
    auto level = rtImage(rtSource(32, 64), 32, 64);
    std::vector<TextureKind::Image> chain = {level};
    // Goes on until both sides are 1: 32x64, 16x32, 8x16, 4x8, 2x4, 1x2, 1x1, which makes the
    // seven levels asserted below.
    while (chain.back().width > 1 || chain.back().height > 1) {
        chain.push_back(TextureKind::halve(chain.back()));
    }
    ASSERT_EQ(chain.size(), 7u);
    // Drawn at 1 x 2 the quad minifies by 32: level 5 exactly; at 1 x 1,
    // level 6.
    for (size_t k : {size_t(0), size_t(5), size_t(6)}) {
        // A 1 x 2 viewport shrinks both sides by 32, and log2 of 32 is 5. At 1 x 1 the taller side
        // shrinks by 64, and the larger factor decides, giving 6.
        const auto& want = chain[k];
        // Only this copy is quantised. The chain itself is halved at 8 bits a channel, so rounding
        // to 565 does not build up from level to level.
        auto q = want.rgba;
        for (size_t i = 0; i < q.size(); i += 4) {
            q[i] = uint8_t(rtExpand(q[i], 5));
            q[i + 1] = uint8_t(rtExpand(q[i + 1], 6));
            q[i + 2] = uint8_t(rtExpand(q[i + 2], 5));
        }
        expectImage(draw(RT_CHAIN, want.width, want.height), q, want.width, want.height, 1,
                    ("level " + std::to_string(k)).c_str());
    }
}

}  // namespace
