/*
 * Lays an image view over a window and later takes it away. dismissConditional waits out the rest
 * of the delay if needed, then calls dismissSplash, which reaches dismissSplashFinish at once or
 * through the animation's callback. Timer and animation callbacks hold weak references, so they do
 * nothing once the view is gone.
 */
#include "nativewrappers/iphone/splashView.h"

#include <cmath>

namespace {

constexpr platform::Rect SCREEN{0, 0, 320, 480};

int64_t toMillis(double seconds) {
    // Rounds to the nearest millisecond, so 0.5 s gives 500 even if the product falls slightly
    // short.
    return static_cast<int64_t>(std::llround(seconds * 1000.0));
}

}  // namespace

splashView::splashView(platform::MainQueue& queue, std::shared_ptr<const platform::Image> image)
    : View(queue, SCREEN), image(std::move(image)) {
    setTouchDelegate(this);
}

splashView::~splashView() {
    cancelPendingDismissal();
}

void splashView::startSplash(platform::View& window) {
    setUserInteractionEnabled(touchAllowed);
    // shared_from_this needs a shared_ptr that already owns the view, so this work can't move into
    // the constructor.
    window.addSubview(shared_from_this());
    splashImage_ = std::make_shared<platform::ImageView>(mainQueue(), SCREEN, image);
    addSubview(splashImage_);
    startTimeMs_ = mainQueue().clock().nowMillis();
}

void splashView::dismissConditional() {
    if (pendingDismissal_ != 0) {
        return;  // already scheduled
    }
    int64_t elapsedMs = mainQueue().clock().nowMillis() - startTimeMs_;
    int64_t delayMs = toMillis(delay);
    // A start time of -1 means the splash was never started, so nothing is waited for. With a
    // delay of 2.0 s and 500 ms elapsed, the timer is set for 1500 ms.
    if (startTimeMs_ >= 0 && elapsedMs < delayMs) {
        std::weak_ptr<View> weak = weak_from_this();
        pendingDismissal_ = mainQueue().postAfter(delayMs - elapsedMs, [weak] {
            if (auto self = std::static_pointer_cast<splashView>(weak.lock())) {
                // The timer has fired, so its id is forgotten before dismissing and can't be
                // cancelled later.
                self->pendingDismissal_ = 0;
                self->dismissSplash();
            }
        });
        return;
    }
    dismissSplash();
}

void splashView::dismissSplash() {
    std::weak_ptr<View> weak = weak_from_this();
    auto finish = [weak](bool) {
        if (auto self = std::static_pointer_cast<splashView>(weak.lock())) {
            self->dismissSplashFinish();
        }
    };
    switch (animation) {
        case ANIMATION_NONE:
            dismissSplashFinish();
            break;
        case ANIMATION_SLIDE:
            animateTranslation({-SLIDE_DISTANCE, 0}, toMillis(animationDelay), finish);
            break;
        case ANIMATION_FADE:
            animateOpacity(0.0f, toMillis(animationDelay), finish);
            break;
        default:
            break;  // an unknown animation leaves the splash where it is
    }
    isFinishing = true;
}

void splashView::dismissSplashFinish() {
    // splashImage_ is empty before startSplash and after a finish, so the removal runs once per
    // start.
    if (splashImage_) {
        // Keep this view alive to the end of the call: its superview may
        // hold the last reference.
        std::shared_ptr<View> self = shared_from_this();
        splashImage_->removeFromSuperview();
        splashImage_.reset();
        removeFromSuperview();
        image.reset();
    }
    if (delegate != nullptr) {
        delegate->splashIsDone();
    }
}

bool splashView::cancelPendingDismissal() {
    if (pendingDismissal_ == 0) {
        return false;
    }
    platform::MainQueue::TimerId id = pendingDismissal_;
    pendingDismissal_ = 0;
    return mainQueue().cancel(id);
}

void splashView::touchEnded(platform::View&, platform::Point) {
    if (touchAllowed) {
        dismissSplash();
    }
}
