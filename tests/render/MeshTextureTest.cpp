// Meshes and the texture cache of the OpenGL ES renderer on a real context
// (Mesa): the mesh header as init reads it, what render hands GL (through the
// recording GL), refused headers drawing nothing, buffer names reused on a
// reload; the texture cache's binds, uploads, levels and refusals; and pixels
// read back from meshes and textures drawn 1:1.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cmath>
#include <cstring>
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
#include "RecordingGL.h"
#include "core/RM.h"
#include "kinds/MeshKind.h"
#include "platform/GLSurface.h"
#include "platform/Log.h"
#include "render3d/opengles/Mesh.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using render3d::opengles::Mesh;
using render3d::opengles::RendererGLES;
using vx::test::RecordingGL;

// The objects table: one row for each mesh that serve packs, seven columns wide. Row i names mesh
// resource 340 + i, so ROW_BAD (6) draws from 346.
constexpr int32_t MT_OBJECTS = 330;
constexpr int32_t MT_TEXTURE = 300;      // 2 x 2 RGBA8888, one level
constexpr int32_t MT_MIPMAPPED = 301;    // 64 x 32 RGBA4444, three levels
constexpr int32_t MT_PVR = 302;          // a PVR file, swapped per test (8 x 8 PVRTC 2 bpp)
constexpr int32_t MT_BAD_TEXTURE = 303;  // swapped per test
constexpr int32_t MT_BAD_MESH = 350;     // swapped per test

// Materials.
constexpr int32_t MAT_PLAIN = 0;     // unlit, untextured
// Rows of the material table 328, built in serve. Row 2 has no constant, yet it must stay in that
// table so that 3 to 5 keep their places.
constexpr int32_t MAT_LIT = 1;       // asks for normals
constexpr int32_t MAT_TEXTURED = 3;  // unit 0 binds MT_TEXTURE, replace
constexpr int32_t MAT_UV_BOTH = 4;   // both units enabled, nothing bound
constexpr int32_t MAT_COLOURS = 5;   // vertex colours

// Object rows (column 5 = mesh resource).
enum MeshRow { ROW_QUAD, ROW_TRIANGLE, ROW_UV1, ROW_FLOAT_512, ROW_FIXED, ROW_NORMALS, ROW_BAD };

// Four corners from -1 to 1, wound as one face that becomes two triangles (6 indices). The three
// numbers after each position are its colour, pure red; they reach the mesh only when the entry
// asks for colors.
const char* const MT_QUAD =
    "v -1 -1 0 1 0 0\nv 1 -1 0 1 0 0\nv 1 1 0 1 0 0\nv -1 1 0 1 0 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
    "f 1/1/1 2/2/1 3/3/1 4/4/1\n";

// One row of the 19-column material table. The arguments land in columns 1 (lighting), 11 and 12
// (textures), 15 (unit 0's environment) and 17 (vertex colours); the other cells are the same for
// each test material. A negative texture id names no resource to bind.
std::vector<int64_t> mtMaterial(int64_t lighting, int64_t tex0, int64_t tex1, int64_t env0,
                                int64_t colours) {
    return {GL_SMOOTH, lighting, 0,    1, GL_ALWAYS, 0,    GL_ONE,      GL_ZERO, 0, 0,
            0,         tex0,     tex1, 0, 0,         env0, GL_MODULATE, colours, 0};
}

// Manifest tables take 64-bit cells, so a mesh's bytes are widened one by one, and serve packs
// them again as a ubyte table.
std::vector<int64_t> mtBytesOf(const std::vector<uint8_t>& b) {
    return std::vector<int64_t>(b.begin(), b.end());
}

