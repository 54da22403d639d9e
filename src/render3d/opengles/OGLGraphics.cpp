/*
 * Implements the 2D drawing interface on top of RendererGLES. Clip and coordinates are kept
 * relative to the current translation: images and rectangles are cut against the clip here on the
 * CPU, and the translation is added just before the renderer is called. Image calls, sprites
 * included, end in send, which drops empty pieces. Text goes to BitmapFont, which is given this
 * object to draw with. Clip and translation have separate fixed-depth stacks, so pushes and pops
 * must be paired by the caller.
 */
#include "render3d/opengles/OGLGraphics.h"

#include <algorithm>

#include "core/Point.h"
#include "core/Point3D.h"
#include "core/RM.h"
#include "core/Rect.h"
#include "core/graphics/BitmapFont.h"
#include "core/math/FM.h"
#include "debug/Debug.h"
#include "java/lang/String.h"
#include "localization/Text.h"
#include "render3d/opengles/RendererGLES.h"

namespace render3d::opengles {

using core::Rect;
using core::math::FM;

namespace {

constexpr int32_t ANCHOR_HCENTER = 1;
constexpr int32_t ANCHOR_VCENTER = 2;
constexpr int32_t ANCHOR_RIGHT = 8;
constexpr int32_t ANCHOR_BOTTOM = 32;

void logMessage(const char* message) {
    debug::Debug::log(JavaPtr<java::lang::String>(new java::lang::String(message)));
}

}  // namespace

// The result is an untyped pointer, and a base class may sit at another address inside the object,
// so the cast to the requested type has to be made here.
void* OGLGraphics::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return static_cast<OGLGraphics*>(this);
    }
    if (id == IQZGraphics::getClassTypeID()) {
        return static_cast<IQZGraphics*>(this);
    }
    return Object::castAsTypeID(id);
}

OGLGraphics::~OGLGraphics() = default;

OGLGraphics* OGLGraphics::VELMinvokeconstructor(RendererGLES* owner, const Target& g) {
    Object::VELMinvokeconstructor();
    graphics = g;
    clip = jnew<Rect>();
    // setClip writes through clip, so the Rect must exist by now.
    setClip(owner->getLeft(), owner->getTop(), owner->getWidth(), owner->getHeight());
    translation = jnew<core::Point>(0, 0);
    color = int32_t(0xFF000000);
    alpha = 255;
    clipStack = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(4 * STACK_DEPTH));
    translationStack = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(2 * STACK_DEPTH));
    // Must be set before setAlpha below, which calls the renderer.
    renderer = owner;
    setColor(int32_t(0xFF000000));
    setAlpha(255);
    return this;
}

// The key holds the low half of the message's address above the id, so a message appears once for
// each id. Messages should be string literals, whose address stays the same from call to call.
void OGLGraphics::logOnce(const char* message, int32_t id) {
    if (logged.insert((int64_t(intptr_t(message)) << 32) ^ uint32_t(id)).second) {
        debug::Debug::log(JavaPtr<java::lang::String>(new java::lang::String(message)), id);
    }
}

// ---- state --------------------------------------------------------------------

void OGLGraphics::setGraphics(const Target& g) {
    graphics = g;
}

OGLGraphics::Target OGLGraphics::getGraphics() {
    return graphics;
}

int32_t OGLGraphics::getAlpha() {
    return alpha;
}

void OGLGraphics::setAlpha(int32_t a) {
    // Out-of-range values are clamped, so 300 becomes 255 and -5 becomes 0.
    alpha = std::clamp(a, 0, 255);
    renderer->setAlpha2D(alpha);
}

// Returns the colour it replaces, so a caller can put it back afterwards. The renderer is told
// only of a real change.
int32_t OGLGraphics::setColor(int32_t argb) {
    const int32_t previous = color;
    if (argb != color) {
        color = argb;
        renderer->setColor2D(argb);
    }
    return previous;
}

int32_t OGLGraphics::getColor() {
    return color;
}

void OGLGraphics::setFont(int32_t f) {
    font = f;
}

