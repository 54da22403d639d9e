/*
 * Builds ground fragments from table rows and pushes points out of them. setHeight or setHeights
 * allocates parallel arrays indexed by fragment, and addFragment fills one slot with position,
 * bounds, profile and a steepness bit. Height and tangent queries find the segment under an x by
 * binary search. On a continuous map the masked project follows one fragment at a time, remembered
 * in the caller's mask; otherwise it tries the fragments whose solid bit is set, so checkActive
 * has to have set those bits before a point can collide.
 */
#include "game/HeightMapInts.h"

#include <climits>
#include <cstdio>

#include "JavaInt.h"
#include "core/math/FM.h"
#include "core/tables/Tables.h"
#include "platform/Log.h"

namespace game {

using core::math::FM;
using core::tables::Tables;

namespace {

int32_t low32(int64_t v) {
    return static_cast<int32_t>(v);
}

// scale x v >> 10 in 64 bits: long placements stay exact.
int32_t scaled(int32_t scale, int32_t v) {
    return low32((static_cast<int64_t>(scale) * v) >> FM::FIX);
}

int64_t abs64(int64_t v) {
    return v < 0 ? -v : v;
}

}  // namespace

// The interface is a separate base subobject, so its address has to come from the static_cast;
// returning this for both ids would give interface callers a wrong pointer.
void* HeightMapInts::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == IHeightMap::getClassTypeID()) {
        return static_cast<IHeightMap*>(this);
    }
    return Object::castAsTypeID(id);
}

HeightMapInts* HeightMapInts::VELMinvokeconstructor(bool solidBelow) {
    sign = solidBelow ? 1 : -1;
    return this;
}

// ------------------------------------------------------------------ access

int32_t HeightMapInts::getNumFragments() {
    return numFragments;
}
int32_t HeightMapInts::getPosX(int32_t f) {
    return (*positions)[2 * f];
}
int32_t HeightMapInts::getPosY(int32_t f) {
    return (*positions)[2 * f + 1];
}
int32_t HeightMapInts::getDirectHeightLength(int32_t f) {
    return hasProfile(f) ? (*profiles)[f]->length : 0;
}
int32_t HeightMapInts::getDirectHeight(int32_t f, int32_t i) {
    return hasProfile(f) ? (*(*profiles)[f])[i] : 0;
}
void HeightMapInts::getBounds(int32_t f, const IntArray& out) {
    for (int32_t k = 0; k < 4; ++k) {
        (*out)[k] = (*bounds)[4 * f + k];
    }
}

// The range test comes first: after freeMemory the count is 0, and the null profiles array is not
// touched.
bool HeightMapInts::hasProfile(int32_t f) {
    return f >= 0 && f < numFragments && (*profiles)[f] != nullptr;
}

// The right edge is excluded, so an x shared by two touching fragments belongs to the right one. A
// fragment without a profile has left and right both 0 and holds no x.
bool HeightMapInts::holdsX(int32_t f, int32_t x) {
    return (*bounds)[4 * f] <= x && x < (*bounds)[4 * f + 2];
}

// ------------------------------------------------------------------- build

void HeightMapInts::freeMemory() {
    numFragments = 0;
    pointCounts = nullptr;
    positions = nullptr;
    bounds = nullptr;
    profiles = nullptr;
}

void HeightMapInts::resetExtents() {
    minX = INT_MAX;
    maxX = INT_MIN;
    minY = INT_MAX;
    maxY = INT_MIN;
}

void HeightMapInts::allocate(int32_t n) {
    numFragments = n;
    pointCounts = IntArray(new JArray<int32_t>(n));
    positions = IntArray(new JArray<int32_t>(2 * n));
    bounds = IntArray(new JArray<int32_t>(4 * n));
    profiles = JavaPtr<JArray<IntArray>>(new JArray<IntArray>(n));
    // One steepness bit per fragment, 32 to a word, rounded up: 33 fragments take 2 words. New
    // arrays on each build also drop the bits of the previous map.
    steep = IntArray(new JArray<int32_t>((n + 31) / 32));
}