// Stores the low 16 bits of v, high byte first: 64 becomes 00 40, and -2 becomes ff fe, which is
// how the refusal test writes a negative height. The caller must have made room for at + 1.
void mtPut16(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// Texture resource of the renderer's own format: the 16-byte header, then
// the pixels.
std::vector<uint8_t> mtTexture(int w, int h, int levels, int format, int type, int bpp,
                               const std::vector<uint8_t>& pixels) {
    // Nothing here checks that pixels has the length the header promises. The refusal cases rely
    // on that: a header for 8 bytes per pixel can be followed by 4 bytes.
    std::vector<uint8_t> b(16);
    for (auto [at, v] : {std::pair{0, w},
                         {2, h},
                         {4, w},
                         {6, h},
                         {8, levels},
                         {10, format},
                         {12, type},
                         {14, bpp}}) {
        mtPut16(b, at, v);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

constexpr uint32_t PVR_TAG = 0x21525650;  // P, V, R, ! as a little-endian word

// A PVR (version 2) file: the 52-byte header (little-endian words), then
// dataBytes of zeros.
std::vector<uint8_t> mtPvr(int w, int h, int pixelType, int bitCount, int mipCount,
                           uint32_t alphaMask, size_t dataBytes, uint32_t tag = PVR_TAG) {
    // The vector starts zeroed, so header words that the list below leaves out read as 0, and so
    // does the pixel data.
    std::vector<uint8_t> pvr(52 + dataBytes);
    for (auto [at, v] : {std::pair<size_t, uint32_t>{0, 52},
                         {4, h},
                         {8, w},
                         {12, mipCount},
                         {16, pixelType},
                         {20, dataBytes},
                         {24, bitCount},
                         {40, alphaMask},
                         {44, tag},
                         {48, 1}}) {
        // Low byte first, the reverse of mtPut16. A bit count of -4 wraps to fffffffc in the
        // unsigned word and is stored as fc ff ff ff, so a signed read gives -4 again.
        for (size_t k = 0; k < 4; ++k) {
            pvr[at + k] = uint8_t(v >> (8 * k));
        }
    }
    return pvr;
}

// A manifest entry carrying raw bytes as two hex digits each, high half first: 0x1f becomes 1f.
// serve also calls it with id 0 just to take the hex string for the PVR entry.
nlohmann::json mtBlob(int id, const std::vector<uint8_t>& bytes) {
    static const char* const HEX = "0123456789abcdef";
    std::string hex;
    for (uint8_t c : bytes) {
        hex += HEX[c >> 4];
        hex += HEX[c & 15];
    }
    return {{"id", id}, {"type", "blob"}, {"hex", hex}};
}

// Builds mesh bytes with the resource packer's own code, so the tests read the layout the packer
// writes and not a copy of it kept here.
std::vector<uint8_t> mtMesh(const std::string& obj, const nlohmann::json& entry) {
    return tools::respack::MeshKind::build(obj, entry, "fixture");
}

// Base fixture: an open GL surface, a bundle made in memory and a renderer initialised from it.
// Tests that walk through broken resources call TearDown and serve themselves, which swaps the
// bundle while the surface and the renderer, with its texture cache, live on.
class MeshGL : public testing::Test {
  public:
    // Public and static because mtEdited, a free function outside the fixture, patches a copy of
    // it.
    static std::vector<uint8_t> validMesh() { return mtMesh(MT_QUAD, {{"colors", true}}); }

  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlRenderer(surface));
        // The bundle must be in place before init, which reads the object table and loads the
        // meshes from it.
        serve(validMesh());
        renderer = jnew<RendererGLES>();
        renderer->init(MT_OBJECTS);
        renderer->setViewport(0, 0, 480, 320);
    }
    // Installs an empty bundle and touches neither surface nor renderer, so a test may call it in
    // the middle of a loop before serving the next case.
    void TearDown() override { testsupport::MemoryBundle::install({}); }

    // The bundle, with badMesh as the mesh of ROW_BAD, badTexture as
    // MT_BAD_TEXTURE and pvr as MT_PVR.
    void serve(const std::vector<uint8_t>& badMesh,
               const std::vector<uint8_t>& badTexture = mtTexture(1, 1, 1, GL_RGBA,
                                                                  GL_UNSIGNED_BYTE, 4,
                                                                  {1, 2, 3, 4}),
               const std::vector<uint8_t>& pvr = mtPvr(8, 8, 0x18, 2, 0, 0, 8)) {
        nlohmann::json manifest;
        auto& r = manifest["resources"];
        auto table = [&](int id, const char* type, int width, const std::vector<int64_t>& v) {
            r.push_back({{"id", id}, {"type", type}, {"width", width}, {"values", v}});
        };
        // The state table the renderer's cache works from; init needs it as much as the objects
        // and materials.
        table(28, "int", 3, vxtest::glStateCells());
        // Rows in the order of the MAT_ constants, flattened into one run of cells: material 3
        // starts at cell 3 * 19 = 57.
        std::vector<int64_t> m;
        for (const auto& row :
             {mtMaterial(0, -1, -1, GL_MODULATE, 0), mtMaterial(1, -1, -1, GL_MODULATE, 0),
              mtMaterial(0, -1, -1, GL_MODULATE, 0), mtMaterial(0, MT_TEXTURE, -1, GL_REPLACE, 0),
              mtMaterial(1, -2, -2, GL_MODULATE, 0), mtMaterial(0, -1, -1, GL_MODULATE, 1)}) {
            m.insert(m.end(), row.begin(), row.end());
        }
        table(328, "int", 19, m);
        // In the order of MeshRow: the position in this list gives both the object row and the
        // resource id. The second mesh has an odd number of indices on purpose, which makes the
        // header test meet the padding after them.
        const std::vector<std::vector<uint8_t>> meshes = {
            validMesh(),
            mtMesh("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n",
                   nlohmann::json::object()),
            mtMesh(MT_QUAD, {{"uv", "float"}, {"uvUnit", 1}, {"uvScale", 2.0}}),
            mtMesh(MT_QUAD, {{"position", "float"}, {"positionScale", 512}}),
            mtMesh(MT_QUAD, {{"position", "fixed"}}),
            mtMesh(MT_QUAD, {{"normals", "byte"}}),
            badMesh,
        };
        // The mesh tables 340 to 346 and the rows that point to them are made in the same loop so
        // that they can't drift apart. A new mesh needs a MeshRow entry at the same position.
        std::vector<int64_t> objects;
        for (size_t i = 0; i < meshes.size(); ++i) {
            table(int(340 + i), "ubyte", int(meshes[i].size()), mtBytesOf(meshes[i]));
            r.back()["place"] = "file";  // own files: unloaded after init, reloadable
            objects.insert(objects.end(), {0, 0, 0, -1, MAT_PLAIN, int64_t(340 + i), 0});
        }
        table(MT_OBJECTS, "int", 7, objects);
        // Red, green, then blue, white. Four different colours let the pixel test tell a flipped
        // or mirrored image from a right one.
        std::vector<uint8_t> texels = {255, 0, 0,   255, 0,   255, 0,   255,
                                       0,   0, 255, 255, 255, 255, 255, 255};
        r.push_back(mtBlob(MT_TEXTURE, mtTexture(2, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4, texels)));
        // Three levels of 2-byte pixels follow the header: 2 * (2048 + 512 + 128) = 5376 zero
        // bytes. LevelsAreReadAtTheirOffsets counts on these sizes.
        r.push_back(mtBlob(MT_MIPMAPPED,
                           mtTexture(64, 32, 3, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2,
                                     std::vector<uint8_t>(2 * (64 * 32 + 32 * 16 + 16 * 8)))));
        // The entry's width and height stay 8 x 8 whichever file a test passes as pvr; only the
        // bytes change.
        r.push_back({{"id", MT_PVR},
                     {"type", "blob-wh"},
                     {"width", 8},
                     {"height", 8},
                     {"hex", mtBlob(0, pvr)["hex"]}});
        r.push_back(mtBlob(MT_BAD_TEXTURE, badTexture));
        // The four textures 300 to 303 go into files of their own as well, like the meshes above.
        for (auto& e : r) {
            if (e["id"].get<int>() >= MT_TEXTURE && e["id"].get<int>() <= MT_BAD_TEXTURE) {
                e["place"] = "file";
            }
        }
        auto bundle = tools::respack::PackBuilder::build(tools::respack::Manifest::parse(
            manifest, tools::respack::SourceContext{std::filesystem::temp_directory_path()}));
        testsupport::MemoryBundle::install(
            testsupport::MemoryBundle::Files(bundle.begin(), bundle.end()));
        // load does one step for each call and returns false when done. The bound of 1000 ends the
        // loop with a failing test instead of a hang if it keeps returning true.
        for (int calls = 0; calls < 1000 && core::RM::load(); ++calls) {
        }
    }

    // Puts a recorder around the renderer's current GL and remembers that GL in realGL. Put realGL
    // back before calling this again on the same renderer: a second call would otherwise save the
    // first recorder as the real one.
    JavaPtr<RecordingGL> record() {
        realGL = renderer->gl;
        auto recorder = jnew<RecordingGL>(renderer->gl);
        renderer->gl = recorder;
        return recorder;
    }
    // Back to the real GL, with unit 0 bound to another texture, so the next
    // bind of a discarded texture uploads again.
    void forgetUnitZero() {
        // The real GL goes back first, so this bind reaches the context and not a recorder. A bind
        // is skipped while the unit still records the same resource, even after discardTexture,
        // hence the switch to MT_TEXTURE.
        renderer->gl = realGL;
        renderer->vlptr_bindTexture(MT_TEXTURE, 0, GL_TEXTURE0);
    }
    JavaPtr<Mesh> mesh(int row) { return renderer->getMesh(row); }
    // Draws row with material in the current modelview.
    void drawWith(int row, int32_t material) {
        // The material stays on the mesh after the draw; a later drawWith overwrites it.
        mesh(row)->material = material;
        mesh(row)->render(renderer.get());
    }

    // Declared before the renderer, so it is destroyed after it and the context outlives the
    // renderer's references.
    std::unique_ptr<platform::GLSurface> surface;
    JavaPtr<RendererGLES> renderer;
    RendererGLES::GL11Ref realGL;
};

// ---- the header --------------------------------------------------------------------

TEST_F(MeshGL, ReadsTheHeaderAndFillsBothBuffers) {
    auto gl = record();
    // init has already given out names for the objects. The count taken here shows at the end that
    // the reload took no new ones.
    const int32_t before = renderer->bufferCounter;
    renderer->reloadObject(MT_OBJECTS, ROW_TRIANGLE);
    JavaPtr<Mesh> m = mesh(ROW_TRIANGLE);
    // Three indices are followed by two pad bytes: the stride field is at 16.
    auto bytes = core::RM::getBytes(340 + ROW_TRIANGLE);
    // Eight bytes of counts, 3 * 2 bytes of indices, then the pad: 8 + 6 + 2 = 16. The stride of
    // 12 is three shorts of position (6), two of texture coordinates (4) and 2 bytes of filling.
    EXPECT_EQ(core::RM::getShortFromBytes(bytes, 16), 12);
    EXPECT_EQ(m->stride, 12);
    EXPECT_EQ(m->indexCount, 3);
    EXPECT_EQ(m->vertexCount, 3);
    // The vertices are the last thing in the resource: 3 vertices * 12 bytes = 36.
    EXPECT_EQ(m->vertexDataOffset, bytes->length - 36);
    EXPECT_EQ(m->positionType, GL_SHORT);
    EXPECT_EQ(m->texCoord0Type, GL_SHORT);
    EXPECT_EQ(m->texCoord0Offset, 6);
    EXPECT_EQ(m->getNumTriangles(), 1);
    // Indices are uploaded first, then vertices. args[1] is the size in bytes and args[2] the
    // position in the resource where the data starts.
    auto data = gl->callsOf("BufferData");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].args[0], GL_ELEMENT_ARRAY_BUFFER);
    EXPECT_EQ(data[0].args[1], 6);
    EXPECT_EQ(data[0].args[2], 8);  // buffer position: the indices
    EXPECT_EQ(data[1].args[1], 36);
    EXPECT_EQ(data[1].args[2], m->vertexDataOffset);
    // A reload keeps its two buffer names.
    EXPECT_EQ(renderer->bufferCounter, before);
}

