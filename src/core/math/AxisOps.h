// Operations the 3x3 and 3x4 matrices share on their three columns (axisX,
// axisY, axisZ, Point3D each, FM raw units). Integer-only and bit-exact: both
// matrix classes compute these results the same way, so they live once here.
// Templates over the matrix type; called on the thread that owns the matrix.
#pragma once

#include <cstdint>
#include <utility>

#include "JavaInt.h"
#include "JavaPtr.h"
#include "core/Point3D.h"
#include "core/math/FM.h"
#include "core/math/FixedOps.h"

namespace core::math::axes {

// The nine column elements read once, so that a loop does not chase the columns.
struct Rows {
    int32_t xx, xy, xz;  // axisX
    int32_t yx, yy, yz;  // axisY
    int32_t zx, zy, zz;  // axisZ

    template <class M>
    explicit Rows(const M& m)
        : xx(m.axisX->x),
          xy(m.axisX->y),
          xz(m.axisX->z),
          yx(m.axisY->x),
          yy(m.axisY->y),
          yz(m.axisY->z),
          zx(m.axisZ->x),
          zy(m.axisZ->y),
          zz(m.axisZ->z) {}

    // M p >> FIX with narrow products and a 32-bit sum.
    int32_t rowX(int32_t px, int32_t py, int32_t pz) const {
        return (ops::mul32(xx, px) + ops::mul32(yx, py) + ops::mul32(zx, pz)) >> FM::FIX;
    }
    int32_t rowY(int32_t px, int32_t py, int32_t pz) const {
        return (ops::mul32(xy, px) + ops::mul32(yy, py) + ops::mul32(zy, pz)) >> FM::FIX;
    }
    int32_t rowZ(int32_t px, int32_t py, int32_t pz) const {
        return (ops::mul32(xz, px) + ops::mul32(yz, py) + ops::mul32(zz, pz)) >> FM::FIX;
    }
};

// Rotation about X by the cosine c and sine s (FM raw units).
template <class M>
void setRotationX(M& m, int32_t c, int32_t s) {
    m.axisX->set(FM::ONE, 0, 0);
    m.axisY->set(0, c, s);
    m.axisZ->set(0, -s, c);
}

// Rotation about Y by the cosine c and sine s (FM raw units).
template <class M>
void setRotationY(M& m, int32_t c, int32_t s) {
    m.axisX->set(c, 0, -s);
    m.axisY->set(0, FM::ONE, 0);
    m.axisZ->set(s, 0, c);
}

// Rotation about Z by the cosine c and sine s (FM raw units).
template <class M>
void setRotationZ(M& m, int32_t c, int32_t s) {
    m.axisX->set(c, s, 0);
    m.axisY->set(-s, c, 0);
    m.axisZ->set(0, 0, FM::ONE);
}

// Transposes the 3x3 part in place.
// Sets m (or a turn made for it) to the turn about one axis: 0 x, 1 y, 2 z.
template <class M>
void setTurn(M& m, int axis, int32_t angle) {
    switch (axis) {
        case 0:
            m.setRotationX(angle);
            break;
        case 1:
            m.setRotationY(angle);
            break;
        default:
            m.setRotationZ(angle);
            break;
    }
}

// Euler turns applied in the order given (axis, angle): the first non-zero
// one sets m, each later one is multiplied on as a pure turn (a 3x4
// temporary's translation is cleared, so the result never depends on what
// the pool held before). All zero leaves m as it was.
template <class M>
void composeTurns(M& m, const std::pair<int, int32_t> (&turns)[3]) {
    bool isSet = false;
    for (const auto& [axis, angle] : turns) {
        if (angle == 0) {
            continue;
        }
        if (!isSet) {
            setTurn(m, axis, angle);
            isSet = true;
            continue;
        }
        typename M::Local r;
        setTurn(*r, axis, angle);
        if constexpr (requires { r->setTrans(0, 0, 0); }) {
            r->setTrans(0, 0, 0);
        }
        m.multiply(r);
    }
}

template <class M>
void transpose(M& m) {
    std::swap(m.axisX->y, m.axisY->x);
    std::swap(m.axisX->z, m.axisZ->x);
    std::swap(m.axisY->z, m.axisZ->y);
}

// Turns the matrix about Y to face from -> to in the XZ plane, through the
// matrix's own setRotationY(c, s); a distance the root cannot resolve keeps it.
template <class M>
void orientAtY(M& m, const JavaPtr<Point3D>& from, const JavaPtr<Point3D>& to) {
    int32_t dx = (to->x - from->x) >> 1;
    int32_t dz = (to->z - from->z) >> 1;
    int32_t q = ops::mul32(dx, dx) + ops::mul32(dz, dz);
    if (q <= 0) {
        return;
    }
    int32_t l = FM::sqrt(q >> FM::FIX);
    if (l == 0) {
        return;
    }
    m.setRotationY(jv::div(jv::shl(dz, FM::FIX), l), jv::div(jv::shl(dx, FM::FIX), l));
}

}  // namespace core::math::axes