void HeightMapInts::addFragment(int32_t k, int32_t profileId, int32_t scale, int32_t x, int32_t y) {
    // Only the placement is scaled; the profile's own points are used as they are. The position is
    // stored even when the profile is refused below.
    int32_t posX = scaled(scale, x), posY = scaled(scale, y);
    (*positions)[2 * k] = posX;
    (*positions)[2 * k + 1] = posY;
    IntArray profile = Tables::getInts(profileId);
    int32_t points = Tables::getHeight(profileId);
    // The product is taken in 64 bits so that a huge point count cannot wrap and pass the length
    // check.
    if (profile == nullptr || Tables::getWidth(profileId) != 2 || points < 2 ||
        static_cast<int64_t>(points) * 2 > profile->length) {
        platform::Log::write(
            "HeightMapInts: profile %d of fragment %d refused: a profile is a table of "
            "two ints a point, with at least two points",
            profileId, k);
        return;
    }
    (*profiles)[k] = profile;
    (*pointCounts)[k] = points;
    const int32_t* p = profile->data;
    int32_t prevX = p[0], prevY = p[1], lowY = p[1], highY = p[1];
    for (int32_t i = 0; i < points; ++i) {
        int32_t px = p[2 * i], py = p[2 * i + 1];
        // Equal x values are skipped because the slope would divide by zero; this also covers the
        // first point, which is compared with itself.
        if (px != prevX) {
            // Slope in 1024ths: a rise of 250 over a run of 100 gives 256000 / 100 = 2560, or 2.5,
            // which marks the fragment steep and makes project search all its segments.
            int32_t slope = jv::div(jv::shl(py - prevY, FM::FIX), px - prevX);
            if (slope > FM::TWO || slope < -FM::TWO) {
                (*steep)[k >> 5] |= 1 << (k & 31);
            }
        }
        lowY = py < lowY ? py : lowY;
        highY = py > highY ? py : highY;
        prevX = px;
        prevY = py;
    }
    // Order is left, bottom, right, top. Left and right come straight from the first and last
    // points, which relies on x ascending along the profile; y can go either way, hence the scan
    // above.
    int32_t* b = bounds->data + 4 * k;
    b[0] = posX + p[0];
    b[1] = lowY + posY;
    b[2] = posX + p[2 * points - 2];
    b[3] = highY + posY;
    minX = b[0] < minX ? b[0] : minX;
    minY = b[1] < minY ? b[1] : minY;
    maxX = b[2] > maxX ? b[2] : maxX;
    maxY = b[3] > maxY ? b[3] : maxY;
}

void HeightMapInts::setHeight(int32_t profile, int32_t scale, int32_t x, int32_t y) {
    continuous = true;
    // A negative id leaves the existing fragments in place; only the continuous flag has changed
    // by then.
    if (profile < 0) {
        return;
    }
    resetExtents();
    allocate(1);
    addFragment(0, profile, scale, x, y);
}

