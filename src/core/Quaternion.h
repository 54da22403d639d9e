// core::Quaternion: the fixed-point rotation quaternion (keyframe
// orientations): w is the scalar part, (x, y, z) the vector part, all FM
// units; a turn by angle a about the unit axis n is (cos a/2, n sin a/2).
// Every product is narrow (32-bit wrapping, summed in 32 bits, then >> FIX).
// In int arrays and tables a quaternion is four ints, scalar first.
// Temporaries come from the class's pool (getLocal / freeLocal in strict
// reverse order). Used on the game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/Matrix33.h"
#include "core/Matrix34.h"
#include "core/Point3D.h"
#include "core/temporaries/Pool.h"
#include "java/lang/Object.h"

namespace core {

class Quaternion : public java::lang::Object {
  public:
    using IntArray = JavaPtr<JArray<int32_t>>;
    using Vec = JavaPtr<Point3D>;
    using Pool = temporaries::Pool<Quaternion>;
    using Local = Pool::Local;

    VX_CLASS(Quaternion, Object, "core.Quaternion")

    Quaternion() noexcept = default;
    // A new quaternion is the identity.
    Quaternion* VELMinvokeconstructor();

    // A null string.
    JavaPtr<java::lang::String> toString() override;

    virtual void setIdentity();
    virtual void set(int32_t qw, int32_t qx, int32_t qy, int32_t qz);
    virtual void set(const JavaPtr<Quaternion>& q);
    // w, x, y, z from cells (row, column) to (row, column + 3) of a table
    // resource.
    virtual void setFromResource(int32_t res, int32_t row, int32_t column);
    virtual void add(const JavaPtr<Quaternion>& q);
    virtual void sub(const JavaPtr<Quaternion>& q);
    virtual void mul(int32_t s);
    // Each component divided by the fixed-point s; s = 0 leaves it as it is.
    virtual void div(int32_t s);
    // this = this (x) q.
    virtual void append(const JavaPtr<Quaternion>& q);
    // this = q (x) this.
    virtual void prepend(const JavaPtr<Quaternion>& q);
    // The same object, or all four components equal; q must not be null.
    virtual bool isEqual(const JavaPtr<Quaternion>& q);
    virtual void neg();
    virtual void conjugate();
    virtual void setConjugate(const JavaPtr<Quaternion>& q);
    // p = q p q*, in place.
    virtual void transform(const Vec& p);
    virtual void normalize();
    virtual int32_t length();
    // Z(c) (x) Y(a) (x) X(b).
    virtual void makeRotation(int32_t a, int32_t b, int32_t c);
    // A turn by angle about the unit axis n.
    virtual void makeRotation(const Vec& n, int32_t angle);
    // The shortest turn taking the unit vector from to the unit vector to.
    virtual void makeRotation(const Vec& from, const Vec& to);
    // |w - q.w| < e and e^2 > the vector parts' dot product.
    virtual bool isAlmost(const JavaPtr<Quaternion>& q, int32_t e);
    virtual int32_t dot(const JavaPtr<Quaternion>& q);
    // Normalised linear blend from a toward b (or -b, the same rotation, when
    // their raw dot product is negative); the operands may be this.
    virtual void nLerp(const JavaPtr<Quaternion>& a, const JavaPtr<Quaternion>& b, int32_t t);
    virtual void nLerp(int32_t aw, int32_t ax, int32_t ay, int32_t az, int32_t bw, int32_t bx,
                       int32_t by, int32_t bz, int32_t t);
    virtual void nLerp(const JavaPtr<Quaternion>& q, int32_t t);
    virtual void convertTo(const JavaPtr<Matrix33>& m);
    // The rotation columns; the translation is kept.
    virtual void convertTo(const JavaPtr<Matrix34>& m);
    virtual void convertTo(const Vec& ax, const Vec& ay, const Vec& az);
    // The quaternion of the rotation m; input that is no rotation and would
    // need a division by zero leaves this as it is.
    virtual void convertFrom(const JavaPtr<Matrix33>& m);

    // a[off + 4i] = ONE for i < n; the other ints stay.
    static void initArray(const IntArray& a, int32_t off, int32_t n);
    static JavaPtr<Quaternion> getLocal() { return Pool::getLocal(); }
    static void freeLocal(const JavaPtr<Quaternion>& q) { Pool::freeLocal(q); }
    static void Quaternion_globalStaticCreate();

    int32_t w = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

}  // namespace core
