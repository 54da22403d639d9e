// core::Matrix33: the fixed-point 3 x 3 matrix (orientations of bodies,
// particles, the camera). Its columns axisX, axisY, axisZ are Point3D objects
// owned by the matrix for its life (operations change them in place): a
// vector p maps to p.x axisX + p.y axisY + p.z axisZ. Applying the matrix uses
// narrow (32-bit) products; ortho-normalising and look-at frames work in 16.16
// on 64-bit values. M . N means N applied first. Temporaries come from the
// class's pool (getLocal / freeLocal in strict reverse order). Used on the
// game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/Point3D.h"
#include "core/temporaries/Pool.h"
#include "java/lang/Object.h"

namespace core {

class Matrix33 : public java::lang::Object {
  public:
    using IntArray = JavaPtr<JArray<int32_t>>;
    using IntArray2D = JavaPtr<JArray<JavaPtr<JArray<int32_t>>>>;
    using Vec = JavaPtr<Point3D>;
    using Pool = temporaries::Pool<Matrix33>;
    using Local = Pool::Local;

    VX_CLASS(Matrix33, Object, "core.Matrix33")

    Matrix33() noexcept = default;
    ~Matrix33() override;
    // A new matrix is the identity.
    Matrix33* VELMinvokeconstructor();

    // A null string.
    JavaPtr<java::lang::String> toString() override;

    virtual void setIdentity();
    virtual bool isIdentity();
    // Column k from cells (row, column + 3k) to (row, column + 3k + 2) of a
    // table resource: nine cells, axisX first.
    virtual void setFromResource(int32_t res, int32_t row, int32_t column);
    // Column k from elements i + 3k to i + 3k + 2 of a resource.
    virtual void setFromResource(int32_t res, int32_t i);
    virtual void set(const Vec& a, const Vec& b, const Vec& c);
    // Columns a - o, b - o, c - o (not normalised).
    virtual void set(const Vec& o, const Vec& a, const Vec& b, const Vec& c);
    virtual void set(const JavaPtr<Matrix33>& m);
    virtual void set(const IntArray& v, int32_t off);
    // m[k][0..2] = column k.
    virtual void store(const IntArray2D& m);
    virtual void blend(const JavaPtr<Matrix33>& m, int32_t t);
    // Z from eye toward target, X = up x Z, Y = Z x X (16.16).
    virtual void lookAt(const Vec& eye, const Vec& up, const Vec& target);
    // X from q toward p (16.16).
    virtual void lookAtX(const Vec& p, const Vec& up, const Vec& q);
    // A turn about Y so that axisZ points horizontally from `from` to `to`;
    // points too close horizontally leave the matrix as it is.
    virtual void orientAtY(const Vec& from, const Vec& to);
    virtual void setRotationX(int32_t c, int32_t s);
    virtual void setRotationX(int32_t angle);
    virtual void addRotationX(int32_t angle);
    virtual void setRotationY(int32_t c, int32_t s);
    virtual void setRotationY(int32_t angle);
    virtual void addRotationY(int32_t angle);
    virtual void addRotationY(int32_t c, int32_t s);
    virtual void setRotationZ(int32_t c, int32_t s);
    virtual void setRotationZ(int32_t angle);
    virtual void addRotationZ(int32_t angle);
    // Turns by the small rotation vector v x k (first order), then
    // orthoNormalizeXZ.
    virtual void addAxisRotation(const Vec& v, int32_t k);
    virtual void setScale(int32_t sx, int32_t sy, int32_t sz);
    virtual void setScale(int32_t s);
    // Each keeps one column's direction (X, Y and Y); see the .cpp.
    virtual void orthoNormalizeXZ();
    virtual void orthoNormalizeYZ();
    virtual void orthoNormalizeXY();

    // dst[do + 3i ..] = M src[so + 3i ..] + t, for i < n.
    virtual void transform(const IntArray& src, int32_t so, const IntArray& dst, int32_t dOff,
                           int32_t n, const Vec& t);
    // out = M v[off..] + t.
    virtual void transform(const IntArray& v, int32_t off, const Vec& out, const Vec& t);
    // dst[do + i stride ..] = M src[so + i stride ..], for i < n.
    virtual void transform(const IntArray& src, int32_t so, const IntArray& dst, int32_t dOff,
                           int32_t n, int32_t stride);
    virtual void transform(const IntArray& src, int32_t so, const IntArray& dst, int32_t dOff,
                           int32_t n, int32_t stride, const Vec& t);
    virtual void transform(const IntArray& src, int32_t so, int32_t sstride, const IntArray& dst,
                           int32_t dOff, int32_t dstride, int32_t n);
    virtual void transform(int32_t px, int32_t py, int32_t pz, const IntArray& out, int32_t off);
    virtual void transform(const IntArray& v, int32_t off);
    virtual void transform(const IntArray& v, int32_t off, int32_t tx, int32_t ty, int32_t tz);
    virtual void transform(const Vec& p);
    virtual void invTransform(int32_t px, int32_t py, int32_t pz, const IntArray& out, int32_t off);
    virtual void invTransform(const Vec& p);
    virtual void transform(const Vec& p, const Vec& t);

    // this = m . this.
    virtual void append(const JavaPtr<Matrix33>& m);
    // this = this . m.
    virtual void prepend(const JavaPtr<Matrix33>& m);
    // this = transpose(m) . this.
    virtual void appendInverse(const JavaPtr<Matrix33>& m);
    // The column object itself for i = 0..2, else null.
    virtual Vec getAxis(int32_t i);
    virtual int32_t getAxisComponent(int32_t i, int32_t c);
    // Rx(x) . Ry(y) . Rz(z), skipping zero angles (all zero: unchanged).
    virtual void rotateXYZ(int32_t ax, int32_t ay, int32_t az);
    // Rz(z) . Ry(y) . Rx(x), skipping zero angles (all zero: unchanged).
    virtual void rotateZYX(int32_t ax, int32_t ay, int32_t az);
    // this = a . b; this must not be a or b.
    virtual void multiply(const JavaPtr<Matrix33>& a, const JavaPtr<Matrix33>& b);
    // this = this . m.
    virtual void multiply(const JavaPtr<Matrix33>& m);
    virtual void transpose3X3();
    // Rz(z) . Ry(y) . Rx(x) directly, with twelve narrow products.
    virtual void rotateZYXFast(int32_t ax, int32_t ay, int32_t az);
    virtual bool isEqual(const JavaPtr<Matrix33>& m);

    static const JavaPtr<Matrix33>& IDENTITY();
    static JavaPtr<Matrix33> getLocal() { return Pool::getLocal(); }
    static JavaPtr<Matrix33> getLocal(const JavaPtr<Matrix33>& m);
    static void freeLocal(const JavaPtr<Matrix33>& m) { Pool::freeLocal(m); }
    static void Matrix33_globalStaticCreate();

    Vec axisX;
    Vec axisY;
    Vec axisZ;
};

}  // namespace core