void HeightMapInts::setHeights(int32_t placements, int32_t scale, int32_t objects,
                               int32_t linkColumn, int32_t profileColumn, bool byLink,
                               bool continuousGround) {
    continuous = continuousGround;
    if (placements < 0) {
        return;
    }
    resetExtents();
    int32_t rows = Tables::getHeight(placements);
    int32_t n = rows;
    // Only here are rows without a profile taken off the count. By link or on continuous ground n
    // stays at the row count, and skipped rows leave empty slots at the end, which hasProfile
    // filters out.
    if (!byLink && !continuous) {
        for (int32_t r = 0; r < rows; ++r) {
            if (Tables::getValue(objects, Tables::getValue(placements, r, 0), profileColumn) < 0) {
                --n;
            }
        }
    }
    if (!continuous && n > MAX_MASKED_FRAGMENTS) {
        platform::Log::write(
            "HeightMapInts: placements %d make %d fragments; a body's solid set holds "
            "%d: map refused",
            placements, n, MAX_MASKED_FRAGMENTS);
        freeMemory();
        return;
    }
    allocate(n);
    int32_t k = 0;
    for (int32_t r = 0; r < rows && k < n; ++r) {
        int32_t object = Tables::getValue(placements, r, 0);
        if (byLink) {
            // By link, column 0 of the placement is not the object row itself but a key that
            // getLink resolves to one; -1 drops the row.
            object = Tables::getLink(objects, linkColumn, object);
            if (object == -1) {
                continue;
            }
        }
        int32_t profile = Tables::getValue(objects, object, profileColumn);
        if (profile < 0) {
            continue;
        }
        addFragment(k, profile, scale, Tables::getValue(placements, r, 1),
                    Tables::getValue(placements, r, 2));
        ++k;
    }
    if (continuous) {
        // Neighbours without a profile have empty bounds: clipping against
        // them would cut a real fragment off at x = 0.
        for (int32_t f = 0; f + 1 < n; ++f) {
            int32_t* b = bounds->data + 4 * f;
            // b[4] is the left edge of the next fragment. Where two overlap, the earlier one is
            // cut: 0 to 1000 followed by 900 to 2000 becomes 0 to 900, so x = 950 has one owner.
            if (hasProfile(f) && hasProfile(f + 1) && b[2] > b[4]) {
                b[2] = b[4];
            }
        }
    }
}

// ------------------------------------------------------------------ heights

int32_t HeightMapInts::findSegment(const IntArray& profile, int32_t points, int64_t x) {
    if (points < 2) {
        return 0;
    }
    const int32_t* p = profile->data;
    // With points at x = 0, 100, 200, 300, x = 250 tries mid 1, then finds segment 2. An x before
    // the first point ends at segment 0, one past the last point at the last segment, here 2.
    int32_t lo = 0, hi = points - 1, mid = 0;
    do {
        mid = (lo + hi) >> 1;
        if (p[2 * mid] <= x) {
            if (x < p[2 * mid + 2]) {
                return mid;
            }
            lo = mid + 1;
        } else {
            hi = mid;
        }
    } while (lo < hi);
    return mid;
}

void HeightMapInts::segmentUnder(int32_t f, int32_t x, int32_t& s, int32_t& t) {
    int32_t n = (*pointCounts)[f];
    // Profiles are stored in local coordinates, so the world x is first moved into the fragment's
    // frame, in 64 bits to avoid overflow.
    int64_t lx = static_cast<int64_t>(x) - (*positions)[2 * f];
    s = findSegment((*profiles)[f], n, lx);
    s = s < 0 ? 0 : s;
    if (s >= n - 1) {
        s = n - 2;
    }
    t = s + 1 < n - 1 ? s + 1 : n - 1;
}

int32_t HeightMapInts::getFragmentHeightAt(int32_t f, int32_t x) {
    if (!hasProfile(f)) {
        return 0;
    }
    int32_t s, t;
    segmentUnder(f, x, s, t);
    const int32_t* p = (*profiles)[f]->data;
    int32_t posX = (*positions)[2 * f], posY = (*positions)[2 * f + 1];
    int64_t xs = p[2 * s], ys = p[2 * s + 1], xt = p[2 * t], yt = p[2 * t + 1];
    if (xt == xs) {
        return low32(ys + posY);  // a vertical step: its lower end's height
    }
    int64_t lx = static_cast<int64_t>(x) - posX;
    // u is the position along the segment in 1024ths. From (0, 0) to (100, 50) at local x = 30, u
    // = 307 and the height is 307 x 50 >> 10 = 14. Beyond the ends u leaves 0 to 1024 and the end
    // segment is extended as a line, which checkActive uses for points beside a fragment.
    int64_t u = jv::div((lx - xs) << FM::FIX, xt - xs);
    return low32(ys) + posY + low32((u * (yt - ys)) >> FM::FIX);
}

