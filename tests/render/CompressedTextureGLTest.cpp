// Compressed textures on a real OpenGL ES 1.1 context (Mesa): our S3TC
// decoder against Mesa's own, and PVRTC files through the binding's software
// stand-in, each texture drawn 1:1 and read back through the framebuffer.
#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <EGL/egl.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GlRendererSetUp.h"
#include "JArray.h"
#include "java/nio/ByteBuffer.h"
#include "javax/microedition/khronos/opengles/GLImp.h"
#include "platform/GLSurface.h"
#include "platform/PvrtcDecoder.h"

namespace {

using java::nio::ByteBuffer;
using javax::microedition::khronos::opengles::GLImp;

// Uploads compressed textures through the binding on a live GL context and compares the pixels
// that come out with a reference decode. The fixture opens the surface and sets a projection of
// one unit per pixel, so a quad of a level's own size shows each texel once. The PVRTC tests draw
// on that surface and expect exact equality with the software decoder. The S3TC test moves to a
// desktop context on the same display, where it uploads the same blocks once through the binding
// and once natively. Both routes rely on whichever context is current at the time of the call.
class CompressedTextureGL : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlSurface(surface));
        glViewport(0, 0, platform::GLSurface::WIDTH, platform::GLSurface::HEIGHT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, float(platform::GLSurface::WIDTH), 0, float(platform::GLSurface::HEIGHT), -1,
                 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Blending off and the replace mode let a translucent texel reach the framebuffer with its
        // colour and alpha unchanged, which the exact comparisons need.
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }

    // Leaves the new texture bound for the upload that follows. The caller picks the minifying
    // filter: a texture with a single level needs one without mipmaps, since with a mipmap filter
    // GL treats a missing level as an incomplete texture.
    GLuint newTexture(GLint minFilter) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return name;
    }

    // Draws the bound texture on a width x height quad at the origin and
    // reads it back: row 0 is the texture's row 0 (t = 0 at the bottom).
    std::vector<uint8_t> drawAndRead(int width, int height) {
        // The clear colour has four channels away from 0 and 1, so a pixel that the quad misses
        // does not pass for the white of an untextured draw.
        glClearColor(0.5f, 0.25f, 0.75f, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        const float w = float(width), h = float(height);
        // The corners run bottom left, bottom right, top left, top right, the order in which a
        // strip of two triangles covers the rectangle.
        const float vertices[] = {0, 0, w, 0, 0, h, w, h};
        const float coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

    std::unique_ptr<platform::GLSurface> surface;
    JavaPtr<GLImp> gl = jnew<GLImp>();
};

// Copies the bytes into the signed array type that ByteBuffer wraps; the bit patterns stay as they
// are.
JavaPtr<JArray<signed char>> glBytesOf(const std::vector<uint8_t>& bytes) {
    JavaPtr<JArray<signed char>> array(new JArray<signed char>(int32_t(bytes.size())));
    std::memcpy(array->data, bytes.data(), bytes.size());
    return array;
}

// Mesa lists the S3TC formats in OpenGL ES 1 but refuses them in
// glCompressedTexImage2D (GL_INVALID_ENUM); its desktop OpenGL context decodes
// them. This is one, surfaceless, on the test surface's EGL display, drawing
// into a framebuffer object of its own. The GL ES entry points reach it
// through the current context, as every GL call does under libglvnd.
class DesktopS3tcContext {
  public:
    static constexpr int SIDE = 64;

    // Leaves the desktop context current when it succeeds, so GL calls made after it no longer
    // reach the test surface. Each early return keeps ready_ false and records a reason. The
    // destructor releases and destroys the context, and must run while the display is still open;
    // as a local of the test body the object goes before the fixture's surface.
    explicit DesktopS3tcContext(EGLDisplay display) : display_(display) {
        if (!eglBindAPI(EGL_OPENGL_API)) {
            why_ = "no desktop OpenGL API in EGL";
            return;
        }
        // A surface type of 0 accepts configurations that support no surface at all. Left out, it
        // would default to window support, which this context has no use for.
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (eglChooseConfig(display, configAttributes, &config, 1, &count) && count > 0) {
            context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
        }
        // The bound API is per thread and decides what kind of context eglCreateContext makes, so
        // it goes back to ES as soon as the desktop context exists.
        eglBindAPI(EGL_OPENGL_ES_API);
        if (context_ == EGL_NO_CONTEXT ||
            !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            why_ = "no desktop OpenGL context (EGL error " + std::to_string(eglGetError()) + ")";
            return;
        }
        // The functions are looked up under their core names, which desktop GL uses, and cast to
        // the OES pointer types, whose signatures match.
        auto gen = load<PFNGLGENFRAMEBUFFERSOESPROC>("glGenFramebuffers");
        auto bind = load<PFNGLBINDFRAMEBUFFEROESPROC>("glBindFramebuffer");
        auto genRenderbuffers = load<PFNGLGENRENDERBUFFERSOESPROC>("glGenRenderbuffers");
        auto bindRenderbuffer = load<PFNGLBINDRENDERBUFFEROESPROC>("glBindRenderbuffer");
        auto storage = load<PFNGLRENDERBUFFERSTORAGEOESPROC>("glRenderbufferStorage");
        auto attach = load<PFNGLFRAMEBUFFERRENDERBUFFEROESPROC>("glFramebufferRenderbuffer");
        auto status = load<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>("glCheckFramebufferStatus");
        if (!gen || !bind || !genRenderbuffers || !bindRenderbuffer || !storage || !attach ||
            !status) {
            why_ = "no framebuffer objects";
            return;
        }
        GLuint framebuffer = 0, renderbuffer = 0;
        gen(1, &framebuffer);
        bind(GL_FRAMEBUFFER_OES, framebuffer);
        genRenderbuffers(1, &renderbuffer);
        bindRenderbuffer(GL_RENDERBUFFER_OES, renderbuffer);
        // Eight bits for each channel let the readback return the decoded bytes without a further
        // rounding.
        storage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, SIDE, SIDE);
        attach(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
        ready_ = status(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
        // No window surface gives this context a starting viewport of the right size, so it is set
        // to the renderbuffer's by hand.
        glViewport(0, 0, SIDE, SIDE);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    ~DesktopS3tcContext() {
        if (context_ != EGL_NO_CONTEXT) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
        }
    }
    bool ready() const { return ready_; }
    const std::string& why() const { return why_; }

    // Draws the bound texture over the whole framebuffer (identity
    // matrices, so the quad is the viewport) and reads it back.
    std::vector<uint8_t> drawAndRead() {
        // Under identity matrices these corners are the edges of clip space, so the 64 x 64
        // texture meets the 64 x 64 viewport texel for pixel.
        const float vertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        const float coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
        glClear(GL_COLOR_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        std::vector<uint8_t> pixels(size_t(SIDE) * SIDE * 4);
        glReadPixels(0, 0, SIDE, SIDE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

  private:
    template <class F>
    static F load(const char* name) {
        return reinterpret_cast<F>(eglGetProcAddress(name));
    }
    EGLDisplay display_;
    EGLContext context_ = EGL_NO_CONTEXT;
    bool ready_ = false;
    // The default text serves the one failure that sets no reason of its own, a failed status
    // check. It remains after a success too, so why() means something only while ready() is false.
    std::string why_ = "framebuffer incomplete";
};

// Does for the desktop context what the fixture's newTexture does for its own: the name belongs to
// the context that is current, and the texture stays bound for the next upload.
GLuint nearestTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return name;
}

TEST_F(CompressedTextureGL, S3tcDecodesWithinEightOfMesa) {
    DesktopS3tcContext desktop(surface->display());
    if (!desktop.ready()) {
        surface->makeCurrent();
        GTEST_SKIP() << "S3TC is not decoded natively here: " << desktop.why();
    }
    const int side = DesktopS3tcContext::SIDE;
    // The fixed seed gives the same blocks on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const struct {
        const char* what;
        int32_t format;
        int blockBytes;
        bool compareAlpha;
    } cases[] = {
        {"DXT1 RGBA", 0x83F1, 8, true},
        {"DXT1 RGB", 0x83F0, 8, false},  // Mesa makes the transparent entry opaque black
        {"DXT3", 0x83F2, 16, true},
        {"DXT5", 0x83F3, 16, true},
    };
    for (const auto& c : cases) {
        // Random blocks are all valid: both DXT1 modes and both alpha ramps occur.
        std::vector<uint8_t> blocks(size_t(side / 4) * (side / 4) * c.blockBytes);
        for (auto& b : blocks) {
            b = uint8_t(random());
        }
        nearestTexture();
        // The binding decodes the blocks in software and uploads plain pixels, while the second
        // upload below hands the same blocks to Mesa. Both textures are then drawn by the same
        // context, which leaves the decoders as the difference.
        gl->jglCompressedTexImage2D(GL_TEXTURE_2D, 0, c.format, side, side, 0,
                                    int32_t(blocks.size()), ByteBuffer::wrap(glBytesOf(blocks)));
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
        auto ours = desktop.drawAndRead();
        nearestTexture();
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, c.format, side, side, 0, GLsizei(blocks.size()),
                               blocks.data());
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
        auto mesa = desktop.drawAndRead();
        int worst = 0;
        int differing = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            // Every fourth byte is alpha.
            if (i % 4 == 3 && !c.compareAlpha) {
                continue;
            }
            int difference = std::abs(int(ours[i]) - int(mesa[i]));
            worst = std::max(worst, difference);
            differing += difference != 0;
        }
        // The binding widens a 5-bit 31 to 251 and a 6-bit 0 to 7, where repeating the high bits
        // gives 255 and 0. The endpoints thus differ by up to 7, and the limit leaves one step for
        // rounding between them.
        EXPECT_LE(worst, 8) << c.what;
        // No difference at all would suggest that both uploads went through one decoder, and the
        // comparison would then prove nothing.
        EXPECT_GT(differing, 0) << c.what << ": the endpoint widening should show somewhere";
    }
    glGetError();
}

// A PVR file of PVRTC 4 bpp levels down to 1 x 1, random words.
std::vector<uint8_t> randomPvrtcFile(int side, std::mt19937& random,
                                     std::vector<std::vector<uint8_t>>& levels) {
    // The header takes 52 bytes, with its words stored low byte first: its own size, the two
    // sides, the pixel type, the bit count, the alpha mask and the tag. Fields not written stay 0.
    std::vector<uint8_t> file(52, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            file[at + k] = uint8_t(v >> (8 * k));
        }
    };
    put(0, 52);
    put(4, uint32_t(side));
    put(8, uint32_t(side));
    put(16, 0x19);
    put(24, 4);
    put(40, 1);
    put(44, 0x21525650);
    // The side must be a power of two: 64 gives seven levels, 64 down to 1, and the loop leaves
    // after the level of side 1. A side of 0 would never get there.
    for (int s = side;; s /= 2) {
        std::vector<uint8_t> level(size_t(platform::PvrtcDecoder::levelBytes(s, s, 4)));
        for (auto& b : level) {
            b = uint8_t(random());
        }
        // The levels are also returned one by one, appended to the caller's list, so that a test
        // can decode each without parsing the file; the list should start empty.
        levels.push_back(level);
        file.insert(file.end(), level.begin(), level.end());
        if (s == 1) {
            break;
        }
    }
    return file;
}

