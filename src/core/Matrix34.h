// core::Matrix34: the fixed-point rigid transform (scene objects, bodies, the
// camera): three rotation columns as in Matrix33 plus the translation trans,
// all Point3D objects owned by the matrix for its life. A point p maps to
// R p + trans with narrow (32-bit) products. Packed layouts of twelve ints:
// rotation first (axisX, axisY, axisZ, trans) or translation first. The pool
// has no freeLocal: users give a temporary back by decrementing
// localStackPtr() (or use Local). Used on the game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/temporaries/Pool.h"
#include "java/lang/Object.h"

namespace core {

class Matrix34 : public java::lang::Object {
  public:
    using IntArray = JavaPtr<JArray<int32_t>>;
    using Vec = JavaPtr<Point3D>;
    using Pool = temporaries::Pool<Matrix34>;
    using Local = Pool::Local;

    VX_CLASS(Matrix34, Object, "core.Matrix34")

    Matrix34() noexcept = default;
    ~Matrix34() override;
    // A new matrix is the identity with no translation.
    Matrix34* VELMinvokeconstructor();

    // A null string.
    JavaPtr<java::lang::String> toString() override;

    virtual void setIdentity();
    // Columns a, b, c and translation t, copied.
    virtual void set(const Vec& a, const Vec& b, const Vec& c, const Vec& t);
    virtual void set(const JavaPtr<Matrix33>& m);
    virtual void set(const JavaPtr<Matrix33>& m, const Vec& t);
    virtual void set(const JavaPtr<Matrix34>& m);
    // Reads the rotation-first layout; returns off + 12.
    virtual int32_t setRotTrans(const IntArray& a, int32_t off);
    // Reads the translation-first layout; returns off + 12.
    virtual int32_t setTransRot(const IntArray& a, int32_t off);
    virtual void setTrans(const Vec& p);
    virtual void setTrans(int32_t tx, int32_t ty, int32_t tz);
    // Z from eye toward target, X = up x Z, Y = Z x X; trans = eye.
    virtual void lookAt(const Vec& eye, const Vec& up, const Vec& target);
    virtual void orientAtY(const Vec& from, const Vec& to);
    virtual void setRotationX(int32_t c, int32_t s);
    virtual void setRotationX(int32_t angle);
    virtual void setRotationY(int32_t c, int32_t s);
    virtual void setRotationY(int32_t angle);
    virtual void setRotationZ(int32_t c, int32_t s);
    virtual void setRotationZ(int32_t angle);
    // Scales the existing columns (wide); trans is kept.
    virtual void setScale(int32_t s);
    virtual void setScale(int32_t sx, int32_t sy, int32_t sz);
    // Keeps the direction of axisX (10 fraction bits, 64-bit intermediates).
    virtual void orthoNormalize();

    // dst[do + 3i ..] = R src[so + 3i ..] + trans, for i < n.
    virtual void transform(const IntArray& src, int32_t so, const IntArray& dst, int32_t dOff,
                           int32_t n);
    // out = R v[off..] + trans.
    virtual void transform(const IntArray& v, int32_t off, const Vec& out);
    virtual void transform(const IntArray& src, int32_t so, const IntArray& dst, int32_t dOff,
                           int32_t n, int32_t stride);
    virtual void transform(const IntArray& src, int32_t so, int32_t sstride, const IntArray& dst,
                           int32_t dOff, int32_t dstride, int32_t n);
    // p = R p + trans.
    virtual void transform(const Vec& p);
    // p = R p, without the translation.
    virtual void rotate(const Vec& p);
    // p = transpose(R) (p - trans): the inverse of a rigid transform.
    virtual void invTransform(const Vec& p);
    // this = m . this.
    virtual void append(const JavaPtr<Matrix34>& m);
    // this = this . m.
    virtual void prepend(const JavaPtr<Matrix34>& m);
    // Each column replaced by m.invTransform(column); trans kept.
    virtual void appendInverse(const JavaPtr<Matrix33>& m);
    // this = a . b; this must not be a or b.
    virtual void multiply(const JavaPtr<Matrix34>& a, const JavaPtr<Matrix34>& b);
    // this = this . m.
    virtual void multiply(const JavaPtr<Matrix34>& m);
    virtual void transpose3X3();
    // Rx(x) . Ry(y) . Rz(z) on the columns, skipping zero angles; trans kept.
    virtual void rotateXYZ(int32_t ax, int32_t ay, int32_t az);
    // Rz(z) . Ry(y) . Rx(x) on the columns, skipping zero angles; trans kept.
    virtual void rotateZYX(int32_t ax, int32_t ay, int32_t az);
    // As Matrix33::rotateZYXFast; trans becomes zero.
    virtual void rotateZYXFast(int32_t ax, int32_t ay, int32_t az);
    virtual void blend(const JavaPtr<Matrix34>& m, int32_t t);

    static const JavaPtr<Matrix34>& IDENTITY();
    static JavaPtr<Matrix34> getLocal() { return Pool::getLocal(); }
    static int32_t& localStackPtr() { return Pool::localStackPtr(); }
    static void Matrix34_globalStaticCreate();

    Vec axisX;
    Vec axisY;
    Vec axisZ;
    Vec trans;

  private:
    // The rotation columns through a Matrix33 view of the same vectors.
    void setColumnsFrom(const Matrix33& m);
};

}  // namespace core