void HeightMapInts::getFragmentTangentAt(int32_t f, int32_t x, const Vec2& out) {
    // out keeps its old value when the fragment has no profile.
    if (!hasProfile(f)) {
        return;
    }
    int32_t s, t;
    segmentUnder(f, x, s, t);
    const int32_t* p = (*profiles)[f]->data;
    out->set(p[2 * t] - p[2 * s], p[2 * t + 1] - p[2 * s + 1]);
    out->unit();
}

int32_t HeightMapInts::getAt(int32_t x) {
    for (int32_t f = 0; f < numFragments; ++f) {
        if (hasProfile(f) && holdsX(f, x)) {
            return getFragmentHeightAt(f, x);
        }
    }
    return 0;
}

bool HeightMapInts::getTangentAt(int32_t x, const Vec2& out) {
    for (int32_t f = 0; f < numFragments; ++f) {
        if (hasProfile(f) && holdsX(f, x)) {
            getFragmentTangentAt(f, x, out);
            return true;
        }
    }
    return false;
}

// ----------------------------------------------------------------- contacts

int64_t HeightMapInts::sqd(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py) {
    int64_t ux = bx - ax, uy = by - ay, vx = px - ax, vy = py - ay;
    int64_t d = ux * vx + uy * vy;
    int64_t vv = (vx * vx + vy * vy) >> FM::FIX;
    // The projection falls before the start point, so the distance to that point counts; past the
    // far end, the last lines measure to b instead.
    if (d <= 0) {
        return vv;
    }
    int64_t uu = ux * ux + uy * uy;
    if (d < uu) {
        int64_t scale = uu >> FM::FIX;
        if (scale == 0) {
            return vv;  // a segment too short to project on: its start point
        }
        // Pythagoras: squared distance to a minus the squared part along the segment. For a = (0,
        // 0), b = (4096, 0), p = (2048, 1024): 5120 - 8192 x 8192 / 16384 = 1024, which is 1.0
        // squared.
        return vv - ((d >> FM::FIX) * (d >> FM::FIX)) / scale;
    }
    int64_t wx = px - bx, wy = py - by;
    return (wx * wx + wy * wy) >> FM::FIX;
}