TEST_F(MeshGL, ObjectsGetBufferNamesFromTheRenderersCounter) {
    // Two names for an object, given in row order with the vertex buffer first: 1 and 2 for the
    // quad, so the triangle starts at 3.
    EXPECT_EQ(mesh(ROW_QUAD)->vertexBuffer, 1);
    EXPECT_EQ(mesh(ROW_QUAD)->indexBuffer, 2);
    EXPECT_EQ(mesh(ROW_TRIANGLE)->vertexBuffer, 3);
}

// ---- drawing -------------------------------------------------------------------------

TEST_F(MeshGL, TextureOneWithoutTextureZeroDrawsOnUnitZero) {
    JavaPtr<Mesh> m = mesh(ROW_UV1);
    // The mesh was built with its one coordinate set on unit 1. Loading moves it to unit 0, type
    // and scale included, so the flags show UV0 alone.
    EXPECT_EQ(m->flags & (RendererGLES::STREAM_UV0 | RendererGLES::STREAM_UV1),
              RendererGLES::STREAM_UV0);
    EXPECT_EQ(m->texCoord0Type, GL_FLOAT);
    EXPECT_EQ(m->texCoord0Scale, 2.0f);
    auto gl = record();
    drawWith(ROW_UV1, MAT_UV_BOTH);
    // The material enables both units but the mesh has one set, so a single pointer call is right.
    auto pointers = gl->callsOf("TexCoordPointer");
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_EQ(pointers[0].args[1], GL_FLOAT);
    // The scale 2 is divided out on unit 0, and undone after the draw.
    EXPECT_EQ(gl->callsOf("Scalef").at(0).args[0], 0.5);
    EXPECT_EQ(gl->count("PushMatrix"), gl->count("PopMatrix"));
    GLint client = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &client);
    EXPECT_EQ(client, GL_TEXTURE0);
}

