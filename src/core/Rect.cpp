/*
 * Keeps an integer rectangle as four edges and changes them in place: copying, moving, anchoring,
 * clipping, merging and scaling. Width, height and centre are computed from the edges on request,
 * so nothing needs refreshing after an edge changes. Clipping may leave right before left or
 * bottom before top; isEmpty reads that as empty, and unionRect with a Rect then starts afresh
 * from its argument. Parameters named w and h are sizes, while arrays and resources hold edges.
 */
#include "core/Rect.h"

#include <climits>

#include "core/RM.h"
#include "core/math/FixedOps.h"
#include "java/lang/Class.h"

namespace core {

using namespace math::ops;

void* Rect::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    // IRect is a virtual base, so its part may sit at another address; the cast must happen before
    // the pointer becomes void*.
    if (id == IRect::getClassTypeID()) {
        return static_cast<IRect*>(this);
    }
    return Object::castAsTypeID(id);
}

void Rect::set(const JavaPtr<Rect>& r) {
    left = r->left;
    top = r->top;
    right = r->right;
    bottom = r->bottom;
}

void Rect::set(const IntArray& a, int32_t offset, int32_t i) {
    int32_t value = 0;
    // An index outside 0 to 3 neither reads the array nor changes an edge.
    if (i >= 0 && i <= 3) {
        value = (*a)[offset + i];
    }
    switch (i) {
        case 0:
            left = value;
            break;
        case 1:
            top = value;
            break;
        case 2:
            right = value;
            break;
        case 3:
            bottom = value;
            break;
        default:
            break;
    }
}

int32_t Rect::get(int32_t i) {
    switch (i) {
        case 0:
            return left;
        case 1:
            return top;
        case 2:
            return right;
        case 3:
            return bottom;
        default:
            return 0;
    }
}

void Rect::setFromResource(int32_t res, int32_t offset) {
    left = RM::getValue(res, offset);
    top = RM::getValue(res, offset + 1);
    right = RM::getValue(res, offset + 2);
    bottom = RM::getValue(res, offset + 3);
}

void Rect::setFromResource(int32_t table, int32_t row, int32_t column) {
    left = RM::getValue(table, row, column);
    top = RM::getValue(table, row, column + 1);
    right = RM::getValue(table, row, column + 2);
    bottom = RM::getValue(table, row, column + 3);
}

// Each axis is settled on its own, and an axis without an anchor bit keeps r's coordinate. If
// several bits of one axis are set, LEFT beats HCENTER beats RIGHT, and TOP beats VCENTER beats
// BOTTOM. With edges 0 and 100 and r 30 wide, HCENTER gives 0 + (70 >> 1) = 35 and RIGHT gives 70.
void Rect::placeRect(const JavaPtr<Rect>& r, int32_t anchor) {
    int32_t px = r->left;
    int32_t py = r->top;
    if (anchor != 0) {
        if ((anchor & LEFT) != 0) {
            px = left;
        } else if ((anchor & HCENTER) != 0) {
            px = left + ((getWidth() - r->getWidth()) >> 1);
        } else if ((anchor & RIGHT) != 0) {
            px = right - r->getWidth();
        }
        if ((anchor & TOP) != 0) {
            py = top;
        } else if ((anchor & VCENTER) != 0) {
            py = top + ((getHeight() - r->getHeight()) >> 1);
        } else if ((anchor & BOTTOM) != 0) {
            py = bottom - r->getHeight();
        }
    }
    r->setPosition(px, py);
}

void Rect::placePoint(const JavaPtr<Point>& p, int32_t anchor) {
    int32_t px = p->x;
    int32_t py = p->y;
    if ((anchor & LEFT) != 0) {
        px = left;
    } else if ((anchor & HCENTER) != 0) {
        px = left + ((right - left) >> 1);
    } else if ((anchor & RIGHT) != 0) {
        // This is the outside edge, so a point placed here fails contains.
        px = right;
    }
    if ((anchor & TOP) != 0) {
        py = top;
    } else if ((anchor & VCENTER) != 0) {
        py = top + ((bottom - top) >> 1);
    } else if ((anchor & BOTTOM) != 0) {
        py = bottom;
    }
    p->set(px, py);
}