int32_t HeightMapInts::project(int32_t f, const Vec2& pos, const Vec2& prev, const Vec2& tangent,
                               int32_t stiffness) {
    if (!hasProfile(f)) {
        return 0;
    }
    const int32_t* b = bounds->data + 4 * f;
    // Cheap way out: a point above the top of a floor, or below the bottom of a ceiling, cannot be
    // inside it.
    if ((sign >= 0 && pos->y > b[3]) || (sign < 0 && pos->y < b[1])) {
        return 0;
    }
    if (pos->x < b[0] || pos->x > b[2]) {
        return 0;
    }
    const IntArray& profile = (*profiles)[f];
    const int32_t* p = profile->data;
    int32_t n = (*pointCounts)[f];
    int64_t lx = static_cast<int64_t>(pos->x) - (*positions)[2 * f];
    int64_t ly = static_cast<int64_t>(pos->y) - (*positions)[2 * f + 1];

    // A steep fragment is searched whole. On a gentler one only the segments between the previous
    // and the current x are candidates.
    int32_t first = 0, last = n - 2;
    if (((*steep)[f >> 5] & (1 << (f & 31))) == 0) {
        // The previous x is taken as it is, not in the fragment's frame: the
        // search range can only grow, and the nearest segment still wins.
        int64_t plx = prev->x;
        first = findSegment(profile, n, lx < plx ? lx : plx);
        last = findSegment(profile, n, lx < plx ? plx : lx);
    }
    int32_t s = first;
    int64_t best = INT64_MAX;
    for (int32_t i = first; i <= last; ++i) {
        int64_t d = sqd(p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3], lx, ly);
        // On a tie the earlier segment is kept.
        if (d < best) {
            best = d;
            s = i;
        }
    }

    int64_t dx = static_cast<int64_t>(p[2 * s + 2]) - p[2 * s];
    int64_t dy = static_cast<int64_t>(p[2 * s + 3]) - p[2 * s + 1];
    int64_t vx = lx - p[2 * s], vy = ly - p[2 * s + 1];
    // The cross product is positive above a segment that runs to the right, and sign flips it for
    // ceilings, so c > 0 means the free side in both cases.
    int64_t c = sign * (dx * vy - dy * vx);
    if (c > 0) {
        return 0;
    }
    // Example: a flat segment of 1000 with the point at its middle, 50 below: c = -50000, len2 =
    // 976, t = 512. That gives cx = 0, cy = 50 and a depth of -51, so the depth is relative to the
    // segment's length and not a distance.
    int64_t len2 = (dx * dx + dy * dy) >> FM::FIX;
    if (len2 == 0) {
        len2 = 1;
    }
    // The foot of the perpendicular, the contact vector and the depth are
    // taken in 1/1024ths of the segment. Past LONG_SEGMENT that step exceeds
    // the x dead band: the foot would pull the point back along the segment
    // by up to a step, the contact vector would shrink to nothing and a point
    // well below the surface would read as untouched. Long segments take
    // them exactly; shorter ones keep the steps they always had.
    const bool longSegment = dx * dx + dy * dy > LONG_SEGMENT * LONG_SEGMENT;
    int64_t cx, cy;
    if (longSegment) {
        // These products grow with the cube of the length: at 2^22 units they reach about 2^66,
        // more than 64 bits hold.
        const __int128 along = static_cast<__int128>(dx) * vx + static_cast<__int128>(dy) * vy;
        const __int128 lengthSq = static_cast<__int128>(dx) * dx + static_cast<__int128>(dy) * dy;
        cx = p[2 * s] - lx + static_cast<int64_t>(along * dx / lengthSq);
        cy = p[2 * s + 1] - ly + static_cast<int64_t>(along * dy / lengthSq);
    } else {
        int64_t t = (dx * vx + dy * vy) / len2;
        cx = p[2 * s] - lx + ((t * dx) >> FM::FIX);
        cy = p[2 * s + 1] - ly + ((t * dy) >> FM::FIX);
    }
    // Stiffness below FM::ONE moves the point only part of the way: 512 halves the correction.
    if (stiffness != FM::ONE) {
        cx = (cx * stiffness) >> FM::FIX;
        cy = (cy * stiffness) >> FM::FIX;
    }
    // The dead band is tested after stiffness and applies to x only; y is corrected in full.
    if (abs64(cx) > MIN_X_CORRECTION) {
        pos->x += low32(cx);
    }
    pos->y += low32(cy);
    if (tangent != nullptr) {
        int64_t root = FM::sqrt64(len2);
        // Keeps the divisions below from dividing by zero on a very short segment.
        root = root > 0 ? root : 1;
        if (longSegment) {
            tangent->set(low32((dx << FM::FIX) / root), low32((dy << FM::FIX) / root));
        } else {
            int64_t k = FM::DOUBLE / root;
            tangent->set(low32((k * dx) >> FM::FIX), low32((k * dy) >> FM::FIX));
        }
    }
    const int64_t depth = c / len2;
    // A result of 0 means untouched, so a shallow hit on a long segment must not round to it. At
    // length 1048576 and 500 below, c / len2 truncates to 0 and -1 is returned.
    return longSegment && c < 0 && depth == 0 ? -1 : low32(depth);
}

int64_t HeightMapInts::readMask(const IntArray& mask) {
    // The low word is zero-extended: fragment 31 must not make 32 to 63 solid.
    return (static_cast<int64_t>((*mask)[1]) << 32) |
           static_cast<int64_t>(static_cast<uint32_t>((*mask)[2]));
}

void HeightMapInts::writeMask(const IntArray& mask, int64_t m) {
    (*mask)[1] = low32(m >> 32);
    (*mask)[2] = low32(m);
}

int32_t HeightMapInts::maskedFragments() {
    // The set has 64 bits, and shifting by a higher fragment number would be undefined. The
    // warning is logged once per map object.
    if (numFragments <= MAX_MASKED_FRAGMENTS) {
        return numFragments;
    }
    if (!warnedUnmasked) {
        warnedUnmasked = true;
        platform::Log::write(
            "HeightMapInts: %d fragments; those from %d on are never solid for a body",
            numFragments, MAX_MASKED_FRAGMENTS);
    }
    return MAX_MASKED_FRAGMENTS;
}