TEST_F(MeshGL, PositionTypesAndScalesReachTheModelview) {
    // GL reads GL_FIXED as the raw value divided by 65536, so the fixed quad needs a scale of
    // 65536 to get back to the units of the short quad, which is drawn without a scale. The float
    // quad, packed at 512, needs 2.
    const struct {
        int row;
        std::vector<double> scales;  // x of each glScalef, in order
    } cases[] = {
        {ROW_QUAD, {}},
        {ROW_FLOAT_512, {2.0}},
        {ROW_FIXED, {65536.0}},
    };
    for (const auto& c : cases) {
        auto gl = record();
        drawWith(c.row, MAT_PLAIN);
        std::vector<double> scales;
        for (const auto& call : gl->callsOf("Scalef")) {
            scales.push_back(call.args[0]);
        }
        EXPECT_EQ(scales, c.scales) << "row " << c.row;
        EXPECT_EQ(gl->count("DrawElements"), 1u);
        // The next turn's record must find the real GL here, or it would wrap this turn's
        // recorder.
        renderer->gl = realGL;
    }
}

TEST_F(MeshGL, NormalsOnlyWhereBothMaterialAndMeshHaveThem) {
    // The material asks for normals in both draws and just the mesh changes: the plain quad was
    // built without them, so no pointer may be set.
    for (auto [row, normals] : {std::pair{ROW_QUAD, 0u}, {ROW_NORMALS, 1u}}) {
        auto gl = record();
        drawWith(row, MAT_LIT);
        EXPECT_EQ(gl->count("NormalPointer"), normals) << "row " << row;
        renderer->gl = realGL;
    }
}

