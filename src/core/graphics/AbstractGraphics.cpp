/*
 * Keeps its own copy of the drawing state and passes changes on to the lcdui target, so the copy
 * stays current even while no target is set. Translating shifts the tracked clip the opposite way,
 * which keeps it over the same pixels. Text goes either to BitmapFont, which draws back through
 * this object's clip and image calls, or to the target's own string calls, depending on the
 * current font. VELMinvokeconstructor has to run before clip or translation calls, since those
 * objects and both stacks are null until then; AbstractGraphics_globalStaticCreate has to run
 * before getImageGraphics can hand anything out.
 */
#include "core/graphics/AbstractGraphics.h"

#include <cstdio>

#include "StaticHolder.h"
#include "core/RM.h"
#include "core/graphics/BitmapFont.h"
#include "java/lang/String.h"
#include "javax/microedition/lcdui/Font.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "localization/Text.h"
#include "platform/Log.h"

namespace core::graphics {

using javax::microedition::lcdui::Graphics;
using localization::Text;

namespace {

// The pushes raise the depth before they store, so saved values occupy entries 1 to MAX_DEPTH;
// without the extra entry the deepest store would run past the array.
constexpr int32_t STACK_ENTRIES = IQZGraphics::MAX_DEPTH + 1;
// Six shorts per sprite row: image id, (unused), offset x, offset y, width,
// frame height.
constexpr int32_t SPRITE_ROW = 6;

struct Statics {
    // Indexed by resource id: the graphics drawing into that run-time image.
    JavaPtr<JArray<JavaPtr<IQZGraphics>>> sImageGraphics;
};
StaticHolder<Statics> statics;

}  // namespace

AbstractGraphics::~AbstractGraphics() = default;

void* AbstractGraphics::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return static_cast<AbstractGraphics*>(this);
    }
    // The result is a bare void*, so the conversion has to happen here: the virtual base
    // IQZGraphics may lie at another address than the object itself.
    if (id == IQZGraphics::getClassTypeID()) {
        return static_cast<IQZGraphics*>(this);
    }
    return Object::castAsTypeID(id);
}

AbstractGraphics* AbstractGraphics::VELMinvokeconstructor() {
    Object::VELMinvokeconstructor();
    clip = jnew<Rect>();
    translation = jnew<Point>();
    // All 32 bits set: opaque white in ARGB.
    color = -1;
    clipStack = new JArray<JavaPtr<Rect>>(STACK_ENTRIES);
    translationStack = new JArray<JavaPtr<Point>>(STACK_ENTRIES);
    // Each entry gets an object of its own, which later pushes overwrite in place.
    for (int32_t i = 0; i < STACK_ENTRIES; ++i) {
        (*clipStack)[i] = jnew<Rect>();
        (*translationStack)[i] = jnew<Point>();
    }
    return this;
}

void AbstractGraphics::complain(const char* what) {
    platform::Log::write("graphics: %s", what);
}

// The pointer is borrowed from the graphics field, so it must not be kept across a setGraphics
// call.
Graphics* AbstractGraphics::target(const char* operation) {
    if (graphics == nullptr) {
        platform::Log::write("graphics: %s without a target: ignored", operation);
    }
    return graphics.get();
}

void AbstractGraphics::applyClip() {
    if (Graphics* g = target("clip")) {
        g->setClip(clip->left, clip->top, clip->getWidth(), clip->getHeight());
    }
}

void AbstractGraphics::setGraphics(const Target& g) {
    graphics = g;
    // With no target to read from, the tracked clip and translation keep their last values.
    if (g == nullptr) {
        return;
    }
    // Adopts the target's own clip and translation so that both sides agree from here on. Colour
    // and font are neither read from the target nor sent to it.
    clip->set(g->getClipX(), g->getClipY(), g->getClipWidth(), g->getClipHeight());
    translation->set(g->getTranslateX(), g->getTranslateY());
}

IQZGraphics::Target AbstractGraphics::getGraphics() {
    return graphics;
}

int32_t AbstractGraphics::getFont() {
    return font;
}

void AbstractGraphics::setClip(int32_t x, int32_t y, int32_t w, int32_t h) {
    clip->set(x, y, w, h);
    applyClip();
}

// Intersects with the clip saved by the innermost pushClip, not with the current one, so
// successive calls replace each other instead of narrowing further. With a saved clip spanning x 0
// to 100, asking for x 10 width 20 and then x 50 width 20 leaves 50 to 70. Use it between pushClip
// and popClip, and skip the drawing when it returns false.
bool AbstractGraphics::clipRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    clip->set((*clipStack)[clipDepth]);
    clip->intersect(x, y, w, h);
    applyClip();
    return !clip->isEmpty();
}

void AbstractGraphics::pushClip() {
    if (clipDepth >= MAX_DEPTH) {
        // Counted so that popClip can tell the pop of a refused push from that of a stored one;
        // otherwise it would remove an entry that an outer caller still needs.
        ++clipOverflow;
        complain("pushClip beyond the clip stack's depth: ignored");
        return;
    }
    ++clipDepth;
    (*clipStack)[clipDepth]->set(clip);
}

