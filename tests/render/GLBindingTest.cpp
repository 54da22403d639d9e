// The GL binding on a real OpenGL ES 1.1 context (Mesa): forwarding of each
// argument form, the fixed string table, the unsupported calls, the size
// checks that skip calls whose data would run past the array, the boolean
// query's scratch, and the buffers kept alive for GL's client pointers.
#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GlRendererSetUp.h"
#include "JArray.h"
#include "java/lang/String.h"
#include "java/lang/UnsupportedOperationException.h"
#include "java/nio/ByteBuffer.h"
#include "java/nio/FloatBuffer.h"
#include "java/nio/IntBuffer.h"
#include "java/nio/ShortBuffer.h"
#include "javax/microedition/khronos/opengles/GLImp.h"
#include "platform/GLSurface.h"

namespace {

using java::nio::ByteBuffer;
using java::nio::FloatBuffer;
using java::nio::IntBuffer;
using java::nio::ShortBuffer;
using javax::microedition::khronos::opengles::GL;
using javax::microedition::khronos::opengles::GL11;
using javax::microedition::khronos::opengles::GL11Ext;
using javax::microedition::khronos::opengles::GL11ExtensionPack;
using javax::microedition::khronos::opengles::GLImp;

// Writes the fill value to each element, so the content never depends on what JArray starts with.
// Without a fill the value is E(), which is zero or false for the types used here, and n = 0 gives
// an empty array.
template <class E>
JavaPtr<JArray<E>> arrayOf(int32_t n, E fill = E()) {
    JavaPtr<JArray<E>> array(new JArray<E>(n));
    for (int32_t i = 0; i < n; ++i) {
        (*array)[i] = fill;
    }
    return array;
}

// Runs f and returns what it wrote to stderr (the binding's log).
std::string logOf(const std::function<void()>& f) {
    // Google Test allows one stderr capture at a time, so f must not call logOf itself, and it
    // must return normally for the capture to be closed.
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// Opens a surface for each test, so GL state such as bindings, masks and enabled arrays starts
// afresh. The tests mix direct gl calls with calls through the binding, and both act on the
// context that is current.
class GLBinding : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure inside the helper would only return from the helper. The wrapper ends
        // SetUp as well, and Google Test then skips the test body, which would otherwise run
        // without a context.
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlSurface(surface));
        glViewport(0, 0, platform::GLSurface::WIDTH, platform::GLSurface::HEIGHT);
        // The tests end by expecting no GL error, so one left over from the set-up has to show
        // here and not be blamed on the call under test.
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Declared before gl, so it is destroyed after it: the binding object is let go while the
    // surface still exists.
    std::unique_ptr<platform::GLSurface> surface;
    JavaPtr<GLImp> gl = jnew<GLImp>();
};

// Uses no fixture, hence no surface: the binding answers without asking GL. The names 0 and 0x1F04
// lie on either side of the run 0x1F00 to 0x1F03 and both get "1280", the answer for a name
// outside that run.
TEST(GLBindingTable, GetStringAnswersFromItsOwnTable) {
    const std::pair<int32_t, const char*> cases[] = {
        {0x1F00, "Corvanth"}, {0x1F01, "Velmora"}, {0x1F02, "OpenGL ES-CL 1.1"},
        {0x1F03, "TODO"},     {0, "1280"},         {0x1F04, "1280"},
    };
    auto gl = jnew<GLImp>();
    for (auto [name, answer] : cases) {
        EXPECT_STREQ(gl->jglGetString(name)->val(), answer) << std::hex << name;
    }
}

TEST(GLBindingTable, ViewsAsEveryInterface) {
    JavaPtr<GL> gl = jnew<GLImp>();
    EXPECT_NE(JavaPtr<GL11>(gl), nullptr);
    EXPECT_NE(JavaPtr<GL11Ext>(gl), nullptr);
    EXPECT_NE(JavaPtr<GL11ExtensionPack>(gl), nullptr);
    // Goes through an extension interface and back to the implementation, so a view has to keep
    // the identity of the whole object.
    EXPECT_NE(JavaPtr<GLImp>(JavaPtr<GL11Ext>(gl)), nullptr);
}

