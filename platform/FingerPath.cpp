#include "platform/FingerPath.h"

#include <cmath>

namespace platform {

void FingerPath::press(Point at) {
    sampleX_ = pointerX_ = at.x;
    sampleY_ = pointerY_ = at.y;
}

void FingerPath::moveTo(Point at, const Sample& sample) {
    // The pointer went straight from its last report to `at`: walk that
    // segment, placing each sample where it is SPACING from the one before.
    const double fromX = pointerX_;
    const double fromY = pointerY_;
    const double dx = at.x - fromX;
    const double dy = at.y - fromY;
    const double length2 = dx * dx + dy * dy;
    pointerX_ = at.x;
    pointerY_ = at.y;
    double t = 0;  // how far along the segment the last sample lies, 0..1
    while (length2 > 0) {
        // The segment's first point at SPACING from the last sample: the
        // larger root of |from + s (dx, dy) - sample|^2 = SPACING^2, past t.
        const double ox = fromX - sampleX_;
        const double oy = fromY - sampleY_;
        const double b = ox * dx + oy * dy;
        const double c = ox * ox + oy * oy - SPACING * SPACING;
        const double discriminant = b * b - length2 * c;
        if (discriminant < 0) {
            return;
        }
        const double s = (-b + std::sqrt(discriminant)) / length2;
        if (s > 1 || s <= t) {
            return;  // `at` is still within SPACING of the last sample
        }
        t = s;
        sampleX_ = fromX + s * dx;
        sampleY_ = fromY + s * dy;
        sample({float(sampleX_), float(sampleY_)});
    }
}

void FingerPath::release(Point at, const Sample& sample) {
    moveTo(at, sample);
}

}  // namespace platform
