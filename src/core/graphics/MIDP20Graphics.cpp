/*
 * Adds int-array images to the lcdui ones by choosing a path on the resource type. Aligned draws
 * of lcdui images go to the base class, while pixel arrays pass through pixelsOf, which checks
 * their size, and then to MIDP20Proxy. Image graphics still come from the inherited
 * allocateImageGraphics, so they are MIDP10Graphics and skip int-array images.
 */
#include "core/graphics/MIDP20Graphics.h"

#include <cstdio>

#include "core/RM.h"
#include "core/proxies/midp20/MIDP20Proxy.h"
#include "debug/Debug.h"
#include "java/lang/Class.h"
#include "java/lang/String.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "platform/Log.h"

namespace core::graphics {

using core::proxies::midp20::MIDP20Proxy;
using javax::microedition::lcdui::Graphics;

MIDP20Graphics::~MIDP20Graphics() = default;

MIDP20Graphics* MIDP20Graphics::VELMinvokeconstructor() {
    MIDP10Graphics::VELMinvokeconstructor();
    return this;
}

JavaPtr<JArray<int32_t>> MIDP20Graphics::pixelsOf(int32_t id, int32_t& w, int32_t& h) {
    if (RM::getType(id) != RM::TYPE_INTS) {
        return nullptr;
    }
    JavaPtr<JArray<int32_t>> pixels = RM::getInts(id);
    w = RM::getWidth(id);
    h = RM::getHeight(id);
    // The product is formed in 64 bits because a 32-bit one could wrap and pass the test: 65536 x
    // 65536 would become 0. By now w and h are set, even if null is returned.
    if (pixels == nullptr || static_cast<int64_t>(w) * h > pixels->length) {
        platform::Log::write("graphics: image %d holds fewer than %d x %d pixels: not drawn", id, w,
                             h);
        return nullptr;
    }
    return pixels;
}

void MIDP20Graphics::drawImageAligned(int32_t id, int32_t x, int32_t y, int32_t anchor) {
    if (RM::getType(id) == RM::TYPE_IMAGE) {
        MIDP10Graphics::drawImageAligned(id, x, y, anchor);
        return;
    }
    int32_t w = 0;
    int32_t h = 0;
    JavaPtr<JArray<int32_t>> pixels = pixelsOf(id, w, h);
    if (pixels == nullptr || target("drawImageAligned") == nullptr) {
        return;
    }
    // The proxy call gets a top-left corner, so the anchor is resolved here. For w = 25 and x =
    // 100, HCENTER gives 88 and RIGHT 75; LEFT, TOP or 0 change nothing. Centring wins if both
    // bits are set.
    if ((anchor & Graphics::HCENTER) != 0) {
        x -= w >> 1;
    } else if ((anchor & Graphics::RIGHT) != 0) {
        x -= w;
    }
    if ((anchor & Graphics::VCENTER) != 0) {
        y -= h >> 1;
    } else if ((anchor & Graphics::BOTTOM) != 0) {
        y -= h;
    }
    MIDP20Proxy::drawImage(graphics, pixels, x, y, 0, 0, w, h, w, true);
}

void MIDP20Graphics::drawImageRegion(int32_t id, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                                     int32_t w, int32_t h) {
    Graphics* g = target("drawImageRegion");
    if (g == nullptr) {
        return;
    }
    g->clipRect(x, y, w, h);
    int32_t type = RM::getType(id);
    if (type == RM::TYPE_INTS) {
        int32_t iw = 0;
        int32_t ih = 0;
        JavaPtr<JArray<int32_t>> pixels = pixelsOf(id, iw, ih);
        if (pixels != nullptr) {
            // The array's rows are iw pixels apart, so iw is passed as the row length even though
            // only w pixels of each are wanted.
            MIDP20Proxy::drawImage(graphics, pixels, x, y, srcX, srcY, w, h, iw, true);
        }
    } else if (type == RM::TYPE_IMAGE) {
        JavaPtr<javax::microedition::lcdui::Image> image = imageOf(id);
        if (image != nullptr) {
            g->drawImage(image, x - srcX, y - srcY, TOP_LEFT);
        }
    }
    // Reached for every resource type, including those that draw nothing, since the clip was
    // narrowed before the type was known.
    restoreClip();
}

void MIDP20Graphics::checkImage(int32_t id) {
    int32_t type = RM::getType(id);
    if (type != RM::TYPE_IMAGE && type != RM::TYPE_INTS) {
        debug::Debug::log(JavaPtr<java::lang::String>(
            new java::lang::String("Only images and int[] are supported by this graphics!")));
    }
}

void MIDP20Graphics::MIDP20Graphics_globalStaticCreate() {
    // The factory runs only when the class is created by name, so this registration has to come
    // first.
    java::lang::Class::registerClass("core.graphics.MIDP20Graphics", [] {
        return JavaPtr<java::lang::Object>(jnew<MIDP20Graphics>());
    });
}

}  // namespace core::graphics