TEST_F(GLBinding, UnsupportedCallsThrowWithoutTouchingGL) {
    // Invalid arguments: a call that reached GL would leave an error there.
    auto f = FloatBuffer::wrap(arrayOf<float>(4));
    // The buffers and arrays hold four elements each, so the exception cannot be put down to a
    // null or empty argument.
    auto i = IntBuffer::wrap(arrayOf<int32_t>(4));
    auto fa = arrayOf<float>(4);
    auto ia = arrayOf<int32_t>(4);
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"BlendEquation", [&] { gl->jglBlendEquation(-1); }},
        {"BlendEquationSeparate", [&] { gl->jglBlendEquationSeparate(-1, -1); }},
        {"BlendFuncSeparate", [&] { gl->jglBlendFuncSeparate(-1, -1, -1, -1); }},
        {"TexGenf", [&] { gl->jglTexGenf(-1, -1, 0); }},
        {"TexGeni", [&] { gl->jglTexGeni(-1, -1, 0); }},
        {"TexGenx", [&] { gl->jglTexGenx(-1, -1, 0); }},
        {"TexGenfv buffer", [&] { gl->jglTexGenfv(-1, -1, f); }},
        {"TexGenfv array", [&] { gl->jglTexGenfv(-1, -1, fa, 0); }},
        {"TexGeniv buffer", [&] { gl->jglTexGeniv(-1, -1, i); }},
        {"TexGeniv array", [&] { gl->jglTexGeniv(-1, -1, ia, 0); }},
        {"TexGenxv buffer", [&] { gl->jglTexGenxv(-1, -1, i); }},
        {"TexGenxv array", [&] { gl->jglTexGenxv(-1, -1, ia, 0); }},
        {"GetTexGenfv buffer", [&] { gl->jglGetTexGenfv(-1, -1, f); }},
        {"GetTexGenfv array", [&] { gl->jglGetTexGenfv(-1, -1, fa, 0); }},
        {"GetTexGeniv buffer", [&] { gl->jglGetTexGeniv(-1, -1, i); }},
        {"GetTexGeniv array", [&] { gl->jglGetTexGeniv(-1, -1, ia, 0); }},
        {"GetTexGenxv buffer", [&] { gl->jglGetTexGenxv(-1, -1, i); }},
        {"GetTexGenxv array", [&] { gl->jglGetTexGenxv(-1, -1, ia, 0); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_THROW(call(), java::lang::UnsupportedOperationException) << name;
        // glGetError also clears the flag it reports, so an error is pinned to the case that
        // caused it and the next case starts without one.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << name;
    }
}

TEST_F(GLBinding, ClearThroughTheBindingReadsBack) {
    gl->jglClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    gl->jglClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The scissor box limits glClear. With it on, the second clear reaches rows 240 to 479 and
    // leaves the first colour in rows 0 to 239.
    gl->jglEnable(GL_SCISSOR_TEST);
    gl->jglScissor(0, 240, 320, 240);  // GL rows count from the bottom
    // The x form takes 16.16 fixed point, where 0x10000 is 1.0, so this is opaque blue.
    gl->jglClearColorx(0, 0, 0x10000, 0x10000);
    gl->jglClear(GL_COLOR_BUFFER_BIT);
    gl->jglDisable(GL_SCISSOR_TEST);

    auto pixels = arrayOf<signed char>(320 * 480 * 4);
    gl->jglReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, ByteBuffer::wrap(pixels));
    ASSERT_EQ(gl->jglGetError(), GL_NO_ERROR);
    auto at = [&](int x, int y) {
        // A row is 320 * 4 = 1280 bytes, already a multiple of the default pack alignment of 4, so
        // there is no padding to step over. For (319, 239) the index is (239 * 320 + 319) * 4 =
        // 307196.
        int i = (y * 320 + x) * 4;
        // The array holds signed bytes, so a channel of 255 reads as -1 until it is cast to
        // unsigned char.
        return std::vector<int>{static_cast<unsigned char>((*pixels)[i]),
                                static_cast<unsigned char>((*pixels)[i + 1]),
                                static_cast<unsigned char>((*pixels)[i + 2]),
                                static_cast<unsigned char>((*pixels)[i + 3])};
    };
    // Half intensity is 0.5 * 255 = 127.5, which is expected to be stored as 128.
    const std::vector<int> orange{255, 128, 0, 255};
    const std::vector<int> blue{0, 0, 255, 255};
    // The four points are corners of the two halves, and rows 239 and 240 touch, so a scissor box
    // off by one row would show.
    EXPECT_EQ(at(0, 0), orange);
    EXPECT_EQ(at(319, 239), orange);
    EXPECT_EQ(at(0, 240), blue);
    EXPECT_EQ(at(319, 479), blue);
}

