/*
 * Paints an image stretched over a canvas rectangle by sampling one image pixel for each canvas
 * pixel covered.
 */
#include "platform/ImageView.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Mixes each colour channel and leaves the result opaque. With an over alpha of 128 and a view
// alpha of 0.5, a is about 0.251, so 255 over 0 gives 64.
uint32_t blend(uint32_t under, uint32_t over, float alpha) {
    float a = float(over >> 24) / 255.0f * alpha;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        float top = float((over >> shift) & 0xFF);
        float bottom = float((under >> shift) & 0xFF);
        out |= uint32_t(std::lround(bottom + (top - bottom) * a)) << shift;
    }
    return out;
}

}  // namespace

ImageView::ImageView(MainQueue& queue, Rect frame, std::shared_ptr<const Image> image)
    : View(queue, frame), image_(std::move(image)) {
    setUserInteractionEnabled(false);
}

void ImageView::draw(uint32_t* canvas, Rect area, float alpha) const {
    if (!image_ || image_->width() <= 0 || image_->height() <= 0 || area.width <= 0 ||
        area.height <= 0) {
        return;
    }
    constexpr int W = QuarterTurn::VIEW_WIDTH;
    constexpr int H = QuarterTurn::VIEW_HEIGHT;
    // A pixel is covered when its centre is: x 10.5 with width 2 gives x0 = 10 and x1 = 12, so
    // areas sharing an edge do not overlap.
    int x0 = std::max(0, int(std::ceil(area.x - 0.5f)));
    int y0 = std::max(0, int(std::ceil(area.y - 0.5f)));
    int x1 = std::min(W, int(std::ceil(area.x + area.width - 0.5f)));
    int y1 = std::min(H, int(std::ceil(area.y + area.height - 0.5f)));
    for (int y = y0; y < y1; ++y) {
        float v = (float(y) + 0.5f - area.y) / area.height;
        // The clamp catches rounding that would land one past the last row.
        int iy = std::clamp(int(v * float(image_->height())), 0, image_->height() - 1);
        for (int x = x0; x < x1; ++x) {
            float u = (float(x) + 0.5f - area.x) / area.width;
            int ix = std::clamp(int(u * float(image_->width())), 0, image_->width() - 1);
            uint32_t& target = canvas[y * W + x];
            target = blend(target, image_->pixel(ix, iy), alpha);
        }
    }
}

}  // namespace platform
