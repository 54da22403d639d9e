/*
 * Creates mutable images, lends out Graphics that draw into their pixels, and frees the pixels at
 * the end. createImage picks the mode once: whether it attached a texture decides if getGraphics
 * reuses one Graphics or makes a new one, and what the destructor must undo. Reading pixels back
 * goes through getGraphics as well.
 */
#include "javax/microedition/lcdui/Image.h"

#include <cstdlib>

#include "java/lang/IllegalArgumentException.h"
#include "java/lang/OutOfMemoryError.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Texture2DOver3D.h"

namespace javax::microedition::lcdui {

Image::~Image() {
    // The registry holds its own reference to the texture, so dropping this one does not free it;
    // the mark lets a later frame opening do that.
    if (texture != nullptr) {
        texture->markForRemoval();
    }
    if (graphics != nullptr) {
        // A caller may still hold the image's own Graphics: it loses the
        // pixels freed below and draws nothing from now on.
        graphics->ownerImage = nullptr;
        graphics->setSurface(nullptr, 0, 0);
    }
    std::free(pixels);
}

JavaPtr<Graphics> Image::getGraphics() {
    if (texture != nullptr) {
        if (graphics == nullptr) {
            graphics = JavaPtr<Graphics>(new Graphics());
            if (pixels != nullptr) {
                graphics->setSurface(pixels, width, height);
            }
            graphics->ownerImage = this;
        }
        return graphics;
    }
    JavaPtr<Graphics> g(new Graphics());
    if (pixels != nullptr) {
        g->setSurface(pixels, width, height);
        g->image = JavaPtr<Image>(this);
    }
    return g;
}

int32_t Image::getHeight() {
    return height;
}

void Image::getRGB(const JavaPtr<JArray<int32_t>>& rgbData, int32_t offset, int32_t scanlength,
                   int32_t x, int32_t y, int32_t w, int32_t h) {
    getGraphics()->getRGB(rgbData, offset, scanlength, x, y, w, h);
}

int32_t Image::getWidth() {
    return width;
}

bool Image::isMutable() {
    return mutableFlag;
}

JavaPtr<Image> Image::createImage(int32_t w, int32_t h) {
    if (w < 0 || h < 0) {
        throw java::lang::IllegalArgumentException();
    }
    const int64_t count = static_cast<int64_t>(w) * h;
    // The limit itself passes: 4096 x 4096 pixels take 67108864 bytes, exactly 64 MiB.
    if (count * 4 > MAX_PIXEL_BYTES) {
        throw java::lang::IllegalArgumentException();
    }
    JavaPtr<Image> img(new Image());
    // Made before the pixels, so even an empty image gets a texture (2 x 2 for 0 x 0). If a later
    // step throws, the image's destructor marks it for removal.
    if (DisplayModes::attempts2DOver3D.load(std::memory_order_acquire)) {
        img->texture = Texture2DOver3D::createForImage(w, h);
    }
    img->mutableFlag = true;
    img->width = w;
    img->height = h;
    if (count > 0) {
        img->pixels = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(count) * 4));
        if (img->pixels == nullptr) {
            throw java::lang::OutOfMemoryError();
        }
        // malloc leaves the words undefined, so each one is set.
        for (int64_t i = 0; i < count; ++i) {
            img->pixels[i] = 0xFF000000u;
        }
    }
    return img;
}

}  // namespace javax::microedition::lcdui
