// game::HeightMapInts: the terrain profile on fixed-point ints, with 64-bit
// distances and cross products. Fragments are built from placement rows (or
// one profile) read through core::tables::Tables; the map owns its copies of
// the positions, bounds and the profile arrays it was handed. Profiles of
// fewer than two points are refused (logged; the fragment has no profile and
// is skipped by every query). A body's solid set holds fragments 0 to 63: a
// map that needs the set (not continuous) is refused beyond 64 fragments.
// sign +1: the ground is below the line; -1: above. Game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "game/IHeightMap.h"
#include "java/lang/Object.h"

namespace game {

class HeightMapInts : public java::lang::Object, public virtual IHeightMap {
  public:
    VX_CLASS_ID("game.HeightMapInts")
    void* castAsTypeID(int32_t id) override;

    // Fragments a body's 64-bit solid set can name.
    static constexpr int32_t MAX_MASKED_FRAGMENTS = 64;
    // Corrections of up to this many units in x are dropped.
    static constexpr int32_t MIN_X_CORRECTION = 256;
    // Segments longer than this (physics units) are projected on exactly:
    // a 1/1024th of them is more than the x dead band above.
    static constexpr int64_t LONG_SEGMENT = 1024 * MIN_X_CORRECTION;
    // checkActive keeps fragments this far beyond a body in x (1.5 units).
    static constexpr int32_t ACTIVE_MARGIN = 1536;

    HeightMapInts() noexcept = default;
    // solidBelow: the ground is below the profile lines (sign +1).
    HeightMapInts* VELMinvokeconstructor(bool solidBelow);

    int32_t getNumFragments() override;
    int32_t getPosX(int32_t f) override;
    int32_t getPosY(int32_t f) override;
    int32_t getDirectHeightLength(int32_t f) override;
    int32_t getDirectHeight(int32_t f, int32_t i) override;
    void getBounds(int32_t f, const IntArray& out) override;
    void freeMemory() override;
    void setHeight(int32_t profile, int32_t scale, int32_t x, int32_t y) override;
    void setHeights(int32_t placements, int32_t scale, int32_t objects, int32_t linkColumn,
                    int32_t profileColumn, bool byLink, bool continuous) override;
    int32_t getAt(int32_t x) override;
    bool getTangentAt(int32_t x, const Vec2& out) override;
    int32_t project(const Vec2& pos, const Vec2& prev, const Vec2& tangent, int32_t stiffness,
                    const IntArray& mask) override;
    void checkActive(const IntArray& points, int32_t count, const IntArray& mask) override;
    int32_t project(int32_t f, const Vec2& pos, const Vec2& prev, const Vec2& tangent,
                    int32_t stiffness) override;
    int32_t getFragmentHeightAt(int32_t f, int32_t x) override;
    void getFragmentTangentAt(int32_t f, int32_t x, const Vec2& out) override;
    // The segment s with x(s) <= x < x(s + 1), clamped to 0 .. points - 2.
    virtual int32_t findSegment(const IntArray& profile, int32_t points, int64_t x);
    // Squared distance (FM) from p to the segment a-b, all 64-bit.
    virtual int64_t sqd(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py);

    int32_t minX = 0;
    int32_t maxX = 0;
    int32_t minY = 0;
    int32_t maxY = 0;
    bool continuous = false;
    int32_t numFragments = 0;
    IntArray pointCounts;
    IntArray positions;
    IntArray bounds;
    JavaPtr<JArray<IntArray>> profiles;
    IntArray steep;
    int32_t sign = 1;

  private:
    void resetExtents();
    void allocate(int32_t n);
    // Fragment k from the profile table profileId placed at (x, y), scaled.
    void addFragment(int32_t k, int32_t profileId, int32_t scale, int32_t x, int32_t y);
    bool hasProfile(int32_t f);
    bool holdsX(int32_t f, int32_t x);
    // The segment of fragment f used for heights and tangents under world x.
    void segmentUnder(int32_t f, int32_t x, int32_t& s, int32_t& t);
    // The body's solid set, and fragments the set can hold.
    static int64_t readMask(const IntArray& mask);
    static void writeMask(const IntArray& mask, int64_t m);
    int32_t maskedFragments();

    bool warnedUnmasked = false;
};

}  // namespace game
