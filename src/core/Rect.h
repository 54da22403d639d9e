// core::Rect: the integer rectangle (clip rectangles, widget bounds, touch
// areas) kept as its four edges: left and top inside, right and bottom
// outside (right = left + width). Sizes are not kept normalised. Anchors are
// the MIDP bits (HCENTER 1, VCENTER 2, LEFT 4, RIGHT 8, TOP 16, BOTTOM 32).
// Temporaries come from the class's pool (getLocal / freeLocal in strict
// reverse order). Used on the game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/IRect.h"
#include "core/Point.h"
#include "core/temporaries/Pool.h"
#include "java/lang/Object.h"

namespace core {

class Rect : public java::lang::Object, public virtual IRect {
  public:
    using IntArray = JavaPtr<JArray<int32_t>>;
    using Pool = temporaries::Pool<Rect>;
    using Local = Pool::Local;

    static constexpr int32_t HCENTER = 1;
    static constexpr int32_t VCENTER = 2;
    static constexpr int32_t LEFT = 4;
    static constexpr int32_t RIGHT = 8;
    static constexpr int32_t TOP = 16;
    static constexpr int32_t BOTTOM = 32;

    VX_CLASS_ID("core.Rect")
    void* castAsTypeID(int32_t id) override;

    Rect() noexcept = default;
    Rect* VELMinvokeconstructor() { return this; }

    virtual void set(const JavaPtr<Rect>& r);
    // Edge number i (0 left, 1 top, 2 right, 3 bottom) = a[offset + i].
    virtual void set(const IntArray& a, int32_t offset, int32_t i);
    virtual int32_t get(int32_t i);
    // Left, top, right, bottom (edges, not sizes) from elements offset to
    // offset + 3 of a resource.
    virtual void setFromResource(int32_t res, int32_t offset);
    // The same from cells (row, column) to (row, column + 3) of a table.
    virtual void setFromResource(int32_t table, int32_t row, int32_t column);
    // Moves r, keeping its size, to the anchored place inside this.
    virtual void placeRect(const JavaPtr<Rect>& r, int32_t anchor);
    virtual void placePoint(const JavaPtr<Point>& p, int32_t anchor);
    virtual void move(int32_t dx, int32_t dy);
    virtual void move(const JavaPtr<Point>& d);
    virtual void setCenter(int32_t cx, int32_t cy);
    virtual void setPosition(int32_t px, int32_t py);
    virtual void setPosition(const JavaPtr<Point>& p);
    virtual void set(int32_t px, int32_t py, int32_t w, int32_t h);
    // Edges (not sizes) from a[offset .. offset + 3].
    virtual void set(const IntArray& a, int32_t offset);
    virtual void setEmpty();
    virtual void inflate(int32_t d);
    virtual void inflate(int32_t l, int32_t t, int32_t r, int32_t b);
    virtual void intersect(int32_t px, int32_t py, int32_t w, int32_t h);
    virtual bool contains(int32_t px, int32_t py);
    virtual bool contains(const JavaPtr<Rect>& r);
    virtual void intersect(const JavaPtr<Rect>& r);
    // Touching the right or bottom edge counts.
    virtual bool intersects(const JavaPtr<Rect>& r);
    // Touching any edge does not count.
    virtual bool intersects(int32_t px, int32_t py, int32_t w, int32_t h);
    virtual void unionRect(const JavaPtr<Rect>& r);
    virtual void unionRect(int32_t px, int32_t py, int32_t w, int32_t h);
    virtual void unionRect(int32_t px, int32_t py);
    // Fixed-point scale (1024 = 1.0) of the edges, 64-bit products.
    virtual void scale(int32_t sx, int32_t sy);
    // The intersection with area, unless area contains this already.
    virtual void restrictRect(const JavaPtr<Rect>& area);
    virtual int32_t getWidth();
    virtual int32_t getHeight();
    virtual int32_t getCenterX();
    virtual int32_t getCenterY();
    virtual bool isEmpty();

    static JavaPtr<Rect> getLocal() { return Pool::getLocal(); }
    static JavaPtr<Rect> getLocal(const JavaPtr<Rect>& r);
    static void freeLocal(const JavaPtr<Rect>& r) { Pool::freeLocal(r); }
    static void Rect_globalStaticCreate();

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

}  // namespace core