TEST_F(CompressedTextureGL, PvrtcFileLevelsDrawAsOurDecoderDecodesThem) {
    ASSERT_FALSE(surface->hasExtension("GL_IMG_texture_compression_pvrtc"))
        << "this GL decodes PVRTC itself: the stand-in is not exercised";
    std::mt19937 random(11);
    std::vector<std::vector<uint8_t>> levels;
    auto file = randomPvrtcFile(64, random, levels);
    newTexture(GL_NEAREST_MIPMAP_NEAREST);
    gl->jglCompressedTexImage2D(GL_TEXTURE_2D, 0, 0x8C02, 64, 64, 0, int32_t(file.size()),
                                ByteBuffer::wrap(glBytesOf(file)));
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (size_t k = 0; k < levels.size(); ++k) {
        // Drawn at 64 >> k pixels, the 64-texel texture steps 2^k texels per pixel, so GL picks
        // level k. For k = 3 that is 64 texels over 8 pixels.
        int side = 64 >> k;
        std::vector<uint8_t> expected(size_t(side) * side * 4);
        ASSERT_TRUE(platform::PvrtcDecoder::decode(levels[k].data(), levels[k].size(), side, side,
                                                   4, expected.data()));
        // A quad of the level's own size samples exactly that level.
        EXPECT_EQ(drawAndRead(side, side), expected) << "level " << k;
    }
}

