/*
 * Manages the pixel buffers behind images drawn over GL and passes drawing calls to the installed
 * screen. An image's texture is held by both the image and a registry. When the image dies it only
 * marks the texture; takeNamesToDelete later drops marked textures from the registry, their
 * destructors queue their GL names, and the caller receives the queue to delete. One mutex guards
 * both the registry and the queue, so no texture may lose its last reference while that mutex is
 * held.
 */
#include "javax/microedition/lcdui/Texture2DOver3D.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "StaticHolder.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/OutOfMemoryError.h"
#include "javax/microedition/lcdui/Image.h"

namespace javax::microedition::lcdui {

namespace {

// Textures of live images, and GL names waiting for a frame opening. Made and
// dropped on any thread, walked at each frame opening.
struct Registry {
    std::mutex lock;
    // A reference here keeps a texture alive after its image has gone, until releaseMarked finds
    // the mark.
    std::vector<JavaPtr<Texture2DOver3D>> allTheTextures;
    std::vector<uint32_t> namesToDelete;
};
StaticHolder<Registry> registry;

Registry& textures() {
    return registry.create();
}

}  // namespace

Texture2DOver3D::~Texture2DOver3D() {
    std::free(pixels);
    // A texture that was never given a GL name has nothing to queue.
    if (glName != -1) {
        // The last reference may go on any thread: the name waits for the
        // painting thread's next frame opening.
        Registry& r = textures();
        std::lock_guard<std::mutex> guard(r.lock);
        r.namesToDelete.push_back(static_cast<uint32_t>(glName));
    }
}

int64_t Texture2DOver3D::sideFor(int32_t w, int32_t h) {
    // Doubles from 2 until the longer side fits: 100 x 30 gives 128, 64 x 64 stays at 64, and 0 x
    // 0 gives 2.
    int64_t side = 2;
    const int64_t need = std::max<int64_t>(w, h);
    while (side < need) {
        side *= 2;
    }
    return side;
}

JavaPtr<Texture2DOver3D> Texture2DOver3D::allocate(int32_t w, int32_t h) {
    const int64_t side = sideFor(w, h);
    const int32_t maxSide = maxTextureSide.load(std::memory_order_acquire);
    // The check is on the square, not on the image: 5000 x 10 pixels need only 200000 bytes, but
    // the side becomes 8192 and the buffer 268435456 bytes, so it is refused. A side of 4096 just
    // meets the byte limit and passes, unless the known GL maximum is smaller.
    if ((maxSide > 0 && side > maxSide) || side * side * 4 > Image::MAX_PIXEL_BYTES) {
        throw java::lang::IllegalArgumentException();
    }
    JavaPtr<Texture2DOver3D> t(new Texture2DOver3D());
    t->textureWidth = static_cast<int32_t>(side);
    t->textureHeight = static_cast<int32_t>(side);
    t->pixels = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(side * side), 4));
    if (t->pixels == nullptr) {
        throw java::lang::OutOfMemoryError();
    }
    return t;
}

JavaPtr<Texture2DOver3D> Texture2DOver3D::createForImage(int32_t w, int32_t h) {
    // Allocated before the lock is taken, so a refusal leaves the registry unchanged and zeroing a
    // large buffer does not hold up other threads.
    JavaPtr<Texture2DOver3D> t = allocate(w, h);
    Registry& r = textures();
    std::lock_guard<std::mutex> guard(r.lock);
    r.allTheTextures.push_back(t);
    return t;
}

int32_t Texture2DOver3D::registrySize() {
    Registry& r = textures();
    std::lock_guard<std::mutex> guard(r.lock);
    return static_cast<int32_t>(r.allTheTextures.size());
}

void Texture2DOver3D::releaseMarked() {
    // Outlives the locked block below on purpose. A std::mutex cannot be locked again by the
    // thread that holds it, so a texture with a GL name destroyed inside the block would hang in
    // its own destructor.
    std::vector<JavaPtr<Texture2DOver3D>> released;
    Registry& r = textures();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto marked = [](const JavaPtr<Texture2DOver3D>& t) {
            return t->markedForRemoval.load(std::memory_order_acquire);
        };
        // Moves the unmarked textures to the front in their old order: A, B (marked), C becomes A,
        // C, then B, with firstMarked at B.
        auto firstMarked =
            std::stable_partition(r.allTheTextures.begin(), r.allTheTextures.end(),
                                  [&](const JavaPtr<Texture2DOver3D>& t) { return !marked(t); });
        // Moving leaves empty pointers in the tail, so the erase that follows destroys no texture.
        std::move(firstMarked, r.allTheTextures.end(), std::back_inserter(released));
        r.allTheTextures.erase(firstMarked, r.allTheTextures.end());
    }
    // Destroyed outside the lock: each destructor queues its GL name under it.
}

JavaPtr<Texture2DOver3D> Texture2DOver3D::createTemporary(int32_t w, int32_t h) {
    return allocate(w, h);
}

std::vector<uint32_t> Texture2DOver3D::takeNamesToDelete() {
    // Runs first so that names queued by the textures it drops are part of this same batch, and
    // before the lock below because it takes that lock itself.
    releaseMarked();
    std::vector<uint32_t> names;
    Registry& r = textures();
    std::lock_guard<std::mutex> guard(r.lock);
    // The swap empties the queue as it is handed over, so a queued name is given out once; the
    // caller must delete every name it receives.
    names.swap(r.namesToDelete);
    return names;
}

// The screen branches: through the installed screen, nothing without one.

void Texture2DOver3D::openFrame() {
    // The pointer is loaded once into a local, so the null test and the call see the same screen
    // even if setScreen changes it in between. The other forwarding methods do likewise.
    if (Screen* screen = installedScreen.load(std::memory_order_acquire)) {
        screen->openFrame();
    }
}

void Texture2DOver3D::closeFrame() {
    if (Screen* screen = installedScreen.load(std::memory_order_acquire)) {
        screen->closeFrame();
    }
}

bool Texture2DOver3D::isFrameOpen() {
    Screen* screen = installedScreen.load(std::memory_order_acquire);
    return screen != nullptr && screen->isFrameOpen();
}

void Texture2DOver3D::fill(const Graphics& g, const VLRect& r) {
    if (Screen* screen = installedScreen.load(std::memory_order_acquire)) {
        screen->fill(g, r);
    }
}

void Texture2DOver3D::line(const Graphics& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (Screen* screen = installedScreen.load(std::memory_order_acquire)) {
        screen->line(g, x1, y1, x2, y2);
    }
}

void Texture2DOver3D::blit(const VLRect& dst, const VLRect& src, Image& img, int32_t transform) {
    if (Screen* screen = installedScreen.load(std::memory_order_acquire)) {
        screen->blit(dst, src, img, transform);
    }
}

void Texture2DOver3D::drawPixels(const int32_t* first, int64_t scanlength, int32_t x, int32_t y,
                                 int32_t width, int32_t height, bool processAlpha) {
    if (Screen* screen = installedScreen.load(std::memory_order_acquire)) {
        screen->drawPixels(first, scanlength, x, y, width, height, processAlpha);
    }
}

}  // namespace javax::microedition::lcdui