TEST_F(MeshGL, ObjectColourIsSetThenWhiteRestored) {
    // The colour is packed as ARGB: alpha 0x80 = 128, red 0xFF, green and blue 0. GL gets it as
    // red, green, blue, alpha, so 128 / 255 comes last.
    mesh(ROW_TRIANGLE)->setColor(int32_t(0x80FF0000));
    auto gl = record();
    drawWith(ROW_TRIANGLE, MAT_PLAIN);
    auto colours = gl->callsOf("Color4f");
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0].args, (std::vector<double>{1.0, 0.0, 0.0, double(128.0f / 255.0f)}));
    // GL's current colour stays set until it is changed; without the white, the next object drawn
    // without a colour of its own would be tinted.
    EXPECT_EQ(colours[1].args, (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
    EXPECT_LT(gl->indexOf("Color4f", 1.0), gl->indexOf("DrawElements", -1));
}

TEST_F(MeshGL, TheCacheAgreesWithGLOnTheClientUnitAfterADraw) {
    // This mesh and material make the draw touch both texture units, so the client unit has to be
    // tracked correctly afterwards. Coordinate arrays are switched for the client-active unit, and
    // a wrong record would turn off the wrong one.
    drawWith(ROW_UV1, MAT_UV_BOTH);
    // The next material turns unit 1's coordinate array off: it must be
    // unit 1's that goes.
    renderer->bindMaterial(MAT_PLAIN);
    GLint client = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &client);
    EXPECT_EQ(client, renderer->activeTexture);
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
        glClientActiveTexture(unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << unit;
    }
    // The loop moved GL's client unit behind the renderer's back; this makes GL agree with
    // activeTexture again.
    glClientActiveTexture(client);
}

// ---- refused headers ----------------------------------------------------------------

std::vector<uint8_t> mtEdited(size_t at, std::vector<uint8_t> bytes) {
    // Overwrites bytes in a copy of the valid quad without changing its length, so at plus the
    // number of bytes must stay within the mesh.
    auto b = MeshGL::validMesh();
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    return b;
}

TEST_F(MeshGL, RefusedHeadersDrawNothing) {
    const auto valid = validMesh();
    // Offsets in the quad: 6 indices, stride at 20, descriptors at 22.
    const size_t countAt = 22 + 40 + 2;
    // Counts and scales are big-endian: ff ff ff fe is -2, and 40 00 00 00 is 2^30, whose size at
    // 2 bytes an index is 2^31, past a signed 32-bit int. Index bytes 4, 0 are little-endian 4,
    // one past the quad's last vertex 3. The scale c4 80 00 00 is the float -1024.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"negative index count", mtEdited(4, {0xff, 0xff, 0xff, 0xfe})},
        {"huge index count", mtEdited(4, {0x40, 0, 0, 0})},
        {"vertex count over the resource", mtEdited(countAt, {0, 0, 1, 0})},
        {"negative vertex count", mtEdited(countAt, {0xff, 0xff, 0xff, 0xff})},
        {"vertexCount x stride overflowing", mtEdited(countAt, {0x7f, 0xff, 0xff, 0xff})},
        {"stream offset past the stride", mtEdited(22 + 2, {0, 40})},
        {"index past the vertices", mtEdited(8, {4, 0})},
        {"position scale 0", mtEdited(22 + 4, {0, 0, 0, 0})},
        {"position scale negative", mtEdited(22 + 4, {0xc4, 0x80, 0, 0})},
        {"position scale NaN", mtEdited(22 + 4, {0x7f, 0xc0, 0, 0})},
        {"texture scale 0", mtEdited(22 + 20, {0, 0, 0, 0})},
        {"end of data in the header", std::vector<uint8_t>(valid.begin(), valid.begin() + 30)},
        {"shorter than the counts", {0, 0, 0, 2}},
    };
    for (const auto& c : cases) {
        // Swap the bundle, then have the living renderer load the object again: reloadObject is
        // what reads the new bytes.
        TearDown();
        serve(c.bytes);
        renderer->reloadObject(MT_OBJECTS, ROW_BAD);
        auto gl = record();
        drawWith(ROW_BAD, MAT_PLAIN);
        EXPECT_FALSE(mesh(ROW_BAD)->isLoaded()) << c.name;
        EXPECT_EQ(gl->count("DrawElements"), 0u) << c.name;
        renderer->gl = realGL;
    }
}

TEST_F(MeshGL, MaterialOutsideTheTableDrawsNothing) {
    auto gl = record();
    // The table has rows 0 to 5.
    drawWith(ROW_QUAD, 99);
    EXPECT_EQ(gl->count("DrawElements"), 0u);
}

// ---- pixels --------------------------------------------------------------------------