int32_t OGLGraphics::getFont() {
    return font;
}

// ---- clip and translation -------------------------------------------------------

void OGLGraphics::setClip(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Stored as edges, with right and bottom just outside the area: x 10 and w 20 cover pixels 10
    // to 29.
    clip->left = x;
    clip->top = y;
    clip->right = x + w;
    clip->bottom = y + h;
}

JavaPtr<Rect> OGLGraphics::getClip() {
    // This is the live object, not a copy; changing it changes the clip.
    return clip;
}

void OGLGraphics::pushClip() {
    if (clipDepth >= STACK_DEPTH) {
        logMessage("pushClip() beyond the clip stack ignored");
        return;
    }
    // The edges are saved relative to the translation of this moment, and translate moves just the
    // live clip. The translation must therefore be the same again at the pop for the clip to
    // return to its place on the screen.
    int32_t* entry = &(*clipStack)[4 * clipDepth];
    entry[0] = clip->left;
    entry[1] = clip->top;
    entry[2] = clip->right;
    entry[3] = clip->bottom;
    ++clipDepth;
}

// With nothing pushed the clip starts from itself.
bool OGLGraphics::clipRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Starts again from the last pushed clip, so repeated calls replace each other and do not add
    // up. With 0 to 100 pushed, a clip of 10 to 20 followed by one of 0 to 50 gives 0 to 50.
    if (clipDepth > 0) {
        const int32_t* entry = &(*clipStack)[4 * (clipDepth - 1)];
        clip->left = entry[0];
        clip->top = entry[1];
        clip->right = entry[2];
        clip->bottom = entry[3];
    }
    clip->left = std::max(clip->left, x);
    clip->top = std::max(clip->top, y);
    clip->right = std::min(clip->right, x + w);
    clip->bottom = std::min(clip->bottom, y + h);
    // False means that nothing is left to draw; the edges may then have crossed.
    return clip->top < clip->bottom && clip->left < clip->right;
}

void OGLGraphics::popClip() {
    if (clipDepth <= 0) {
        logMessage("popClip() without stored clip ignored");
        return;
    }
    --clipDepth;
    const int32_t* entry = &(*clipStack)[4 * clipDepth];
    clip->left = entry[0];
    clip->top = entry[1];
    clip->right = entry[2];
    clip->bottom = entry[3];
}

void OGLGraphics::pushTranslation() {
    if (translationDepth >= STACK_DEPTH) {
        logMessage("pushTranslation() beyond the translation stack ignored");
        return;
    }
    (*translationStack)[2 * translationDepth] = translation->x;
    (*translationStack)[2 * translationDepth + 1] = translation->y;
    ++translationDepth;
}

void OGLGraphics::popTranslation() {
    if (translationDepth <= 0) {
        logMessage("popTranslation() without stored translation (needs pushTranslation() before)!");
        return;
    }
    --translationDepth;
    // Going through setTranslation moves the clip as well. If 5 was saved and the translation is
    // now 20, it changes by -15 and the clip by +15.
    setTranslation((*translationStack)[2 * translationDepth],
                   (*translationStack)[2 * translationDepth + 1]);
}

void OGLGraphics::setTranslation(int32_t x, int32_t y) {
    translate(x - translation->x, y - translation->y);
}

// The clip keeps its place on the screen.
void OGLGraphics::translate(int32_t dx, int32_t dy) {
    // Moving by 10 turns a clip edge at 0 into -10, and -10 + 10 is still 0 on the screen.
    translation->add(dx, dy);
    clip->move(-dx, -dy);
}

JavaPtr<core::Point> OGLGraphics::getTranslation() {
    return translation;
}

// ---- images and sprites -----------------------------------------------------------

bool OGLGraphics::imageSize(int32_t image, int32_t& w, int32_t& h) {
    // The size comes from the texture's definition, so asking for it may be what first defines the
    // texture.
    RendererGLES::TextureRef info = renderer->vlptr_defineTexture(image, 1);
    if (info == nullptr) {
        logOnce("drawImage() of an image without texture ignored: ", image);
        return false;
    }
    w = info->width;
    h = info->height;
    return w > 0 && h > 0;
}

