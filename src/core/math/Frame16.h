// core::math::Frame16: the 16.16 vector arithmetic behind ortho-normalising
// and look-at frames. Components are 64-bit with 16 fraction bits (65536 =
// 1.0); a 10-bit component enters shifted left by 6 in 32 bits and leaves
// truncated to 32 bits and shifted right by 6. Integer-only and bit-exact.
#pragma once

#include <cstdint>

#include "JavaInt.h"
#include "core/Point3D.h"
#include "core/math/FM.h"

namespace core::math {

struct Frame16 {
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;

    // A 10-bit vector taken into 16.16 (each component shifted in 32 bits).
    static Frame16 from(const Point3D& p) {
        return {jv::shl(p.x, 6), jv::shl(p.y, 6), jv::shl(p.z, 6)};
    }
    // A 10-bit difference a - b taken into 16.16.
    static Frame16 fromDiff(const Point3D& a, const Point3D& b) {
        return {jv::shl(a.x - b.x, 6), jv::shl(a.y - b.y, 6), jv::shl(a.z - b.z, 6)};
    }

    // u x w, each component a 64-bit difference of products shifted by 16.
    static Frame16 cross(const Frame16& u, const Frame16& w) {
        return {(u.y * w.z - u.z * w.y) >> 16, (u.z * w.x - u.x * w.z) >> 16,
                (u.x * w.y - u.y * w.x) >> 16};
    }

    bool isZero() const { return x == 0 && y == 0 && z == 0; }
    int64_t squares() const { return x * x + y * y + z * z; }

    // Unit length in 16.16. A vector whose norm rounds to 0 but is not zero
    // is first scaled up by powers of two until its squared norm reaches 1.0
    // (dividing it by a stand-in norm of 1 would blow it up instead); the
    // zero vector stays zero.
    Frame16 normalised() const {
        Frame16 v = *this;
        int64_t sq = v.squares();
        int64_t n = FM::sqrt64_16(sq >> 16);
        if (n == 0 && !v.isZero() && sq >= 0) {
            for (int i = 0; i < 64 && (sq >> 16) < 65536; ++i) {
                v = {v.x * 2, v.y * 2, v.z * 2};
                sq = v.squares();
            }
            n = FM::sqrt64_16(sq >> 16);
        }
        if (n == 0) {
            n = 1;
        }
        if (n == 65536) {
            return v;
        }
        return {jv::div(jv::shl(v.x, 16), n), jv::div(jv::shl(v.y, 16), n),
                jv::div(jv::shl(v.z, 16), n)};
    }

    // Back into a 10-bit vector.
    void storeTo(Point3D& p) const {
        p.set(jv::shr(static_cast<int32_t>(x), 6), jv::shr(static_cast<int32_t>(y), 6),
              jv::shr(static_cast<int32_t>(z), 6));
    }
};

}  // namespace core::math