class MeshPixels : public MeshGL {
  protected:
    // Unit-square quads fill the viewport: identity projection, the
    // modelview taking FM units back to GL's -1..1.
    void drawFullScreen(int row, int32_t material, int side = 64) {
        // Sets GL's viewport directly, so the image is side pixels square instead of the 480 x 320
        // from SetUp.
        glViewport(0, 0, side, side);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        testsupport::drawFixedPointUnitsOnViewport(*renderer);
        drawWith(row, material);
        glFinish();
    }
    static std::vector<int> pixel(int x, int y) {
        // glReadPixels counts y from the bottom, so in a view of 2 pixels y = 1 is the upper row.
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(MeshPixels, VertexColouredQuadFillsTheView) {
    drawFullScreen(ROW_QUAD, MAT_COLOURS);
    // One point in the middle and one near the top left corner: a quad with a triangle missing or
    // a wrong scale would leave the black of the clear at one of them.
    EXPECT_EQ(pixel(32, 32), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(1, 62), (std::vector<int>{255, 0, 0, 255}));
}

TEST_F(MeshPixels, TexturedQuadShowsEachTexel) {
    // 1:1: each pixel's centre is a texel's centre, so filtering changes
    // nothing.
    drawFullScreen(ROW_QUAD, MAT_TEXTURED, 2);
    // Texel rows run down the image: the first row (red, green) is at the top.
    EXPECT_EQ(pixel(0, 1), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(1, 1), (std::vector<int>{0, 255, 0, 255}));
    // The bottom left corner has v = 0 in the OBJ text but shows the second texel row, blue and
    // white: v is turned over on the way from the text to GL.
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(1, 0), (std::vector<int>{255, 255, 255, 255}));
}

// ---- the texture cache -----------------------------------------------------------------

class TextureCache : public MeshGL {
  protected:
    // MT_BAD_TEXTURE where a test does not bind it.
    const std::vector<uint8_t> ANY_TEXTURE = {1, 1, 1, 1};
};

TEST_F(TextureCache, BindsUploadOnceAndRepeatsCostNothing) {
    auto gl = record();
    auto info = renderer->vlptr_bindTexture(MT_TEXTURE, 0, GL_TEXTURE0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(renderer->vlptr_bindTexture(MT_TEXTURE, 0, GL_TEXTURE0), info);
    EXPECT_EQ(gl->count("TexImage2D"), 1u);
    EXPECT_EQ(gl->count("BindTexture"), 1u);
    // uScale is 1 / width, here 1 / 2.
    EXPECT_EQ(info->uScale, 0.5f);
    EXPECT_EQ(info->width, 2);
    gl->clear();
    // Another unit needs a bind of its own, but the texture already exists, so no second upload.
    EXPECT_EQ(renderer->vlptr_bindTexture(MT_TEXTURE, 0, GL_TEXTURE1), info);
    EXPECT_EQ(gl->count("TexImage2D"), 0u);
    EXPECT_EQ(gl->count("BindTexture"), 1u);
    // Discarding deletes the name; unit 0 still records the resource, so a
    // bind there answers the old info without GL.
    renderer->discardTexture(MT_TEXTURE);
    EXPECT_EQ(gl->count("DeleteTextures"), 1u);
    EXPECT_EQ(renderer->vlptr_getTextureInfo(MT_TEXTURE), nullptr);
    gl->clear();
    EXPECT_EQ(renderer->vlptr_bindTexture(MT_TEXTURE, 0, GL_TEXTURE0), info);
    EXPECT_TRUE(gl->calls.empty());
    EXPECT_EQ(renderer->vlptr_bindTexture(-4, 0, GL_TEXTURE0), nullptr);
}

TEST_F(TextureCache, DefiningForgetsUnitOne) {
    // Unit 1 starts with a known texture. Defining a new one must reset that record to -1: a
    // record that no longer matches GL would make a later bind of MT_MIPMAPPED return early.
    renderer->vlptr_bindTexture(MT_MIPMAPPED, 0, GL_TEXTURE1);
    auto info = renderer->vlptr_defineTexture(MT_TEXTURE, 1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(renderer->getCurrentTexture(GL_TEXTURE1), -1);
    auto gl = record();
    EXPECT_EQ(renderer->vlptr_defineTexture(MT_TEXTURE, 1), info);
    EXPECT_TRUE(gl->calls.empty());
}

TEST_F(TextureCache, LevelsAreReadAtTheirOffsets) {
    auto gl = record();
    renderer->vlptr_bindTexture(MT_MIPMAPPED, 3, GL_TEXTURE0);
    auto levels = gl->callsOf("TexImage2D");
    ASSERT_EQ(levels.size(), 3u);
    // Level, width, height and byte offset. Offsets start after the 16-byte header and add up the
    // earlier levels: 16, then 16 + 4096 = 4112, then 4112 + 1024 = 5136.
    const double expected[3][4] = {
        {0, 64, 32, 16}, {1, 32, 16, 16 + 64 * 32 * 2}, {2, 16, 8, 16 + (64 * 32 + 32 * 16) * 2}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(levels[k].args[1], expected[k][0]);
        EXPECT_EQ(levels[k].args[3], expected[k][1]);
        EXPECT_EQ(levels[k].args[4], expected[k][2]);
        EXPECT_EQ(levels[k].args[8], expected[k][3]);
    }
    auto parameters = gl->callsOf("TexParameterx");
    // Two filters and two wraps. The wrap argument 3 in the bind above clamps both directions,
    // while 0, further down, leaves two calls.
    ASSERT_EQ(parameters.size(), 4u);
    EXPECT_EQ(parameters[1].args[2], GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(parameters[2].args[2], GL_CLAMP_TO_EDGE);
    gl->clear();
    renderer->vlptr_bindTexture(MT_TEXTURE, 0, GL_TEXTURE0);
    EXPECT_EQ(gl->callsOf("TexParameterx").at(1).args[2], GL_LINEAR);
    EXPECT_EQ(gl->count("TexParameterx"), 2u);  // wrap 0 repeats: GL's default
}

TEST_F(TextureCache, PvrFormatFollowsTheBitCountAndAlpha) {
    // Bit count 4 is 4 bpp, any other count 2 bpp; a tagged file is refused
    // only when its PVRTC pixel type names the other depth. Untagged data has
    // no pixel type to trust and goes to GL whole under the rule's format.
    const struct {
        const char* what;
        int pixelType, bitCount;
        uint32_t alphaMask, tag;
        int32_t format;  // 0: refused
    } cases[] = {
        {"2 bpp", 0x18, 2, 0, PVR_TAG, 0x8C01},
        {"4 bpp with alpha", 0x19, 4, 0xFF, PVR_TAG, 0x8C02},
        {"type 0x0D is 2 bpp", 0x0D, 2, 0, PVR_TAG, 0x8C01},
        {"2 bpp type, bit count 0", 0x0C, 0, 0, PVR_TAG, 0x8C01},
        {"2 bpp type, bit count 8", 0x18, 8, 0xFF, PVR_TAG, 0x8C03},
        {"2 bpp type, bit count 260", 0x0C, 260, 0xFF, PVR_TAG, 0x8C03},
        {"2 bpp type, bit count -4", 0x18, -4, 0, PVR_TAG, 0x8C01},
        {"uncompressed type, bit count 32", 0x12, 32, 0xFF, PVR_TAG, 0x8C03},
        {"2 bpp type, bit count 4", 0x0D, 4, 0, PVR_TAG, 0},
        {"4 bpp type, bit count 2", 0x0F, 2, 0xFF, PVR_TAG, 0},
        {"4 bpp type, bit count 0", 0x19, 0, 0, PVR_TAG, 0},
        {"untagged, bit count 4", 0x19, 4, 0, 0, 0x8C00},
        {"untagged, bit count 2 with alpha", 0x18, 2, 0xFF, 0, 0x8C03},
        {"untagged, type and bit count disagree", 0x0D, 4, 0xFF, 0x52565021, 0x8C02},
    };
    for (const auto& c : cases) {
        TearDown();
        serve(validMesh(), ANY_TEXTURE,
              mtPvr(8, 8, c.pixelType, c.bitCount, 0, c.alphaMask, 32, c.tag));
        // The cache still holds the previous case's texture; without this the bind would not
        // upload the new file.
        renderer->discardTexture(MT_PVR);
        std::string logged;
        // The sink refers to logged, which lives for one turn of the loop, so it must be taken out
        // again before the turn ends.
        platform::Log::setSink([&](const std::string& line) { logged += line + "\n"; });
        record();  // keeps the real GL for forgetUnitZero
        // This recorder has no GL behind it: the compressed upload is noted here and doesn't
        // depend on the context knowing the format.
        auto gl = jnew<RecordingGL>(nullptr);
        renderer->gl = gl;
        auto info = renderer->vlptr_bindTexture(MT_PVR, 0, GL_TEXTURE0);
        platform::Log::setSink({});
        forgetUnitZero();
        auto upload = gl->callsOf("CompressedTexImage2D");
        if (c.format == 0) {
            EXPECT_TRUE(upload.empty()) << c.what;
            // A refused file still gives an info object, with width 0, and one line in the log.
            EXPECT_EQ(info->width, 0) << c.what;
            EXPECT_NE(logged.find("texture 302 refused"), std::string::npos) << c.what << logged;
            continue;
        }
        ASSERT_EQ(upload.size(), 1u) << c.what;
        EXPECT_EQ(upload[0].args[2], c.format) << c.what;
        EXPECT_EQ(upload[0].args[6], 52 + 32) << c.what;  // the whole file, header included
        EXPECT_EQ(upload[0].args[7], 0) << c.what;
        EXPECT_EQ(info->uScale, 0.125f) << c.what;
        EXPECT_EQ(info->width, 8) << c.what;
        EXPECT_EQ(logged, "") << c.what;
    }
}

TEST_F(TextureCache, APvrChainIsMipmappedOnlyWhenItsUploadReachedOneByOne) {
    // PVRTC 4 bpp levels of 8 x 8 and below take 32 bytes each.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        bool mipmapped;
    } cases[] = {
        {"every level, the header counting none", mtPvr(8, 8, 0x19, 4, 0, 0, 4 * 32), true},
        {"one level, the header counting three", mtPvr(8, 8, 0x19, 4, 3, 0, 32), false},
        // RGBA4444 8 x 4: 64 + 16 + 4 bytes reach 2 x 1, the 1 x 1 level is missing.
        {"a rectangle ending at 2 x 1", mtPvr(8, 4, 0x10, 16, 3, 0xF, 64 + 16 + 4), false},
        {"a rectangle down to 1 x 1", mtPvr(8, 4, 0x10, 16, 3, 0xF, 64 + 16 + 4 + 2), true},
    };
    for (const auto& c : cases) {
        TearDown();
        serve(validMesh(), ANY_TEXTURE, c.file);
        renderer->discardTexture(MT_PVR);
        auto gl = record();
        renderer->vlptr_bindTexture(MT_PVR, 0, GL_TEXTURE0);
        auto parameters = gl->callsOf("TexParameterx");
        ASSERT_GE(parameters.size(), 2u) << c.what;
        EXPECT_EQ(parameters[1].args[1], GL_TEXTURE_MIN_FILTER) << c.what;
        EXPECT_EQ(parameters[1].args[2], c.mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
            << c.what;
        forgetUnitZero();
    }
}

TEST_F(TextureCache, DefaultUVScaleMakes32767OneRepeat) {
    renderer->applyDefaultUVScale(GL_TEXTURE0);
    GLfloat m[16] = {};
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    // m[0] is the x scale of the texture matrix. Coordinates stored as shorts reach 32767 at most,
    // which the scale maps to 1.
    EXPECT_FLOAT_EQ(m[0] * 32767.0f, 1.0f);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // GL's default of 4 would expect rows padded to four bytes; the texture resources pack their
    // rows without gaps.
    EXPECT_EQ(alignment, 1);
}

TEST_F(TextureCache, LoadTexturesBindsThroughUnitZero) {
    auto gl = record();
    renderer->loadTextures(0);
    auto binds = gl->callsOf("BindTexture");
    // MT_TEXTURE is the one real id in the material table; the -1 and -2 entries must not lead to
    // a bind.
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(renderer->getCurrentTexture(GL_TEXTURE0), MT_TEXTURE);
    EXPECT_EQ(renderer->getCurrentTexture(GL_TEXTURE1), -1);
}

TEST_F(TextureCache, RefusedHeadersLeaveAnEmptyTexture) {
    const std::vector<uint8_t> one = {1, 2, 3, 4};
    // The pixel data is 4 bytes in all but the last case. A 1 x 1 image has one level, so 2 is too
    // many; 8 bytes per pixel need 8 bytes; 2 x 2 with two levels needs 16 + 4 = 20. The last case
    // ends inside the header.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"zero width", mtTexture(0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4, one)},
        {"negative height", mtTexture(1, -2, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4, one)},
        {"no level", mtTexture(1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, 4, one)},
        {"levels beyond the chain", mtTexture(1, 1, 2, GL_RGBA, GL_UNSIGNED_BYTE, 4, one)},
        {"bytes per pixel overrun", mtTexture(1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 8, one)},
        {"levels overrun", mtTexture(2, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 4, one)},
        {"zero bytes per pixel", mtTexture(1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 0, one)},
        {"header only", {0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        TearDown();
        serve(validMesh(), c.bytes);
        renderer->discardTexture(MT_BAD_TEXTURE);
        auto gl = record();
        auto info = renderer->vlptr_bindTexture(MT_BAD_TEXTURE, 0, GL_TEXTURE1);
        // Refusal isn't a null result: the caller gets an info with zero size and scale, and the
        // two filter calls are still made.
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(gl->count("TexImage2D"), 0u) << c.name;
        EXPECT_EQ(info->uScale, 0.0f) << c.name;
        EXPECT_EQ(info->width, 0) << c.name;
        EXPECT_EQ(gl->count("TexParameterx"), 2u) << c.name;
        renderer->gl = realGL;
        // These cases bind on unit 1, which forgetUnitZero doesn't cover, so the record is moved
        // off MT_BAD_TEXTURE by hand; otherwise the next case's bind would be skipped.
        renderer->vlptr_bindTexture(MT_TEXTURE, 0, GL_TEXTURE1);
    }
}

}  // namespace