void OGLGraphics::drawImage(int32_t id, int32_t x, int32_t y) {
    int32_t w = 0, h = 0;
    if (imageSize(id, w, h)) {
        drawImageInternal(id, x, y, w, h, 0, 0, w, h);
    }
}

void OGLGraphics::drawImageAligned(int32_t id, int32_t x, int32_t y, int32_t anchor) {
    int32_t w = 0, h = 0;
    if (!imageSize(id, w, h)) {
        return;
    }
    // With no anchor bit set, x and y are the top left corner. If both bits of an axis are set,
    // centring wins; an odd width of 15 moves the image by 7.
    if ((anchor & ANCHOR_HCENTER) != 0) {
        x -= w >> 1;
    } else if ((anchor & ANCHOR_RIGHT) != 0) {
        x -= w;
    }
    if ((anchor & ANCHOR_VCENTER) != 0) {
        y -= h >> 1;
    } else if ((anchor & ANCHOR_BOTTOM) != 0) {
        y -= h;
    }
    drawImageInternal(id, x, y, w, h, 0, 0, w, h);
}

// The region itself, cropped to w x h, as every other graphics draws it.
void OGLGraphics::drawImageRegion(int32_t id, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                                  int32_t w, int32_t h) {
    int32_t imageW = 0, imageH = 0;
    if (imageSize(id, imageW, imageH)) {
        drawUnscaled(id, x, y, w, h, srcX, srcY, imageW, imageH);
    }
}

void OGLGraphics::drawImageInternal(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h,
                                    int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH) {
    if (srcW == w && srcH == h) {
        drawUnscaled(image, x, y, w, h, srcX, srcY, srcW, srcH);
        return;
    }
    if (w <= 0 || h <= 0) {
        return;  // the source scale below divides by both
    }
    const int32_t x0 = std::max(x, clip->left), y0 = std::max(y, clip->top);
    const int32_t x1 = std::min(x + w, clip->right), y1 = std::min(y + h, clip->bottom);
    // Source pixels per destination pixel in fixed point. An image 64 wide drawn 128 wide at 0 has
    // a factor of one half; a clip of 32 to 96 then gives sl = 16 and sr = 64 - 16 = 48.
    const int32_t sx = (srcW << FM::FIX) / w, sy = (srcH << FM::FIX) / h;
    const int32_t sl = ((x0 - x) * sx) >> FM::FIX;
    const int32_t st = ((y0 - y) * sy) >> FM::FIX;
    // Measured back from the far edge, so an unclipped right side gives exactly srcW whatever was
    // lost in rounding sx.
    const int32_t sr = srcW + (((x1 - (x + w)) * sx) >> FM::FIX);
    const int32_t sb = srcH + (((y1 - (y + h)) * sy) >> FM::FIX);
    send(image, x0, y0, x1, y1, sl, st, sr, sb);
}

void OGLGraphics::drawUnscaled(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h,
                               int32_t srcX, int32_t srcY, int32_t imageW, int32_t imageH) {
    // This is where the image's own top left pixel would land, so subtracting it turns a
    // destination into a source coordinate. For x 100, srcX 16, w 32 and an image 40 wide, ox is
    // 84, x1 is 84 + 40 = 124 and the source runs from 16 to 40.
    const int32_t ox = x - srcX, oy = y - srcY;
    // Including ox cuts off the part that a negative srcX would place before the image's first
    // column.
    const int32_t x0 = std::max({x, clip->left, ox});
    const int32_t y0 = std::max({y, clip->top, oy});
    const int32_t x1 = std::min({x + w, clip->right, ox + std::min(imageW, srcX + w)});
    const int32_t y1 = std::min({y + h, clip->bottom, oy + std::min(imageH, srcY + h)});
    send(image, x0, y0, x1, y1, x0 - ox, y0 - oy, x1 - ox, y1 - oy);
}