void AbstractGraphics::popClip() {
    if (clipOverflow > 0) {
        // The matching push was refused: restore the innermost saved clip.
        --clipOverflow;
        clip->set((*clipStack)[clipDepth]);
        applyClip();
        return;
    }
    if (clipDepth <= 0) {
        complain("popClip without a pushClip: ignored");
        return;
    }
    // The saved clip lies at the current depth, so it is read before the depth goes down.
    clip->set((*clipStack)[clipDepth]);
    --clipDepth;
    applyClip();
}

void AbstractGraphics::pushTranslation() {
    if (translationDepth >= MAX_DEPTH) {
        ++translationOverflow;
        complain("pushTranslation beyond the translation stack's depth: ignored");
        return;
    }
    ++translationDepth;
    (*translationStack)[translationDepth]->set(translation);
}

void AbstractGraphics::popTranslation() {
    if (translationOverflow > 0) {
        --translationOverflow;
        const JavaPtr<Point>& saved = (*translationStack)[translationDepth];
        setTranslation(saved->x, saved->y);
        return;
    }
    if (translationDepth <= 0) {
        complain("popTranslation without a pushTranslation: ignored");
        return;
    }
    // Restored through setTranslation rather than by copying the point, so that the tracked clip
    // and the target shift along with it.
    const JavaPtr<Point>& saved = (*translationStack)[translationDepth];
    setTranslation(saved->x, saved->y);
    --translationDepth;
}

void AbstractGraphics::drawImage(int32_t id, int32_t x, int32_t y) {
    drawImageAligned(id, x, y, TOP_LEFT);
}

void AbstractGraphics::drawString(int32_t text, int32_t x, int32_t y, int32_t anchor) {
    // No break table means the text is drawn as a single run.
    JavaPtr<JArray<short>> breaks = Text::getLineBreaks(text);
    if (breaks == nullptr) {
        if (!Text::isNativeFont(font)) {
            BitmapFont::drawString(JavaPtr<IQZGraphics>(this), font, text, x, y, anchor);
        } else {
            drawPlatformString(text, x, y, anchor);
        }
        return;
    }
    // Entry 0 is the line count, followed by a start and length pair per line: 3 lines need 7
    // entries. A table too short for its count draws nothing.
    int32_t lines = breaks->length > 0 ? (*breaks)[0] : 0;
    if (lines < 0 || 2 * lines + 1 > breaks->length) {
        return;
    }
    int32_t fh = Text::getFontHeight(font);
    // Every line is drawn with the same anchor, so only the first y has to move. With 3 lines of
    // height 10 and y 100, BOTTOM starts at 80 and puts the last line at 100; VCENTER starts at 90
    // and puts the middle line at 100.
    if ((anchor & Graphics::BOTTOM) != 0) {
        y -= (lines - 1) * fh;
    } else if ((anchor & Graphics::VCENTER) != 0) {
        y -= ((lines - 1) * fh) / 2;
    }
    for (int32_t i = 0; i < lines; ++i) {
        int32_t start = (*breaks)[1 + 2 * i];
        int32_t length = (*breaks)[2 + 2 * i];
        // An empty line draws nothing but still takes up its height. The test also holds back
        // negative lengths, which BitmapFont::drawSubString would read as "to the end".
        if (length > 0) {
            drawSubString(text, start, length, x, y, anchor);
        }
        y += fh;
    }
}

void AbstractGraphics::drawSubString(int32_t text, int32_t start, int32_t length, int32_t x,
                                     int32_t y, int32_t anchor) {
    if (!Text::isNativeFont(font)) {
        BitmapFont::drawSubString(JavaPtr<IQZGraphics>(this), font, text, start, length, x, y,
                                  anchor);
    } else {
        drawPlatformSubString(text, start, length, x, y, anchor);
    }
}

// Hands out the live Rect, not a copy: later clip and translation calls change it, and writing to
// it would bypass the target.
JavaPtr<Rect> AbstractGraphics::getClip() {
    return clip;
}

// Alpha is ignored at this level, and getAlpha accordingly reports fully opaque.
void AbstractGraphics::setAlpha(int32_t) {}

int32_t AbstractGraphics::getAlpha() {
    return 255;
}

// Returns the former colour so that a caller can put it back afterwards, as
// BitmapFont::drawSubString does.
int32_t AbstractGraphics::setColor(int32_t argb) {
    int32_t previous = color;
    color = argb;
    if (Graphics* g = target("setColor")) {
        g->setColor(argb);
    }
    return previous;
}

int32_t AbstractGraphics::getColor() {
    return color;
}

void AbstractGraphics::setFont(int32_t f) {
    font = f;
    JavaPtr<javax::microedition::lcdui::Font> platform = Text::getNativeFont(f);
    // Without a platform font for this id the target keeps the font it had; the draw methods
    // choose their path by the font field.
    if (platform != nullptr) {
        if (Graphics* g = target("setFont")) {
            g->setFont(platform);
        }
    }
}

// Expressed as a relative move so that translate remains the one place that adjusts translation,
// clip and target together.
void AbstractGraphics::setTranslation(int32_t x, int32_t y) {
    translate(x - translation->x, y - translation->y);
}