TEST_F(GLBinding, BufferAtPositionThreeAndArrayOffsetThreeReachGL) {
    // 19 values are 3 to skip plus the 16 of a matrix, so a load from index 3 ends exactly on the
    // last element. Each value equals its index, which makes a wrong start visible.
    auto values = arrayOf<float>(19);
    for (int32_t k = 0; k < 19; ++k) {
        (*values)[k] = static_cast<float>(k);
    }
    auto matrix = FloatBuffer::wrap(values);
    matrix->position(3);
    gl->jglMatrixMode(GL_MODELVIEW);
    gl->jglLoadMatrixf(matrix);
    // Filled with -1, which is not among the loaded values, so an element GL did not write stands
    // out.
    auto read = arrayOf<float>(16, -1.0f);
    gl->jglGetFloatv(GL_MODELVIEW_MATRIX, read, 0);
    for (int32_t k = 0; k < 16; ++k) {
        EXPECT_EQ((*read)[k], static_cast<float>(k + 3)) << k;
    }

    // Without the reset the array form could pass on the matrix that the buffer form left behind,
    // since both load the same 16 values.
    gl->jglLoadIdentity();
    gl->jglLoadMatrixf(values, 3);
    auto readBack = FloatBuffer::wrap(arrayOf<float>(20, -1.0f));
    readBack->position(4);
    gl->jglGetFloatv(GL_MODELVIEW_MATRIX, readBack);
    // get(i) counts from the start of the buffer and not from its position. The 16 values fill
    // indices 4 to 19, so index 3 must keep its -1.
    EXPECT_EQ(readBack->get(3), -1.0f);
    EXPECT_EQ(readBack->get(4), 3.0f);
    EXPECT_EQ(readBack->get(19), 18.0f);
    EXPECT_EQ(gl->jglGetError(), GL_NO_ERROR);
}

TEST_F(GLBinding, CallsWhoseDataRunsPastTheArrayAreSkippedAndLogged) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The uploads below need a texture of their own to act on. It is deleted at the end of the
    // test.
    glBindTexture(GL_TEXTURE_2D, texture);
    // One call and its expected outcome: with fits true the call must log nothing, with fits false
    // it must log a line containing "skipped". Neither may leave a GL error.
    struct Case {
        const char* what;
        std::function<void()> call;
        bool fits;
    };
    // Room is counted from the position to the end, so bytes(64, 4) offers 60 bytes and not 64.
    auto bytes = [](int32_t n, int32_t position) {
        auto b = ByteBuffer::wrap(arrayOf<signed char>(n));
        b->position(position);
        return b;
    };
    // Two slots starting at zero. Three names do not fit, two names from offset 1 have one slot
    // left, and offset 3 lies beyond the end.
    auto names = arrayOf<int32_t>(2);
    // Lives outside the table so that the values written by the one fitting viewport query can be
    // checked after the loop.
    auto viewport = arrayOf<int32_t>(4);
    const Case cases[] = {
        {"4x4 RGBA texture from 64 bytes",
         [&] {
             // 4 * 4 pixels of 4 bytes need 64 bytes, exactly what is there.
             gl->jglTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                               bytes(64, 0));
         },
         true},
        {"4x4 RGBA texture from 64 bytes at position 4",
         [&] {
             gl->jglTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                               bytes(64, 4));
         },
         false},
        {"3x2 RGB rows padded to 4: 21 bytes fit",
         [&] {
             // A row of 3 RGB pixels is 9 bytes, and the default unpack alignment of 4 starts the
             // next row at byte 12. The last row needs no padding, so the size is 12 + 9 = 21 and
             // not 24.
             gl->jglTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE,
                               bytes(21, 0));
         },
         true},
        {"3x2 RGB rows padded to 4: 20 bytes do not",
         [&] {
             // One byte short of 21. Counting rows without padding would give 18 and wrongly let
             // this call through.
             gl->jglTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE,
                               bytes(20, 0));
         },
         false},
        {"sub-image of 2x2 RGB565 from 6 bytes",
         [&] {
             // An RGB565 pixel takes 2 bytes, so two rows of 4 bytes need 8 and the 6 given are
             // too few.
             gl->jglTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                                  bytes(6, 0));
         },
         false},
        {"read 2x2 RGBA into 15 bytes",
         [&] { gl->jglReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, bytes(15, 0)); }, false},
        {"generate 3 names into 2 slots", [&] { gl->jglGenTextures(3, names, 0); }, false},
        {"generate 2 names at offset 1 of 2", [&] { gl->jglGenTextures(2, names, 1); }, false},
        {"offset past the array", [&] { gl->jglDeleteTextures(1, names, 3); }, false},
        {"viewport (4 values) into a 3-int buffer",
         [&] { gl->jglGetIntegerv(GL_VIEWPORT, IntBuffer::wrap(arrayOf<int32_t>(3))); }, false},
        {"viewport into 4 ints", [&] { gl->jglGetIntegerv(GL_VIEWPORT, viewport, 0); }, true},
        {"fog colour from 3 floats",
         [&] { gl->jglFogfv(GL_FOG_COLOR, FloatBuffer::wrap(arrayOf<float>(3))); }, false},
    };
    for (const Case& c : cases) {
        std::string log = logOf(c.call);
        EXPECT_EQ(log.empty(), c.fits) << c.what << ": " << log;
        if (!c.fits) {
            EXPECT_NE(log.find("skipped"), std::string::npos) << c.what << ": " << log;
        }
        // Asked after skipped and forwarded calls alike. It also clears the flag, so an error
        // cannot carry over into the next case.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
    }
    // GL never hands out 0 as a texture name, so a zero shows that the slot was not written.
    EXPECT_EQ((*names)[0], 0) << "the skipped calls wrote no names";
    EXPECT_EQ((*names)[1], 0);
    // The size set by glViewport in SetUp, which shows that the fitting query did reach GL.
    EXPECT_EQ((*viewport)[2], 320);
    EXPECT_EQ((*viewport)[3], 480);
    glDeleteTextures(1, &texture);
}

