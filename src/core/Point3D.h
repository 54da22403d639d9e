// core::Point3D: the mutable 3D fixed-point vector (x, y, z in FM units,
// 1024 = 1.0): positions, directions, velocities, particle coordinates.
// Operations change this vector in place; each states its product width
// (wide = 64-bit before the shift, narrow = 32-bit wrapping). The shared axes
// (ZERO, X, ... NEGZ) are read-only by convention. Temporaries come from the
// class's pool (getLocal / freeLocal in strict reverse order). Used on the
// game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/temporaries/Pool.h"
#include "java/lang/Object.h"

namespace core {

class Point3D : public java::lang::Object {
  public:
    using IntArray = JavaPtr<JArray<int32_t>>;
    using Pool = temporaries::Pool<Point3D>;
    using Local = Pool::Local;

    VX_CLASS(Point3D, Object, "core.Point3D")

    Point3D() noexcept = default;
    Point3D* VELMinvokeconstructor() { return this; }
    Point3D* VELMinvokeconstructor(int32_t x, int32_t y, int32_t z);
    Point3D* VELMinvokeconstructor(const JavaPtr<Point3D>& p);

    // A null string.
    JavaPtr<java::lang::String> toString() override;

    virtual void set(int32_t x, int32_t y, int32_t z);
    virtual void set(const IntArray& a, int32_t off);
    // x, y, z from cells (row, column) to (row, column + 2) of a table
    // resource.
    virtual void setFromResource(int32_t res, int32_t row, int32_t column);
    // x, y, z from elements i to i + 2 of a resource.
    virtual void setFromResource(int32_t res, int32_t i);
    // Writes x, y, z into cells (row, column) to (row, column + 2) of a
    // resident table resource (converted to its element type).
    virtual void storeToResource(int32_t res, int32_t row, int32_t column);
    virtual void set(const JavaPtr<Point3D>& p);
    // this = p x s >> FIX, narrow.
    virtual void setScaled(const JavaPtr<Point3D>& p, int32_t s);
    // Writes x, y, z to a from off; returns off + 3.
    virtual int32_t store(const IntArray& a, int32_t off);
    virtual void setDiff(const JavaPtr<Point3D>& a, const JavaPtr<Point3D>& b);
    // Moves t / ONE of the way to p (wide); t = 0 keeps, t = ONE copies.
    virtual void blend(const JavaPtr<Point3D>& p, int32_t t);
    virtual void setBlend(const JavaPtr<Point3D>& a, const JavaPtr<Point3D>& b, int32_t t);
    virtual void setBlend(const IntArray& a, int32_t oa, const IntArray& b, int32_t ob, int32_t t);
    virtual int32_t dot(const JavaPtr<Point3D>& p);
    virtual int32_t dot(int32_t px, int32_t py, int32_t pz);
    // this = a x b (wide); a and b may be this.
    virtual void cross(const JavaPtr<Point3D>& a, const JavaPtr<Point3D>& b);
    // Length ONE (to the precision of FM::sqrt); the zero vector stays zero.
    virtual void unit();
    virtual void add(const JavaPtr<Point3D>& p);
    // c += p.c x s >> FIX, narrow.
    virtual void addScaled(const JavaPtr<Point3D>& p, int32_t s);
    virtual void add(int32_t dx, int32_t dy, int32_t dz);
    virtual void sub(const JavaPtr<Point3D>& p);
    virtual void subScaled(const JavaPtr<Point3D>& p, int32_t s);
    virtual void sub(int32_t dx, int32_t dy, int32_t dz);
    virtual void scale(int32_t s);
    virtual void scale(int32_t sx, int32_t sy, int32_t sz);
    virtual void negate();
    // Each component divided by the fixed-point d; d = 0 leaves the vector.
    virtual void div(int32_t d);
    virtual void shiftL(int32_t n);
    virtual void shiftR(int32_t n);
    virtual int32_t length();
    virtual void setLength(int32_t len);
    virtual void capLength(int32_t len);
    virtual int64_t sqrLength();
    virtual void min(const JavaPtr<Point3D>& p);
    virtual void max(const JavaPtr<Point3D>& p);
    virtual int32_t distSquared(const JavaPtr<Point3D>& p);
    virtual int32_t dist(const JavaPtr<Point3D>& p);
    // Box test: every component's magnitude at most d.
    virtual bool checkDistance(int32_t d);
    // Removes the component along the unit normal n.
    virtual void projectToPlane(const JavaPtr<Point3D>& n);
    // distSquared(p) <= e.
    virtual bool isAlmost(const JavaPtr<Point3D>& p, int32_t e);
    virtual bool isEqual(const JavaPtr<Point3D>& p);
    // out = this x Y, or this x X when this is almost Y (not normalised).
    virtual void getRandomNormal(const JavaPtr<Point3D>& out);

    // (b - a) squared >> FIX, as an int.
    static int32_t distSquared(const JavaPtr<Point3D>& a, const JavaPtr<Point3D>& b);
    static void blend(const IntArray& a, int32_t oa, const JavaPtr<Point3D>& p, int32_t t);
    static void blend(const IntArray& a, int32_t oa, const IntArray& b, int32_t ob, int32_t t);

    static const JavaPtr<Point3D>& ZERO();
    static const JavaPtr<Point3D>& X();
    static const JavaPtr<Point3D>& Y();
    static const JavaPtr<Point3D>& Z();
    static const JavaPtr<Point3D>& NEGX();
    static const JavaPtr<Point3D>& NEGY();
    static const JavaPtr<Point3D>& NEGZ();

    static JavaPtr<Point3D> getLocal() { return Pool::getLocal(); }
    static JavaPtr<Point3D> getLocal(const JavaPtr<Point3D>& p);
    static JavaPtr<Point3D> getLocal(int32_t x, int32_t y, int32_t z);
    static void freeLocal(const JavaPtr<Point3D>& p) { Pool::freeLocal(p); }
    static void Point3D_globalStaticCreate();

    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

}  // namespace core