TEST_F(CompressedTextureGL, TheStandInDecodesSingleLevelsAndRefusesWrongSizes) {
    // One 16 x 16 level of translucent words, forwarded untagged.
    std::mt19937 random(13);
    std::vector<uint8_t> level(size_t(platform::PvrtcDecoder::levelBytes(16, 16, 4)));
    for (size_t i = 0; i < level.size(); ++i) {
        // Bytes 5 and 7 of each 8-byte word carry the opaque flags of its two colours in their top
        // bits. Clearing them selects the translucent colour form.
        level[i] = uint8_t(random()) & (i % 8 == 7 || i % 8 == 5 ? 0x7F : 0xFF);
    }
    std::vector<uint8_t> expected(16 * 16 * 4);
    ASSERT_TRUE(
        platform::PvrtcDecoder::decode(level.data(), level.size(), 16, 16, 4, expected.data()));
    std::vector<uint8_t> opaque = expected;
    for (size_t i = 3; i < opaque.size(); i += 4) {
        opaque[i] = 255;  // the RGB formats have no alpha
    }
    // If the two expectations were equal, the RGB case could not show that alpha is dropped.
    ASSERT_NE(opaque, expected) << "the words should carry some alpha";
    const struct {
        const char* what;
        int32_t format;
        const std::vector<uint8_t>& shows;
    } cases[] = {{"RGBA", 0x8C02, expected}, {"RGB", 0x8C00, opaque}};
    for (const auto& c : cases) {
        newTexture(GL_NEAREST);
        gl->jglCompressedTexImage2D(GL_TEXTURE_2D, 0, c.format, 16, 16, 0, int32_t(level.size()),
                                    ByteBuffer::wrap(glBytesOf(level)));
        EXPECT_EQ(drawAndRead(16, 16), c.shows) << c.what;
    }

    // A size the level does not have uploads nothing: the texture stays
    // incomplete, and GL draws an untextured (white) quad.
    auto longer = level;
    // One byte more than the 16 * 16 / 2 = 128 that a 4-bit level takes.
    longer.push_back(0);
    newTexture(GL_NEAREST);
    testing::internal::CaptureStderr();
    gl->jglCompressedTexImage2D(GL_TEXTURE_2D, 0, 0x8C02, 16, 16, 0, int32_t(longer.size()),
                                ByteBuffer::wrap(glBytesOf(longer)));
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("imageSize 129, the level holds 128 bytes"), std::string::npos) << logged;
    EXPECT_EQ(drawAndRead(16, 16), std::vector<uint8_t>(16 * 16 * 4, 255));
}

}  // namespace