void OGLGraphics::send(int32_t image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t sl,
                       int32_t st, int32_t sr, int32_t sb) {
    // Clipping can leave the edges crossed, and rounding in the scaled case can leave no source
    // pixels, so both rectangles are tested.
    if (x1 - x0 <= 0 || y1 - y0 <= 0 || sr - sl <= 0 || sb - st <= 0) {
        return;
    }
    renderer->renderImage(image, x0 + translation->x, y0 + translation->y, x1 - x0, y1 - y0, sl, st,
                          sr - sl, sb - st);
}

void OGLGraphics::drawSprite(int32_t sprite, int32_t x, int32_t y, int32_t frame) {
    core::RM::Shorts cache = core::RM::getSpriteCache();
    // The highest short read below is number 5 of the record, so that one must lie inside the
    // table.
    if (cache == nullptr || sprite < 0 || SPRITE_SHORTS * sprite + 5 >= cache->length) {
        logOnce("drawSprite() of an unknown sprite ignored: ", sprite);
        return;
    }
    const short* record = &(*cache)[SPRITE_SHORTS * sprite];
    // Shorts 2 and 3 are the reference point, which ends up at x, y.
    const int32_t left = x - record[2], top = y - record[3];
    const int32_t frameW = record[4], frameH = record[5];
    // The push makes the current clip the one clipRect starts from, and the pop below runs whether
    // or not anything was visible.
    pushClip();
    if (clipRect(left, top, frameW, frameH)) {
        // Frames lie one below the other in the image. For frame 2 of height 20 the image is drawn
        // 40 pixels higher, and the clip lets rows 40 to 59 through.
        drawImage(record[0], left, top - frame * frameH);
    }
    popClip();
}

void OGLGraphics::initSprites(int32_t resource) {
    spriteTableResource = resource;
    updateSpriteCache();
}

// Loads the table behind the sprite getters below; drawSprite reads RM's sprite cache instead.
// Nothing happens while the resource number is negative.
void OGLGraphics::updateSpriteCache() {
    if (spriteTableResource >= 0) {
        spriteTable = core::RM::getShorts(spriteTableResource);
    }
}

// Gives 0 for a missing table or an unknown sprite. The bounds test reaches to short 5 of the
// record, so index must be from 0 to 5.
int32_t OGLGraphics::spriteShort(int32_t sprite, int32_t index) {
    if (spriteTable == nullptr || sprite < 0 || SPRITE_SHORTS * sprite + 5 >= spriteTable->length) {
        return 0;
    }
    return (*spriteTable)[SPRITE_SHORTS * sprite + index];
}

int32_t OGLGraphics::getSpriteFrames(int32_t sprite) {
    return spriteShort(sprite, 1);
}

int32_t OGLGraphics::getSpriteRefX(int32_t sprite) {
    return spriteShort(sprite, 2);
}

int32_t OGLGraphics::getSpriteRefY(int32_t sprite) {
    return spriteShort(sprite, 3);
}

int32_t OGLGraphics::getSpriteWidth(int32_t sprite) {
    return spriteShort(sprite, 4);
}

int32_t OGLGraphics::getSpriteHeight(int32_t sprite) {
    return spriteShort(sprite, 5);
}

// ---- lines and rectangles ------------------------------------------------------------

void OGLGraphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t tx = translation->x, ty = translation->y;
    auto from = core::Point3D::getLocal(x1 + tx, y1 + ty, 0);
    auto to = core::Point3D::getLocal(x2 + tx, y2 + ty, 0);
    renderer->drawLine(from, to, color);
    core::Point3D::freeLocal(to);
    core::Point3D::freeLocal(from);
}

