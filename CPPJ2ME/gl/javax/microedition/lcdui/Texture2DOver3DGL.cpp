/*
 * Turns fills, lines and image blits into four-vertex strips or two-vertex lines drawn from
 * client-side arrays. Each drawing call opens the frame itself if need be, and the first openFrame
 * also sets up a projection scaled by the shorter screen side. lastBoundTexture carries the GL
 * mode from call to call: -1 means the colour array is on and texturing off, 0 means texturing is
 * on with nothing bound, other values name the bound texture. useColourArray and bindForBlit
 * switch between the two modes, so code that touches texture or array state must keep that field
 * in step.
 */
#include "javax/microedition/lcdui/Texture2DOver3DGL.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Image.h"

namespace javax::microedition::lcdui {

namespace {

// The two vertex arrays of every strip: x, y, z, r, g, b, a for fills and
// lines; x, y, z, u, v for textured strips.
constexpr int FC_STRIDE = 7;
constexpr int TM_STRIDE = 5;
float fc_xyz_rgba[4 * FC_STRIDE];
float tm_xyz_uv[4 * TM_STRIDE];
// The shorter screen side in pixels and its inverse, set in the first openFrame. One pixel
// measures 2 * invMinDimension in GL units and half a pixel invMinDimension.
float minDimension = 1.0f;
float invMinDimension = 1.0f;

int32_t screenW() {
    return Display::screenWidth.load(std::memory_order_relaxed);
}
int32_t screenH() {
    return Display::screenHeight.load(std::memory_order_relaxed);
}

// Maps a pixel column to the plane one unit before the eye, with 0 at the screen's centre. On a
// 240 x 320 screen x = 0 gives -240/240 = -1 and x = 240 gives 1. The 64-bit argument keeps 2 * x
// from overflowing for columns far off the screen.
float glX(int64_t x) {
    return static_cast<float>(2 * x - screenW()) * invMinDimension;
}
// Negated because pixel rows grow downwards and GL's y grows upwards: on 240 x 320, y = 0 gives
// 320/240 = 1.33, the top edge.
float glY(int64_t y) {
    return -static_cast<float>(2 * y - screenH()) * invMinDimension;
}

// The colour of g (its own, not the last one set anywhere) in all 4 vertices.
void loadColour(const Graphics& g) {
    // The alpha byte is not read here. Slot 6 of each vertex keeps the 1.0 stored by the first
    // openFrame, so fills and lines are drawn opaque.
    const uint32_t c = g.pixelColor;  // 0xAABBGGRR
    const float r = static_cast<float>(c & 0xFF) / 255.0f;
    const float gr = static_cast<float>(c >> 8 & 0xFF) / 255.0f;
    const float b = static_cast<float>(c >> 16 & 0xFF) / 255.0f;
    for (int v = 0; v < 4; ++v) {
        fc_xyz_rgba[v * FC_STRIDE + 3] = r;
        fc_xyz_rgba[v * FC_STRIDE + 4] = gr;
        fc_xyz_rgba[v * FC_STRIDE + 5] = b;
    }
}

// Writes x and y only; z keeps the 0 stored by the first openFrame, which the frame's translation
// puts at -1.
void setVertex(float* array, int stride, int v, float x, float y) {
    array[v * stride] = x;
    array[v * stride + 1] = y;
}

// The strip P1 top-left, P2 bottom-left, P3 top-right, P4 bottom-right.
void rectangleStrip(float* array, int stride, const VLRect& r) {
    const float xl = glX(r.x);
    const float yt = glY(r.y);
    const float xr = xl + 2.0f * static_cast<float>(r.width) * invMinDimension;
    const float yb = yt - 2.0f * static_cast<float>(r.height) * invMinDimension;
    setVertex(array, stride, 0, xl, yt);
    setVertex(array, stride, 1, xl, yb);
    setVertex(array, stride, 2, xr, yt);
    setVertex(array, stride, 3, xr, yb);
}

// Exchanges the lowest and third bytes and keeps alpha and green: 0x80112233 becomes 0x80332211.
// On a little-endian machine the result lies in memory as R, G, B, A, the order glTexImage2D is
// told to expect.
uint32_t swapRB(uint32_t p) {
    return (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
}

// Colour state for fills and lines: switched only on a change from blits.
void useColourArray(int32_t& lastBound) {
    if (lastBound != -1) {
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        lastBound = -1;
    }
}

}  // namespace

void Texture2DOver3DGL::install() {
    // Never destroyed: a frame painted while the process exits still finds it.
    static Texture2DOver3DGL* const screen = new Texture2DOver3DGL();
    Texture2DOver3D::setScreen(screen);
}

void Texture2DOver3DGL::deleteQueuedNames() {
    // The list is taken over whole, so each name is deleted once.
    std::vector<uint32_t> names = Texture2DOver3D::takeNamesToDelete();
    for (uint32_t name : names) {
        if (static_cast<int32_t>(name) == lastBoundTexture) {
            lastBoundTexture = 0;  // a deleted name must not count as bound
        }
    }
    if (!names.empty()) {
        glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    }
}

void Texture2DOver3DGL::openFrame() {
    namespace egl = javax::microedition::khronos::egl;
    // Cheap when the frame is already open, which lets each drawing method call this first.
    if (readyFor2DOver3D) {
        return;
    }
    const int32_t w = screenW();
    const int32_t h = screenH();
    if (!initialised3D) {
        // Must come before the first GL call below, which needs a context.
        egl::callEGLstart();
        GLint maxSide = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
        if (maxSide > 0) {
            Texture2DOver3D::setMaxTextureSide(maxSide);
        }
        glViewport(0, 0, w, h);
        glDisable(GL_LIGHTING);
        glDisable(GL_DITHER);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 0);
        // At distance 1 the near-plane bounds grow by 1/0.125 = 8, so the visible half-width is r
        // * 8 and the half-height t * 8. On 240 x 320 that is 1 and 1.33, the very range of glX
        // and glY; on 320 x 240 it is 1.33 and 1. Changing these bounds or the translation below
        // means changing those two functions.
        const float r = h < w ? 0.125f * static_cast<float>(w) / static_cast<float>(h) : 0.125f;
        const float t = r * static_cast<float>(h) / static_cast<float>(w);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustumf(-r, r, -t, t, 0.125f, 1000.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        // Matches the state just set: colour array on, texturing off.
        lastBoundTexture = -1;
        minDimension = static_cast<float>(std::min(w, h));
        invMinDimension = 1.0f / minDimension;
        std::fill(std::begin(fc_xyz_rgba), std::end(fc_xyz_rgba), 0.0f);
        std::fill(std::begin(tm_xyz_uv), std::end(tm_xyz_uv), 0.0f);
        for (int v = 0; v < 4; ++v) {
            fc_xyz_rgba[v * FC_STRIDE + 6] = 1.0f;
        }
        initialised3D = true;
    }
    // The context is current from here on: only now can GL names go.
    egl::callEGLWaitNative();
    deleteQueuedNames();
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Moves z = 0 to the distance at which the projection fits the pixel mapping.
    glTranslatef(0, 0, -1);
    readyFor2DOver3D = true;
}

void Texture2DOver3DGL::closeFrame() {
    if (!readyFor2DOver3D) {
        return;
    }
    // Flushes before the EGL wait, then marks the frame closed so that the next drawing call opens
    // and clears a new one.
    glFlush();
    javax::microedition::khronos::egl::callEGLWaitGL();
    readyFor2DOver3D = false;
}

void Texture2DOver3DGL::fill(const Graphics& g, const VLRect& r) {
    openFrame();
    useColourArray(lastBoundTexture);
    loadColour(g);
    rectangleStrip(fc_xyz_rgba, FC_STRIDE, r);
    // The stride is in bytes: 7 floats of 4 bytes. The colour starts 3 floats into each vertex,
    // after x, y and z.
    glColorPointer(4, GL_FLOAT, FC_STRIDE * 4, fc_xyz_rgba + 3);
    glVertexPointer(3, GL_FLOAT, FC_STRIDE * 4, fc_xyz_rgba);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void Texture2DOver3DGL::line(const Graphics& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    openFrame();
    useColourArray(lastBoundTexture);
    loadColour(g);
    // Through the pixel centres.
    setVertex(fc_xyz_rgba, FC_STRIDE, 0, glX(x1) + invMinDimension, glY(y1) - invMinDimension);
    setVertex(fc_xyz_rgba, FC_STRIDE, 1, glX(x2) + invMinDimension, glY(y2) - invMinDimension);
    glColorPointer(4, GL_FLOAT, FC_STRIDE * 4, fc_xyz_rgba + 3);
    glVertexPointer(3, GL_FLOAT, FC_STRIDE * 4, fc_xyz_rgba);
    glDrawArrays(GL_LINES, 0, 2);
}

bool Texture2DOver3DGL::bindForBlit(Texture2DOver3D& t, const uint32_t* rows, int32_t w,
                                    int32_t h) {
    // The reverse of useColourArray. Storing 0 makes the comparison below fail for a real name, so
    // the texture gets bound.
    if (lastBoundTexture == -1) {
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        lastBoundTexture = 0;  // textured state on, nothing bound yet
    }
    if (!t.isDirty()) {
        if (t.glName != lastBoundTexture) {
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t.glName));
            lastBoundTexture = t.glName;
        }
        return true;
    }
    if (t.glName == -1) {
        GLuint name = 0;
        glGenTextures(1, &name);
        // Given up before markUploaded, so the texture stays dirty and a later blit tries again.
        if (name == 0) {
            return false;
        }
        t.glName = static_cast<int32_t>(name);
    }
    t.markUploaded();
    // Copied row by row because the texture may be wider than the image: with w = 100 and
    // textureWidth = 128, row 1 goes from word 100 of rows to word 128 of the buffer.
    if (rows != nullptr) {
        for (int32_t row = 0; row < h; ++row) {
            std::memcpy(t.buffer() + static_cast<int64_t>(row) * t.textureWidth,
                        rows + static_cast<int64_t>(row) * w, static_cast<size_t>(w) * 4);
        }
    }
    // Bound without a comparison, since glTexImage2D loads into whatever texture is bound.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t.glName));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.textureWidth, t.textureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, t.buffer());
    // No mipmaps are loaded, and GL's default minifying filter would need them; without this
    // setting the texture would count as incomplete.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    Texture2DOver3D::uploads.fetch_add(1, std::memory_order_relaxed);
    lastBoundTexture = t.glName;
    return true;
}

void Texture2DOver3DGL::drawStrip(const Texture2DOver3D& t, const VLRect& dst, const VLRect& src,
                                  int32_t transform) {
    const float tw = static_cast<float>(t.textureWidth);
    const float th = static_cast<float>(t.textureHeight);
    // Texels become fractions of the whole texture, not of the image: src.x = 32 and width 32 in a
    // texture 128 wide give s0 = 0.25 and s1 = 0.5.
    const float s0 = static_cast<float>(src.x) / tw;
    const float t0 = static_cast<float>(src.y) / th;
    const float s1 = static_cast<float>(src.x + src.width) / tw;
    const float t1 = static_cast<float>(src.y + src.height) / th;
    // Texture coordinates of P1 (top-left), P2 (bottom-left), P3 (top-right),
    // P4 (bottom-right) for each transform.
    const float table[8][8] = {
        {s0, t0, s0, t1, s1, t0, s1, t1}, {s0, t1, s0, t0, s1, t1, s1, t0},
        {s1, t0, s1, t1, s0, t0, s0, t1}, {s1, t1, s1, t0, s0, t1, s0, t0},
        {s0, t0, s1, t0, s0, t1, s1, t1}, {s0, t1, s1, t1, s0, t0, s1, t0},
        {s1, t0, s0, t0, s1, t1, s0, t1}, {s1, t1, s0, t1, s1, t0, s0, t0},
    };
    // Entries 0 to 3 keep the axes: as is, upside down, mirrored left to right, and turned by 180
    // degrees. Entries 4 to 7 exchange them, so s runs down the strip and dst has its sides
    // swapped against src if the scale is to stay. A transform outside 0 to 7 is drawn as 0.
    const float* uv = table[transform >= 0 && transform <= 7 ? transform : 0];
    rectangleStrip(tm_xyz_uv, TM_STRIDE, dst);
    for (int v = 0; v < 4; ++v) {
        tm_xyz_uv[v * TM_STRIDE + 3] = uv[v * 2];
        tm_xyz_uv[v * TM_STRIDE + 4] = uv[v * 2 + 1];
    }
    glTexCoordPointer(2, GL_FLOAT, TM_STRIDE * 4, tm_xyz_uv + 3);
    glVertexPointer(3, GL_FLOAT, TM_STRIDE * 4, tm_xyz_uv);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void Texture2DOver3DGL::blit(const VLRect& dst, const VLRect& src, Image& img, int32_t transform) {
    // Tested before openFrame, so an image with nothing to draw does not open and clear a frame.
    if (img.texture == nullptr || img.pixels == nullptr) {
        return;
    }
    openFrame();
    Texture2DOver3D& t = *img.texture;
    if (bindForBlit(t, img.pixels, img.width, img.height)) {
        drawStrip(t, dst, src, transform);
    }
}

void Texture2DOver3DGL::drawPixels(const int32_t* first, int64_t scanlength, int32_t x, int32_t y,
                                   int32_t width, int32_t height, bool processAlpha) {
    openFrame();
    JavaPtr<Texture2DOver3D> t;
    try {
        t = Texture2DOver3D::createTemporary(width, height);
    } catch (...) {
        return;  // drawing never throws: a block with no texture is not drawn
    }
    for (int32_t row = 0; row < height; ++row) {
        // The product is 64-bit, and a negative scanlength steps backwards from first.
        const int32_t* s = first + row * scanlength;
        uint32_t* d = t->buffer() + static_cast<int64_t>(row) * t->textureWidth;
        for (int32_t col = 0; col < width; ++col) {
            const uint32_t p = static_cast<uint32_t>(s[col]);
            // Without processAlpha the top byte is forced to 0xFF, so blending leaves nothing of
            // the background.
            d[col] = processAlpha ? swapRB(p) : 0xFF000000u | swapRB(p);
        }
    }
    // Null rows, because the pixels were written straight into the texture's buffer above.
    if (bindForBlit(*t, nullptr, width, height)) {
        drawStrip(*t, VLRect{x, y, width, height}, VLRect{0, 0, width, height}, 0);
    }
    // The temporary texture goes now: the context is current on this thread.
    if (t->glName != -1) {
        GLuint name = static_cast<GLuint>(t->glName);
        glDeleteTextures(1, &name);
        if (lastBoundTexture == t->glName) {
            lastBoundTexture = 0;
        }
        t->glName = -1;
    }
}

}  // namespace javax::microedition::lcdui
