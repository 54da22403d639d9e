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
                         std::shared_ptr<const platform::Image> image, platform::FrameSink& sink)
    : platform::ImageView(queue, frame, std::move(image)), sink_(sink) {
    setTouchDelegate(this);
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
    setImage(shown);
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

void MyImageView::touchCancelled(platform::View&, platform::Point) {
    xyzReleaseHeldTouch();
}
