// game::Gesture: recognises the finger strokes that request tricks in the air.
// A stroke (view pixels) is reduced to at most 64 direction codes (see
// packformat/GestureDirections.h) and matched against the templates by an edit distance
// in which every step costs the angular distance of the two codes; the best
// template wins only when it is good enough (normalised cost <= 800, 1024 per
// code) and clearly better than the runner-up (by more than 256).
//
// The cost matrix, the code buffer and the template array are allocated by
// the constructor; track and match allocate nothing. Matrix cells are 16
// bits wide, so long strokes against long templates cannot wrap into a false
// match. Templates are byte arrays of codes owned by the resource manager;
// empty or null ones are skipped. Game loop thread only.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"

namespace game {

class Gesture : public java::lang::Object {
  public:
    using Codes = JavaPtr<JArray<signed char>>;

    VX_CLASS(Gesture, java::lang::Object, "game.Gesture")

    // The matrix is (MAX_CODES + 1) x (MAX_CODES + 1) cells.
    static constexpr int32_t MATRIX_SIDE = 65;
    static constexpr int32_t MAX_CODES = 64;
    // match: recognised when best <= MAX_COST and runner-up - best > MIN_MARGIN.
    static constexpr int32_t MAX_COST = 800;
    static constexpr int32_t MIN_MARGIN = 256;

    Gesture() noexcept = default;
    // templateCount: the number of template slots, all null at first.
    Gesture* VELMinvokeconstructor(int32_t templateCount);

    // Template index = the byte table of resource resourceId; an index
    // outside the slots is ignored.
    virtual void setGesture(int32_t index, int32_t resourceId);
    // Begins a stroke at the touch point (view pixels).
    virtual void start(int32_t x, int32_t y);
    // Empties the stroke and starts tracking.
    virtual void reset();
    // One touch sample (view pixels); every sixth takes a direction step.
    virtual void track(int32_t x, int32_t y);
    // The index of the recognised template, or -1. Ends tracking unless the
    // stroke is empty.
    virtual int32_t match();
    // The stroke's codes as digits, "02" for right then down.
    virtual JavaPtr<java::lang::String> getLastGestureAsString();
    virtual bool isTracking();
    // The match cost of the first n codes of a against b (at most 64 each).
    virtual int32_t getLevenshteinCost(const Codes& a, int32_t n, const Codes& b);
    // The direction code of (dx, dy).
    virtual int32_t getSector(int32_t dx, int32_t dy);
    // The angular distance of two codes, 0 to 4.
    virtual int32_t diffSector(int32_t a, int32_t b);

    JavaPtr<JArray<short>> costMatrix;
    Codes codes;
    int32_t startRemainderX = 0;
    int32_t startRemainderY = 0;
    int32_t codeCount = 0;
    int32_t lastGridX = 0;
    int32_t lastGridY = 0;
    int32_t lastSector = 0;
    bool tracking = false;
    int32_t sampleCount = 0;
    int32_t accumulatedX = 0;
    int32_t accumulatedY = 0;
    JavaPtr<JArray<Codes>> templates;
};

}  // namespace game