TEST_F(GLBinding, DrawElementsWithTooFewIndicesIsSkipped) {
    // Three vertices of two floats: (0, 0), (1, 0) and (0, 1). The indices below are all zero, so
    // the draw that goes through reads just the first.
    auto vertices = arrayOf<float>(6);
    (*vertices)[2] = 1.0f, (*vertices)[5] = 1.0f;
    gl->jglEnableClientState(GL_VERTEX_ARRAY);
    gl->jglVertexPointer(2, GL_FLOAT, 0, FloatBuffer::wrap(vertices));
    auto indices = ShortBuffer::wrap(arrayOf<short>(3));
    EXPECT_TRUE(
        logOf([&] { gl->jglDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, indices); }).empty());
    // Two shorts remain from position 1, so three indices no longer fit although the array still
    // holds three.
    indices->position(1);
    std::string log =
        logOf([&] { gl->jglDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, indices); });
    EXPECT_NE(log.find("glDrawElements skipped"), std::string::npos) << log;
    // The index type sets the size needed: three unsigned ints take 12 bytes, more than the whole
    // array of 6, let alone the 4 left from position 1.
    log = logOf([&] { gl->jglDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, indices); });
    EXPECT_NE(log.find("glDrawElements skipped"), std::string::npos) << log;
    gl->jglDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(gl->jglGetError(), GL_NO_ERROR);
}

TEST_F(GLBinding, GetBooleanvWritesNoMoreThanTheCallerHasRoomFor) {
    // The mask query yields four values, here true, false, true, true. GL is not told how much
    // room the caller has, so the binding has to limit what it copies out.
    gl->jglColorMask(true, false, true, true);
    // Filled with 7, which is neither 0 nor 1, so an element the query touched can be told from
    // one it left alone.
    auto ints = arrayOf<int32_t>(4, 7);
    auto one = IntBuffer::wrap(ints);
    one->position(3);  // one element to the end of the array
    gl->jglGetBooleanv(GL_COLOR_WRITEMASK, one);
    EXPECT_EQ((*ints)[0], 7);
    EXPECT_EQ((*ints)[2], 7);
    EXPECT_EQ((*ints)[3], 1) << "the first of the four values";

    auto flags = arrayOf<bool>(3, false);
    // Offset 1 leaves room for two of the four values: red (true) goes to index 1 and green
    // (false) to index 2, while blue and alpha are dropped.
    gl->jglGetBooleanv(GL_COLOR_WRITEMASK, flags, 1);
    EXPECT_FALSE((*flags)[0]);
    EXPECT_TRUE((*flags)[1]);
    EXPECT_FALSE((*flags)[2]);
    gl->jglGetBooleanv(GL_COLOR_WRITEMASK, flags, 5);  // past the array: nothing to write
    gl->jglGetBooleanv(GL_COLOR_WRITEMASK, flags, -2);
    gl->jglColorMask(true, true, true, true);
    EXPECT_EQ(gl->jglGetError(), GL_NO_ERROR);
}