// The outline covers (w + 1) x (h + 1) pixels, so it is clipped against the
// clip shrunk by one on the right and bottom to stay inside.
void OGLGraphics::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    JavaPtr<Rect> r = Rect::getLocal();
    r->set(x, y, w, h);
    r->left = std::max(r->left, clip->left);
    r->top = std::max(r->top, clip->top);
    r->right = std::min(r->right, clip->right - 1);
    r->bottom = std::min(r->bottom, clip->bottom - 1);
    // A rectangle of zero width or height is still outlined (a line), as is
    // one whose edge lies on the clip's left or top edge; only an empty one
    // is not.
    if (!r->isEmpty()) {
        const int32_t L = r->left + translation->x, T = r->top + translation->y;
        const int32_t W = r->getWidth(), H = r->getHeight();
        // Two sides start at the top left and two at the bottom right. For L 10, T 20, W 4 and H 3
        // the last two run from (14, 23) to (14, 19) and from (14, 23) to (11, 23).
        const int32_t ends[4][4] = {{L, T, L + W, T},
                                    {L, T, L, T + H},
                                    {L + W, T + H, L + W, T - 1},
                                    {L + W, T + H, L + 1, T + H}};
        for (const auto& e : ends) {
            auto from = core::Point3D::getLocal(e[0], e[1], 0);
            auto to = core::Point3D::getLocal(e[2], e[3], 0);
            renderer->drawLine(from, to, color);
            core::Point3D::freeLocal(to);
            core::Point3D::freeLocal(from);
        }
    }
    // Reached for empty rectangles too, so the borrowed Rect is given back on both paths.
    Rect::freeLocal(r);
}

void OGLGraphics::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    JavaPtr<Rect> r = Rect::getLocal();
    r->set(x, y, w, h);
    // Cut to the clip before the translation is added, since both are in local coordinates: with a
    // clip of 0 to 100, x 90 and w 20 leave a width of 10.
    r->intersect(clip);
    if (!r->isEmpty()) {
        renderer->fillRect2D(r->left + translation->x, r->top + translation->y, r->getWidth(),
                             r->getHeight(), color);
    }
    Rect::freeLocal(r);
}

// ---- text --------------------------------------------------------------------------------

void OGLGraphics::drawString(int32_t text, int32_t x, int32_t y, int32_t anchor) {
    localization::Text::Shorts breaks = localization::Text::getLineBreaks(text);
    // Text without line breaks goes out as a single line, anchored by BitmapFont.
    if (breaks == nullptr || breaks->length == 0) {
        core::graphics::BitmapFont::drawString(JavaPtr<IQZGraphics>(this), font, text, x, y,
                                               anchor);
        return;
    }
    // The array holds a line count and then a start and a length for each line. {2, 0, 5, 6, 4}
    // has room for (5 - 1) / 2 = 2 lines; the minimum keeps a larger count from reading past the
    // end.
    const int32_t lines = std::min<int32_t>((*breaks)[0], (breaks->length - 1) / 2);
    const int32_t fontHeight = localization::Text::getFontHeight(font);
    // The anchor is applied again to each line, so y moves by the other lines alone. Three lines
    // of height 10 at y 100 are placed at 80, 90 and 100 for bottom, and at 90, 100 and 110 for
    // centre.
    if ((anchor & ANCHOR_BOTTOM) != 0) {
        y -= (lines - 1) * fontHeight;
    } else if ((anchor & ANCHOR_VCENTER) != 0) {
        y -= ((lines - 1) * fontHeight) / 2;
    }
    for (int32_t i = 0; i < lines; ++i) {
        const int32_t start = (*breaks)[1 + 2 * i], length = (*breaks)[2 + 2 * i];
        // An empty line draws nothing but still takes up its height.
        if (length > 0) {
            drawSubString(text, start, length, x, y, anchor);
        }
        y += fontHeight;
    }
}

void OGLGraphics::drawSubString(int32_t text, int32_t start, int32_t length, int32_t x, int32_t y,
                                int32_t anchor) {
    core::graphics::BitmapFont::drawSubString(JavaPtr<IQZGraphics>(this), font, text, start, length,
                                              x, y, anchor);
}

// Images cannot be created at run time here: both forms return 0, and getImageGraphics returns
// null, which a caller has to expect.
int32_t OGLGraphics::createImage(int32_t, int32_t, int32_t) {
    return 0;
}

int32_t OGLGraphics::createImage(int32_t, int32_t) {
    return 0;
}

JavaPtr<core::graphics::IQZGraphics> OGLGraphics::getImageGraphics(int32_t) {
    return nullptr;
}

}  // namespace render3d::opengles
