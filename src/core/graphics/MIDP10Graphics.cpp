/*
 * Draws lcdui images, lines and rectangles on the current target, and makes new images that can be
 * drawn into. A draw first asks target() for the platform graphics and does nothing when that is
 * null. Image ids go through imageOf, which gives null for other resource types, so those draws
 * are skipped. Region draws narrow the target's clip and then put the tracked one back.
 */
#include "core/graphics/MIDP10Graphics.h"

#include <cstdio>

#include "core/RM.h"
#include "debug/Debug.h"
#include "java/lang/String.h"
#include "java/lang/Throwable.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Image.h"
#include "platform/Log.h"

namespace core::graphics {

using javax::microedition::lcdui::Graphics;
using javax::microedition::lcdui::Image;

MIDP10Graphics::~MIDP10Graphics() = default;

MIDP10Graphics* MIDP10Graphics::VELMinvokeconstructor() {
    AbstractGraphics::VELMinvokeconstructor();
    return this;
}

JavaPtr<Image> MIDP10Graphics::imageOf(int32_t id) {
    if (RM::getType(id) != RM::TYPE_IMAGE) {
        return nullptr;
    }
    return JavaPtr<Image>(RM::get(id));
}

void MIDP10Graphics::restoreClip() {
    applyClip();
}

void MIDP10Graphics::drawImageAligned(int32_t id, int32_t x, int32_t y, int32_t anchor) {
    Graphics* g = target("drawImageAligned");
    JavaPtr<Image> image = imageOf(id);
    if (g != nullptr && image != nullptr) {
        g->drawImage(image, x, y, anchor);
    }
}

void MIDP10Graphics::drawImageRegion(int32_t id, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                                     int32_t w, int32_t h) {
    Graphics* g = target("drawImageRegion");
    if (g == nullptr) {
        return;
    }
    // The whole image is drawn, shifted so that its pixel (srcX, srcY) lands on (x, y), and the
    // clip cuts away the rest. With x = 50 and srcX = 16 the image starts at 34.
    g->clipRect(x, y, w, h);
    JavaPtr<Image> image = imageOf(id);
    if (image != nullptr) {
        g->drawImage(image, x - srcX, y - srcY, TOP_LEFT);
    }
    // Needed even when no image was found: the clip is already narrowed and would cut later draws.
    restoreClip();
}

void MIDP10Graphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (Graphics* g = target("drawLine")) {
        g->drawLine(x1, y1, x2, y2);
    }
}

// Goes through the virtual four-int overload, so overriding that one changes both.
void MIDP10Graphics::drawRect(const JavaPtr<Rect>& r) {
    drawRect(r->left, r->top, r->getWidth(), r->getHeight());
}

void MIDP10Graphics::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (Graphics* g = target("drawRect")) {
        g->drawRect(x, y, w, h);
    }
}

void MIDP10Graphics::fillRect(const JavaPtr<Rect>& r) {
    fillRect(r->left, r->top, r->getWidth(), r->getHeight());
}

void MIDP10Graphics::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (Graphics* g = target("fillRect")) {
        g->fillRect(x, y, w, h);
    }
}

int32_t MIDP10Graphics::createImage(int32_t, int32_t w, int32_t h) {
    JavaPtr<Image> image;
    try {
        image = Image::createImage(w, h);
    } catch (java::lang::Throwable&) {
        platform::Log::write("graphics: createImage(%d, %d): refused", w, h);
        return -1;
    }
    return RM::addResource(image, RM::TYPE_IMAGE, w, h);
}

int32_t MIDP10Graphics::createImage(int32_t w, int32_t h) {
    return createImage(RM::TYPE_IMAGE, w, h);
}

void MIDP10Graphics::checkImage(int32_t id) {
    if (RM::getType(id) != RM::TYPE_IMAGE) {
        debug::Debug::log(JavaPtr<java::lang::String>(
            new java::lang::String("Only images are supported by this graphics!")));
    }
}

JavaPtr<IQZGraphics> MIDP10Graphics::allocateImageGraphics(int32_t id) {
    JavaPtr<Image> image = imageOf(id);
    if (image == nullptr) {
        platform::Log::write("graphics: resource %d is not an image: no graphics", id);
        return nullptr;
    }
    JavaPtr<MIDP10Graphics> g = jnew<MIDP10Graphics>();
    // Binds the new object to the image's own Graphics, so its draws land in that image.
    g->setGraphics(image->getGraphics());
    return g;
}

}  // namespace core::graphics