TEST_F(GLBinding, MatrixPaletteCallsLeaveNoGLError) {
    auto weights = FloatBuffer::wrap(arrayOf<float>(8));
    std::string log = logOf([&] {
        gl->jglCurrentPaletteMatrixOES(0);
        gl->jglLoadPaletteFromModelViewMatrixOES();
        // The same buffer goes to both pointer setters, so its reference count below tells whether
        // either of them kept it.
        gl->jglMatrixIndexPointerOES(2, GL_UNSIGNED_BYTE, 0, weights);
        gl->jglWeightPointerOES(2, GL_FLOAT, 0, weights);
        gl->jglWeightPointerOES(2, GL_FLOAT, 0, 0);
    });
    EXPECT_EQ(gl->jglGetError(), GL_NO_ERROR);
    // Asks GL directly, because the binding's own jglGetString answers from a fixed table and says
    // nothing about the context.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (std::string(extensions).find("GL_OES_matrix_palette") == std::string::npos) {
        EXPECT_NE(log.find("GL_OES_matrix_palette is not available"), std::string::npos) << log;
        // Five calls were made inside the capture, yet one line is expected.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "logged once: " << log;
        // The one reference left is the local variable.
        EXPECT_EQ(weights->getRefCount(), 1) << "an absent extension keeps nothing";
        // A further call in a new capture stays silent too, so the notice is not repeated later
        // on.
        EXPECT_TRUE(logOf([&] { gl->jglCurrentPaletteMatrixOES(1); }).empty());
    }
}

TEST_F(GLBinding, ExtensionEntryPointsForward) {
    auto names = arrayOf<int32_t>(2);
    gl->jglGenRenderbuffersOES(2, names, 0);
    // Checking the second name shows that both slots were filled, not just the first.
    ASSERT_NE((*names)[1], 0);
    // A generated name becomes a renderbuffer object when it is first bound. Without this step the
    // query on the next line would answer false.
    gl->jglBindRenderbufferOES(GL_RENDERBUFFER_OES, (*names)[1]);
    EXPECT_TRUE(gl->jglIsRenderbufferOES((*names)[1]));
    // The buffer wraps the array that received the names, so this also covers the buffer form of
    // the call.
    gl->jglDeleteRenderbuffersOES(2, IntBuffer::wrap(names));
    EXPECT_FALSE(gl->jglIsRenderbufferOES((*names)[1]));
    // This test binds no framebuffer, so the status is that of the one the surface left bound.
    EXPECT_EQ(gl->jglCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), GL_FRAMEBUFFER_COMPLETE_OES);
    gl->jglDrawTexiOES(0, 0, 0, 4, 4);
    // This form reads five shorts: x, y, z, width and height. The array holds exactly five, so
    // offset 0 is the one start that fits.
    gl->jglDrawTexsvOES(arrayOf<short>(5, 2), 0);
    EXPECT_EQ(gl->jglGetError(), GL_NO_ERROR);
}

TEST_F(GLBinding, IsEnabledIsTrueExactlyForGLTrue) {
    gl->jglEnable(GL_DEPTH_TEST);
    EXPECT_TRUE(gl->jglIsEnabled(GL_DEPTH_TEST));
    gl->jglDisable(GL_DEPTH_TEST);
    EXPECT_FALSE(gl->jglIsEnabled(GL_DEPTH_TEST));
}