void AbstractGraphics::translate(int32_t dx, int32_t dy) {
    translation->add(dx, dy);
    // Keeps the clip on the same pixels. Going from translation x 10 to 4 gives dx -6, so a clip
    // left of 0 becomes 6, and both mean target x 10. The target's clip needs no update, because
    // an lcdui translate leaves the clipped area where it is.
    clip->move(-dx, -dy);
    if (Graphics* g = target("translate")) {
        g->translate(dx, dy);
    }
}

JavaPtr<Point> AbstractGraphics::getTranslation() {
    return translation;
}

namespace {

// Shared steps of the two platform-string draws: the VCENTER adjustment and
// the font colour around the drawing.
template <class Draw>
void drawInFontColour(Graphics* g, int32_t font, int32_t current, int32_t& y, int32_t& anchor,
                      Draw draw) {
    // y and anchor are references to the caller's variables, which the draw lambda also captures
    // by reference, so the changes made here reach the actual draw call.
    if ((anchor & Graphics::VCENTER) != 0) {
        y -= g->getFont()->getHeight() >> 1;
        anchor = (anchor & ~Graphics::VCENTER) | Graphics::TOP;
    }
    int32_t c = Text::getFontColor(font);
    if (c == current) {
        draw();
        return;
    }
    // Only the target's colour is switched, and it is put back after the draw, so it matches the
    // tracked colour again.
    g->setColor(c);
    draw();
    g->setColor(current);
}

}  // namespace

void AbstractGraphics::drawPlatformString(int32_t text, int32_t x, int32_t y, int32_t anchor) {
    Graphics* g = target("drawPlatformString");
    JavaPtr<java::lang::String> s = Text::t(text);
    if (g == nullptr || s == nullptr) {
        return;
    }
    drawInFontColour(g, font, color, y, anchor, [&] { g->drawString(s, x, y, anchor); });
}

void AbstractGraphics::drawPlatformSubString(int32_t text, int32_t start, int32_t length, int32_t x,
                                             int32_t y, int32_t anchor) {
    Graphics* g = target("drawPlatformSubString");
    JavaPtr<java::lang::String> s = Text::t(text);
    if (g == nullptr || s == nullptr) {
        return;
    }
    drawInFontColour(g, font, color, y, anchor,
                     [&] { g->drawSubstring(s, start, length, x, y, anchor); });
}

void AbstractGraphics::drawSprite(int32_t sprite, int32_t x, int32_t y, int32_t frame) {
    JavaPtr<JArray<short>> table = RM::getSpriteCache();
    // The product is formed in 64 bits so that a huge sprite number cannot wrap around and pass
    // the bounds check.
    if (table == nullptr || sprite < 0 ||
        static_cast<int64_t>(sprite) * SPRITE_ROW + SPRITE_ROW > table->length) {
        complain("drawSprite: no such sprite row: ignored");
        return;
    }
    const short* row = table->data + sprite * SPRITE_ROW;
    int32_t image = row[0];
    int32_t px = x - row[2];
    int32_t py = y - row[3];
    int32_t w = row[4];
    int32_t h = row[5];
    // The push gives clipRect the caller's clip to start from. The pop stands outside the test so
    // that the pair stays balanced when nothing is visible.
    pushClip();
    if (clipRect(px, py, w, h)) {
        // Frames lie below one another in the image, which is shifted up until the wanted one
        // fills the clip. With py 42, height 20 and frame 2, the image is drawn at y 2 and its
        // rows 40 to 59 show.
        drawImageAligned(image, px, py - frame * h, TOP_LEFT);
    }
    popClip();
}

JavaPtr<IQZGraphics> AbstractGraphics::getImageGraphics(int32_t id) {
    if (!statics.exists() || id < 0 || id >= RM::MAX_RESOURCES) {
        complain("getImageGraphics: not a run-time image id");
        return nullptr;
    }
    JavaPtr<IQZGraphics>& entry = (*statics->sImageGraphics)[id];
    // A null result from allocateImageGraphics is stored as null, so the next request for this id
    // tries again.
    if (entry == nullptr) {
        entry = allocateImageGraphics(id);
    }
    return entry;
}

JavaPtr<IQZGraphics> AbstractGraphics::allocateImageGraphics(int32_t) {
    return nullptr;
}

void AbstractGraphics::AbstractGraphics_globalStaticCreate() {
    Statics& s = statics.create();
    // An array that is already there is kept, along with its cached graphics.
    if (s.sImageGraphics == nullptr) {
        s.sImageGraphics = new JArray<JavaPtr<IQZGraphics>>(RM::MAX_RESOURCES);
    }
}

void AbstractGraphics::clearImageGraphics() {
    if (!statics.exists()) {
        return;
    }
    // The array itself stays, so a later getImageGraphics can fill its entries anew.
    JArray<JavaPtr<IQZGraphics>>& cache = *statics->sImageGraphics;
    for (int32_t i = 0; i < cache.length; ++i) {
        cache[i] = nullptr;
    }
}

}  // namespace core::graphics
