/*
 * Turns landscape pictures to fit a portrait screen and passes the view's touches to the game.
 * showFrame keeps the frame as given, shows its portrait form and hands those same pixels to the
 * frame sink. landscapeSplash turns the opposite way, so a portrait splash made landscape there
 * comes out upright again after portrait. Touch positions are forwarded as the view receives them,
 * without being turned here.
 */
#include "nativewrappers/iphone/MyImageView.h"

#include <vector>

#include "nativewrappers/iphone/ShellGlobals.h"
#include "nativewrappers/iphone/xyzLauncher.h"
#include "platform/FrameSink.h"
#include "platform/Image.h"

namespace {

bool forwardingTouches() {
    return sendInputsPlease.load(std::memory_order_acquire) == 1;
}

}  // namespace

MyImageView::MyImageView(platform::MainQueue& queue, platform::Rect frame,
                         std::shared_ptr<const platform::Image> picture, platform::FrameSink& sink)
    : platform::ImageView(queue, frame, portrait(picture)), sink_(sink), picture_(picture) {
    setTouchDelegate(this);
}

std::shared_ptr<const platform::Image> MyImageView::landscapeSplash(
    const std::shared_ptr<const platform::Image>& splash, int width, int height) {
    if (splash == nullptr || splash->width() <= 0 || splash->height() <= 0 || width <= 0 ||
        height <= 0) {
        return splash;
    }
    // Landscape (x, y) shows portrait (height - 1 - y, x) of the scaled splash.
    std::vector<uint32_t> turned(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const int px = height - 1 - y;
        // Multiplied in 64 bits before dividing, so sx keeps its precision and stays below the
        // splash's width. With height 320 and a splash 640 wide, y = 0 gives px = 319 and sx =
        // 638.
        const int sx = int(int64_t(px) * splash->width() / height);
        for (int x = 0; x < width; ++x) {
            const int sy = int(int64_t(x) * splash->height() / width);
            turned[size_t(y) * size_t(width) + size_t(x)] = splash->pixel(sx, sy);
        }
    }
    return std::make_shared<const platform::Image>(width, height, std::move(turned));
}

std::shared_ptr<const platform::Image> MyImageView::portrait(
    const std::shared_ptr<const platform::Image>& frame) {
    if (frame == nullptr || frame->width() <= frame->height()) {
        return frame;
    }
    const int width = frame->height();
    const int height = frame->width();
    std::vector<uint32_t> turned(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For a 480x320 frame, screen (0, 0) takes frame (0, 319): the bottom left corner
            // moves to the top left.
            turned[size_t(y) * size_t(width) + size_t(x)] = frame->pixel(y, width - 1 - x);
        }
    }
    return std::make_shared<const platform::Image>(width, height, std::move(turned));
}

void MyImageView::showFrame(const std::shared_ptr<const platform::Image>& frame) {
    std::shared_ptr<const platform::Image> shown = portrait(frame);
    if (shown == nullptr) {
        return;
    }
    picture_ = frame;
    setImage(shown);
    // The sink gets a bare pointer without a size, so a picture of other dimensions is shown but
    // not presented.
    if (shown->width() == platform::FrameSink::WIDTH &&
        shown->height() == platform::FrameSink::HEIGHT) {
        sink_.presentFrame(shown->pixels().data());
    }
}

void MyImageView::touchBegan(platform::View&, platform::Point at) {
    if (forwardingTouches()) {
        xyzMouseDown(int(at.x), int(at.y));
    }
}

void MyImageView::touchMoved(platform::View&, platform::Point at) {
    if (forwardingTouches()) {
        xyzMouseDragged(int(at.x), int(at.y));
    }
}

void MyImageView::touchEnded(platform::View&, platform::Point at) {
    if (forwardingTouches()) {
        xyzMouseUp(int(at.x), int(at.y));
    }
}

// Not gated by forwardingTouches: the release goes through even when forwarding is switched off.
void MyImageView::touchCancelled(platform::View&, platform::Point) {
    xyzReleaseHeldTouch();
}