void Rect::move(int32_t dx, int32_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

void Rect::move(const JavaPtr<Point>& d) {
    move(d->x, d->y);
}

void Rect::setCenter(int32_t cx, int32_t cy) {
    // The size is read before any edge changes and the far edges are derived from it, so an odd
    // size survives the halving: width 5 centred on 10 gives 8 to 13.
    int32_t w = getWidth();
    int32_t h = getHeight();
    left = cx - w / 2;
    right = left + w;
    top = cy - h / 2;
    bottom = top + h;
}

void Rect::setPosition(int32_t px, int32_t py) {
    move(px - left, py - top);
}

void Rect::setPosition(const JavaPtr<Point>& p) {
    setPosition(p->x, p->y);
}

void Rect::set(int32_t px, int32_t py, int32_t w, int32_t h) {
    left = px;
    top = py;
    right = px + w;
    bottom = py + h;
}

void Rect::set(const IntArray& a, int32_t offset) {
    left = (*a)[offset];
    top = (*a)[offset + 1];
    right = (*a)[offset + 2];
    bottom = (*a)[offset + 3];
}

void Rect::setEmpty() {
    // Equal edges satisfy the last test in isEmpty, so a following unionRect with a Rect copies
    // that one instead of stretching from INT_MIN.
    left = top = right = bottom = INT_MIN;
}

void Rect::inflate(int32_t d) {
    inflate(d, d, d, d);
}

void Rect::inflate(int32_t l, int32_t t, int32_t r, int32_t b) {
    left -= l;
    top -= t;
    right += r;
    bottom += b;
}

void Rect::intersect(int32_t px, int32_t py, int32_t w, int32_t h) {
    int32_t r = px + w;
    int32_t b = py + h;
    // Without overlap the result is inverted: 0 to 10 cut by 20 to 30 gives left 20 and right 10,
    // which isEmpty reports.
    left = left > px ? left : px;
    top = top > py ? top : py;
    right = right < r ? right : r;
    bottom = bottom < b ? bottom : b;
}

bool Rect::contains(int32_t px, int32_t py) {
    // Half-open test: with edges 0 and 10, 0 and 9 are inside and 10 is not, so neighbours sharing
    // an edge never both claim a point.
    return left <= px && px < right && top <= py && py < bottom;
}

bool Rect::contains(const JavaPtr<Rect>& r) {
    return r->left >= left && r->right <= right && r->top >= top && r->bottom <= bottom;
}

void Rect::intersect(const JavaPtr<Rect>& r) {
    intersect(r->left, r->top, r->right - r->left, r->bottom - r->top);
}

bool Rect::intersects(const JavaPtr<Rect>& r) {
    return r->right > left && r->bottom > top && r->left <= right && r->top <= bottom;
}

bool Rect::intersects(int32_t px, int32_t py, int32_t w, int32_t h) {
    return right > px && bottom > py && px + w > left && py + h > top;
}

void Rect::unionRect(const JavaPtr<Rect>& r) {
    if (isEmpty()) {
        set(r);
        return;
    }
    left = r->left < left ? r->left : left;
    top = r->top < top ? r->top : top;
    right = r->right > right ? r->right : right;
    bottom = r->bottom > bottom ? r->bottom : bottom;
}

void Rect::unionRect(int32_t px, int32_t py, int32_t w, int32_t h) {
    int32_t r = px + w;
    int32_t b = py + h;
    left = px < left ? px : left;
    top = py < top ? py : top;
    right = r > right ? r : right;
    bottom = b > bottom ? b : bottom;
}

void Rect::unionRect(int32_t px, int32_t py) {
    left = px < left ? px : left;
    top = py < top ? py : top;
    right = px > right ? px : right;
    bottom = py > bottom ? py : bottom;
}

void Rect::scale(int32_t sx, int32_t sy) {
    // Edges are scaled about the origin, so the position changes along with the size. Shifting
    // comes after multiplying to keep precision: 101 at 1536 is 155136 >> 10 = 151.
    left = low32(mul64(left, sx) >> 10);
    right = low32(mul64(right, sx) >> 10);
    top = low32(mul64(top, sy) >> 10);
    bottom = low32(mul64(bottom, sy) >> 10);
}

void Rect::restrictRect(const JavaPtr<Rect>& area) {
    if (!area->contains(JavaPtr<Rect>(this))) {
        intersect(area);
    }
}

int32_t Rect::getWidth() {
    return right - left;
}

int32_t Rect::getHeight() {
    return bottom - top;
}

int32_t Rect::getCenterX() {
    return left + (right - left) / 2;
}

int32_t Rect::getCenterY() {
    return top + (bottom - top) / 2;
}

bool Rect::isEmpty() {
    // Lacking extent on one axis alone does not count as empty: 0 wide and 5 high answers false.
    return bottom < top || right < left || (bottom == top && right == left);
}

JavaPtr<Rect> Rect::getLocal(const JavaPtr<Rect>& r) {
    JavaPtr<Rect> local = Pool::getLocal();
    local->set(r);
    return local;
}

void Rect::Rect_globalStaticCreate() {
    Pool::create("core.Rect");
    java::lang::Class::registerClass("core.Rect", []() -> JavaPtr<Object> { return jnew<Rect>(); });
}

}  // namespace core