int32_t HeightMapInts::project(const Vec2& pos, const Vec2& prev, const Vec2& tangent,
                               int32_t stiffness, const IntArray& mask) {
    if (numFragments == 0 || mask == nullptr || mask->length < 3) {
        return 0;
    }
    if (!continuous) {
        int64_t m = readMask(mask);
        if (m == 0) {
            return 0;
        }
        int32_t result = 0;
        // x is read once, so a push from one fragment does not change which later ones are tried.
        // They do see the corrected position, and the most negative depth is returned.
        int32_t x = pos->x;
        int32_t count = maskedFragments();
        for (int32_t f = 0; f < count; ++f) {
            if (((m >> f) & 1) != 0 && holdsX(f, x)) {
                int32_t depth = project(f, pos, prev, tangent, stiffness);
                result = depth < result ? depth : result;
            }
        }
        return result;
    }
    int32_t c = (*mask)[0];
    if (c < 0 || c >= numFragments) {
        c = 0;  // a mask kept from another map
    }
    if (holdsX(c, pos->x)) {
        return project(c, pos, prev, tangent, stiffness);
    }
    // The search walks one way from the remembered fragment, left if the point is before its left
    // edge and otherwise right, so fragments must be ordered by x. The one found is stored, which
    // makes the next call for this body start there.
    int32_t step = pos->x < (*bounds)[4 * c] ? -1 : 1;
    for (int32_t f = c + step; f >= 0 && f < numFragments; f += step) {
        if (holdsX(f, pos->x)) {
            (*mask)[0] = f;
            return project(f, pos, prev, tangent, stiffness);
        }
    }
    (*mask)[0] = 0;
    return 0;
}

void HeightMapInts::checkActive(const IntArray& points, int32_t count, const IntArray& mask) {
    if (numFragments == 0 || mask == nullptr || mask->length < 3) {
        return;
    }
    // Bounding box of the body's points, used below to rule out whole fragments before testing
    // single points.
    int32_t loX = INT_MAX, hiX = INT_MIN, loY = INT_MAX, hiY = INT_MIN;
    const int32_t* pt = points->data;
    for (int32_t i = 0; i < count; ++i) {
        int32_t x = pt[2 * i], y = pt[2 * i + 1];
        loX = x < loX ? x : loX;
        hiX = x > hiX ? x : hiX;
        loY = y < loY ? y : loY;
        hiY = y > hiY ? y : hiY;
    }
    int64_t m = readMask(mask);
    int32_t fragments = maskedFragments();
    for (int32_t f = 0; f < fragments; ++f) {
        if (!hasProfile(f)) {
            continue;
        }
        const int32_t* b = bounds->data + 4 * f;
        int64_t bit = int64_t{1} << f;
        // The bit is cleared once the body is wholly past the fragment on its solid side, or
        // farther away in x than the margin. It can then come back through without being pushed.
        if ((sign >= 1 && hiY <= b[1]) || (sign < 0 && loY >= b[3]) ||
            static_cast<int64_t>(b[0]) - ACTIVE_MARGIN > hiX ||
            static_cast<int64_t>(b[2]) + ACTIVE_MARGIN < loX) {
            m &= ~bit;
            continue;
        }
        int32_t free = 0;
        for (int32_t i = 0; i < count; ++i) {
            int32_t x = pt[2 * i], y = pt[2 * i + 1];
            int32_t ground = getFragmentHeightAt(f, x);
            if (sign >= 1 ? y >= ground : y <= ground) {
                ++free;
            }
        }
        // The fragment turns solid only when all points are on the free side. A body partly
        // through it keeps the bit it had, so one rising through a floor is not caught halfway,
        // and one that has sunk in a little stays solid against it.
        if (free == count) {
            m |= bit;
        }
    }
    writeMask(mask, m);
}

}  // namespace game