TEST_F(GLBinding, BuffersHandedToPointerSettersLiveUntilReplaced) {
    // Each wrapped buffer starts with one reference, held by its local variable. Any count above 1
    // below is a reference kept by the binding.
    auto first = FloatBuffer::wrap(arrayOf<float>(8));
    auto second = FloatBuffer::wrap(arrayOf<float>(8));
    gl->jglVertexPointer(2, GL_FLOAT, 0, first);
    EXPECT_EQ(first->getRefCount(), 2) << "kept while GL points into it";
    gl->jglVertexPointer(2, GL_FLOAT, 0, second);
    EXPECT_EQ(first->getRefCount(), 1) << "released when replaced";
    EXPECT_EQ(second->getRefCount(), 2);

    // Texture coordinates are kept per client texture unit.
    gl->jglClientActiveTexture(GL_TEXTURE1);
    gl->jglTexCoordPointer(2, GL_FLOAT, 0, first);
    gl->jglClientActiveTexture(GL_TEXTURE0);
    gl->jglTexCoordPointer(2, GL_FLOAT, 0, second);
    // Setting unit 0 must not release what unit 1 holds. first counts its local and unit 1, which
    // makes 2; second counts its local, the vertex pointer and unit 0, which makes 3.
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(second->getRefCount(), 3);

    // An offset into a bound buffer object replaces the client pointer.
    auto name = arrayOf<int32_t>(1);
    gl->jglGenBuffers(1, name, 0);
    gl->jglBindBuffer(GL_ARRAY_BUFFER, (*name)[0]);
    // 32 bytes are the 8 floats of first. GL copies them into the buffer object, so this call
    // gives no reason to keep first alive.
    gl->jglBufferData(GL_ARRAY_BUFFER, 32, first, GL_STATIC_DRAW);
    gl->jglVertexPointer(2, GL_FLOAT, 0, 0);
    gl->jglTexCoordPointer(2, GL_FLOAT, 0, 8);
    // Both offsets replaced a pointer into second, the vertex pointer and that of unit 0, so its
    // count falls from 3 to the local's 1.
    EXPECT_EQ(second->getRefCount(), 1);
    // A client array with a buffer object bound goes to GL as it is: GL
    // takes the address for an offset into its own buffer object.
    std::string log = logOf([&] { gl->jglColorPointer(4, GL_FLOAT, 0, second); });
    EXPECT_EQ(log, "") << "a client address with a buffer object bound";
    GLvoid* colours = nullptr;
    glGetPointerv(GL_COLOR_ARRAY_POINTER, &colours);
    // Reading the pointer back from GL shows that the address was passed on unchanged; an empty
    // log alone would not prove that the call was made.
    EXPECT_EQ(colours, second->positionAddress());
    gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, (*name)[0]);
    auto indices = ShortBuffer::wrap(arrayOf<short>(3));
    // A count of 0 lets the call go to GL without any index being read, which matters because GL
    // would take the client address for an offset into the element buffer.
    log = logOf([&] { gl->jglDrawElements(GL_TRIANGLES, 0, GL_UNSIGNED_SHORT, indices); });
    EXPECT_EQ(log, "") << "client indices with an element buffer bound";
    // Both targets are unbound for the refusals below: jglNormalPointer depends on the array
    // buffer, jglDrawElements on the element buffer.
    gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl->jglBindBuffer(GL_ARRAY_BUFFER, 0);
    // An offset without a buffer object would be read as an address: refused.
    log = logOf([&] { gl->jglNormalPointer(GL_FLOAT, 0, 16); });
    EXPECT_NE(log.find("glNormalPointer skipped"), std::string::npos)
        << "an offset without a buffer object: " << log;
    log = logOf([&] { gl->jglDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 16); });
    EXPECT_NE(log.find("glDrawElements skipped"), std::string::npos) << log;
    gl->jglDeleteBuffers(1, name, 0);
    EXPECT_EQ(gl->jglGetError(), GL_NO_ERROR);
}

// The state belongs to the current GL context and not to the binding object, so what one object
// sets the other reads back.
TEST_F(GLBinding, TwoBindingObjectsDriveTheSameContext) {
    auto a = jnew<GLImp>();
    auto b = jnew<GLImp>();
    a->jglClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    auto value = arrayOf<float>(4);
    b->jglGetFloatv(GL_COLOR_CLEAR_VALUE, value, 0);
    // 0.25 and 0.75 are exact in binary floating point, so plain equality is enough.
    EXPECT_EQ((*value)[0], 0.25f);
    EXPECT_EQ((*value)[2], 0.75f);
}

}  // namespace
