/*
 * Keeps a tree of rectangles that can be drawn, touched and animated. An animated property has a
 * model value, which takes the target as soon as an animation starts, and an Animation record from
 * which value() works out what is shown at the clock's current time; nothing is stepped per frame.
 * Drawing and hit testing both read the shown values, so a moving view is touched where it is
 * drawn. A timer on the main queue ends an animation through stop(), where completions are called.
 */
#include "platform/View.h"

#include <algorithm>

namespace platform {

View::View(MainQueue& queue, Rect frame) : queue_(queue), frame_(frame) {}

View::~View() {
    // Pending completions would reach a dead view: drop them silently. (A
    // view without running animations never touches the queue here.)
    for (Animation* animation : {&opacityAnimation_, &translationAnimation_}) {
        if (animation->timer != 0) {
            queue_.cancel(animation->timer);
        }
    }
    for (auto& child : subviews_) {
        // Others may still hold the child, whose raw back pointer would dangle.
        child->superview_ = nullptr;
    }
}

void View::addSubview(std::shared_ptr<View> child) {
    if (!child || child.get() == this) {
        return;
    }
    // Keeps the child in a single list. A child already in this view moves to the end, on top of
    // its siblings.
    if (child->superview_ != nullptr) {
        child->removeFromSuperview();
    }
    child->superview_ = this;
    subviews_.push_back(std::move(child));
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (parent == nullptr) {
        return;
    }
    // The superview may hold the last reference: keep this view alive until
    // the call returns.
    std::shared_ptr<View> self = shared_from_this();
    superview_ = nullptr;
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
}

float View::opacity() const {
    float out[2];
    float model[2] = {opacity_, 0};
    value(opacityAnimation_, model, out);
    return out[0];
}

Point View::translation() const {
    float out[2];
    value(translationAnimation_, translation_, out);
    return {out[0], out[1]};
}

float View::shownOpacity() const {
    float shown = 1;
    // Example: 0.5 inside a superview of 0.5 gives 0.25. Hidden flags do not count here.
    for (const View* view = this; view != nullptr; view = view->superview_) {
        shown *= view->opacity();
    }
    return shown;
}

void View::setOpacity(float opacity) {
    stop(opacityAnimation_, false);
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
}

void View::setTranslation(Point translation) {
    stop(translationAnimation_, false);
    translation_[0] = translation.x;
    translation_[1] = translation.y;
}

void View::animateOpacity(float to, int64_t durationMs, Completion completion) {
    // Read before opacity_ changes and before animate() stops a running animation, so a
    // replacement carries on from what is shown: a fade from 0 to 1 replaced halfway starts at
    // 0.5.
    float from[2] = {opacity(), 0};
    float target[2] = {std::clamp(to, 0.0f, 1.0f), 0};
    opacity_ = target[0];
    animate(opacityAnimation_, from, target, durationMs, std::move(completion));
}

void View::animateTranslation(Point to, int64_t durationMs, Completion completion) {
    Point now = translation();
    float from[2] = {now.x, now.y};
    float target[2] = {to.x, to.y};
    translation_[0] = to.x;
    translation_[1] = to.y;
    animate(translationAnimation_, from, target, durationMs, std::move(completion));
}

bool View::isAnimating() const {
    return opacityAnimation_.running || translationAnimation_.running;
}

void View::animate(Animation& animation, const float* from, const float* to, int64_t durationMs,
                   Completion completion) {
    stop(animation, false);
    animation.from[0] = from[0];
    animation.from[1] = from[1];
    animation.to[0] = to[0];
    animation.to[1] = to[1];
    animation.startMs = queue_.clock().nowMillis();
    // With zero or less the target shows at once, as value() then returns the model; the
    // completion still goes through the timer.
    animation.durationMs = std::max<int64_t>(durationMs, 0);
    animation.completion = std::move(completion);
    animation.running = true;
    // The model value already holds the target; the timer only ends the
    // animation and calls back. A weak reference: the view may be gone.
    std::weak_ptr<View> weak = weak_from_this();
    // Points into the view itself, so use it only once the weak reference is locked.
    Animation* which = &animation;
    animation.timer = queue_.postAfter(animation.durationMs, [weak, which] {
        // The locked reference also keeps the view alive while its completion runs.
        if (auto self = weak.lock()) {
            which->timer = 0;
            self->stop(*which, true);
        }
    });
}

void View::stop(Animation& animation, bool finished) {
    if (!animation.running) {
        return;
    }
    // The record is reset before the callback, so a completion may start a new animation of the
    // same property.
    animation.running = false;
    queue_.cancel(animation.timer);
    animation.timer = 0;
    Completion completion = std::move(animation.completion);
    animation.completion = nullptr;
    if (completion) {
        completion(finished);  // may remove or release this view: touch nothing after
    }
}

void View::value(const Animation& animation, const float* model, float* out) const {
    out[0] = model[0];
    out[1] = model[1];
    // Also keeps a zero duration out of the division below.
    if (!animation.running || animation.durationMs <= 0) {
        return;
    }
    int64_t elapsed = queue_.clock().nowMillis() - animation.startMs;
    // Example: from 100 to 200 over 400 ms, 100 ms after the start, t is 0.25 and the result 125.
    // The clamp holds the target when the timer runs late.
    float t = std::clamp(float(elapsed) / float(animation.durationMs), 0.0f, 1.0f);
    for (int i = 0; i < 2; ++i) {
        out[i] = animation.from[i] + (animation.to[i] - animation.from[i]) * t;
    }
}

View* View::hitTest(Point inSuperview, Point& local) {
    if (hidden_ || !interactive_ || opacity() <= 0.01f) {
        return nullptr;
    }
    Point shift = translation();
    Point here{inSuperview.x - frame_.x - shift.x, inSuperview.y - frame_.y - shift.y};
    // A subview takes no touch outside this rectangle, though render() does not clip it.
    if (!Rect{0, 0, frame_.width, frame_.height}.contains(here)) {
        return nullptr;
    }
    // Later subviews are drawn over earlier ones, so the search runs backwards.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        if (View* hit = (*it)->hitTest(here, local)) {
            return hit;
        }
    }
    local = here;
    return this;
}

void View::render(uint32_t* canvas, Point origin, float alpha, Layer layer) const {
    float mine = alpha * opacity();
    if (hidden_ || mine <= 0.0f) {
        return;
    }
    if (portraitOnly_) {
        if (layer == Layer::Turning) {
            return;
        }
        layer = Layer::All;  // all it holds is portrait-only too
    }
    Point shift = translation();
    Rect area{origin.x + frame_.x + shift.x, origin.y + frame_.y + shift.y, frame_.width,
              frame_.height};
    // In the portrait-only pass an ordinary view draws nothing itself, but its offset and alpha
    // still apply to the portrait-only views inside it.
    if (layer != Layer::PortraitOnly) {
        draw(canvas, area, mine);
    }
    for (const auto& child : subviews_) {
        child->render(canvas, {area.x, area.y}, mine, layer);
    }
}

void View::draw(uint32_t*, Rect, float) const {}

}  // namespace platform
