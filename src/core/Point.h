// core::Point: the mutable 2D fixed-point vector (x, y in FM units, 1024 =
// 1.0), also a 2D rotation given by its direction (cos, sin). Operations
// change this vector in place; products are wide (64-bit) unless noted.
// Temporaries come from the class's pool (getLocal / freeLocal in strict
// reverse order). Used on the game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/temporaries/Pool.h"
#include "java/lang/Object.h"

namespace core {

class Point : public java::lang::Object {
  public:
    using IntArray = JavaPtr<JArray<int32_t>>;
    using ShortArray = JavaPtr<JArray<short>>;
    using Pool = temporaries::Pool<Point>;
    using Local = Pool::Local;

    // Below this largest component unit() first scales the vector up.
    static constexpr int32_t UNIT_EPS = 512;

    VX_CLASS(Point, Object, "core.Point")

    Point() noexcept = default;
    Point* VELMinvokeconstructor() { return this; }
    Point* VELMinvokeconstructor(int32_t x, int32_t y);

    JavaPtr<java::lang::String> toString() override;

    virtual void set(int32_t x, int32_t y);
    virtual void set(const IntArray& a, int32_t off);
    virtual void set(const ShortArray& a, int32_t off);
    virtual void set(const JavaPtr<Point>& p);
    // x, y from cells (row, column) and (row, column + 1) of a table resource.
    virtual void setFromResource(int32_t res, int32_t row, int32_t column);
    // x, y from elements i and i + 1 of a resource.
    virtual void setFromResource(int32_t res, int32_t i);
    // Writes x, y to a from off; returns off + 2.
    virtual int32_t store(const IntArray& a, int32_t off);
    virtual void setDiff(const JavaPtr<Point>& a, const JavaPtr<Point>& b);
    virtual void blend(const JavaPtr<Point>& p, int32_t t);
    virtual void setBlend(const JavaPtr<Point>& a, const JavaPtr<Point>& b, int32_t t);
    virtual int32_t dot(const JavaPtr<Point>& p);
    virtual int32_t dot(int32_t px, int32_t py);
    // Length ONE (to the precision of FM::sqrt); the zero vector stays zero.
    virtual void unit();
    virtual void add(const JavaPtr<Point>& p);
    virtual void addScaled(const JavaPtr<Point>& p, int32_t s);
    virtual void add(int32_t dx, int32_t dy);
    virtual void sub(const JavaPtr<Point>& p);
    virtual void subScaled(const JavaPtr<Point>& p, int32_t s);
    virtual void sub(int32_t dx, int32_t dy);
    virtual void scale(int32_t s);
    virtual void negate();
    // Each component divided by the fixed-point d; d = 0 leaves the vector.
    virtual void div(int32_t d);
    virtual void shiftL(int32_t n);
    virtual void shiftR(int32_t n);
    virtual int32_t length();
    virtual void setLength(int32_t len);
    virtual void capLength(int32_t len);
    virtual int64_t sqrLength();
    virtual void min(const JavaPtr<Point>& p);
    virtual void max(const JavaPtr<Point>& p);
    virtual int64_t distSquared(const JavaPtr<Point>& p);
    virtual int32_t dist(const JavaPtr<Point>& p);
    // Box test: every component's magnitude at most d.
    virtual bool checkDistance(int32_t d);
    // distSquared(p) <= e.
    virtual bool isAlmost(const JavaPtr<Point>& p, int32_t e);
    virtual bool isEqual(const JavaPtr<Point>& p);

    // As a rotation (x = cos, y = sin):
    virtual void transform(const JavaPtr<Point>& p);
    virtual void transform(int32_t px, int32_t py, const IntArray& out, int32_t off);
    virtual void transform(const IntArray& a, int32_t off);
    virtual void transform(const IntArray& a, int32_t off, int32_t tx, int32_t ty);
    virtual void transform(const JavaPtr<Point>& p, const JavaPtr<Point>& q);
    // This rotated by p.
    virtual void append(const JavaPtr<Point>& p);
    virtual void invTransform(const JavaPtr<Point>& p);
    virtual void invTransform(int32_t px, int32_t py, const IntArray& out, int32_t off);
    virtual void setRotation(int32_t angle);
    virtual void getAxis(int32_t i, const JavaPtr<Point>& out);
    // (x, y) becomes (y, -x).
    virtual void perpCCW();

    static JavaPtr<Point> getLocal() { return Pool::getLocal(); }
    static JavaPtr<Point> getLocal(const JavaPtr<Point>& p);
    static void freeLocal(const JavaPtr<Point>& p) { Pool::freeLocal(p); }
    static void Point_globalStaticCreate();

    int32_t x = 0;
    int32_t y = 0;
};

}  // namespace core
