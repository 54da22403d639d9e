/*
 * Turns a sampled stroke into a short list of direction codes and finds the stored template
 * closest to it. start sets the grid origin and calls reset; track then sums grid displacement,
 * and a full group of samples yields one code, kept only if it differs from the last. match scores
 * the codes against the templates in the shared cost matrix. The constructor must run first, since
 * it allocates the arrays the rest works on.
 */
#include "game/Gesture.h"

#include <algorithm>

#include "JavaInt.h"
#include "core/RM.h"
#include "packformat/GestureDirections.h"

namespace game {

using dir = packformat::GestureDirections;

Gesture* Gesture::VELMinvokeconstructor(int32_t templateCount) {
    costMatrix = JavaPtr<JArray<short>>(new JArray<short>(MATRIX_SIDE * MATRIX_SIDE));
    codes = Codes(new JArray<signed char>(MAX_CODES));
    // A negative count gives an empty array, so setGesture then ignores every index.
    templates = JavaPtr<JArray<Codes>>(new JArray<Codes>(std::max(templateCount, 0)));
    return this;
}

void Gesture::setGesture(int32_t index, int32_t resourceId) {
    if (index >= 0 && index < templates->length) {
        (*templates)[index] = core::RM::getBytes(resourceId);
    }
}

void Gesture::start(int32_t x, int32_t y) {
    reset();
    startRemainderX = jv::rem(x, dir::GRID);
    startRemainderY = jv::rem(y, dir::GRID);
    lastGridX = jv::div(x, dir::GRID);
    lastGridY = jv::div(y, dir::GRID);
}

void Gesture::reset() {
    // No code recorded yet: -1 is a marker, not a direction.
    lastSector = -1;
    codeCount = 0;
    sampleCount = 0;
    accumulatedX = 0;
    accumulatedY = 0;
    tracking = true;
}

bool Gesture::isTracking() {
    return tracking;
}

void Gesture::track(int32_t x, int32_t y) {
    // A full stroke ignores further samples, which keeps the write below inside codes.
    if (codeCount >= MAX_CODES) {
        return;
    }
    // The start remainders are added, as the recorded templates were made.
    int32_t gx = jv::div(x + startRemainderX, dir::GRID);
    int32_t gy = jv::div(y + startRemainderY, dir::GRID);
    // lastGridX stays at the cell of the previous step, so each sample adds its whole offset from
    // there: moving one cell a sample sums 1 + 2 + 3 + 4 + 5 + 6 = 21.
    accumulatedX += gx - lastGridX;
    accumulatedY += gy - lastGridY;
    sampleCount += 1;
    if (sampleCount < dir::STEP_SAMPLES) {
        return;
    }
    int32_t s = dir::stepSector(accumulatedX, accumulatedY);
    if (s != lastSector) {
        (*codes)[codeCount] = static_cast<signed char>(s);
        codeCount += 1;
        lastSector = s;
    }
    lastGridX = gx;
    lastGridY = gy;
    sampleCount = 0;
    accumulatedX = 0;
    accumulatedY = 0;
}

int32_t Gesture::getSector(int32_t dx, int32_t dy) {
    return dir::sectorOf(dx, dy);
}

int32_t Gesture::diffSector(int32_t a, int32_t b) {
    return dir::sectorDistance(a, b);
}

int32_t Gesture::getLevenshteinCost(const Codes& a, int32_t n, const Codes& b) {
    // Both sides are cut to 64 codes so that the extra border row and column still fit the matrix.
    const int32_t columns = std::min(n, MAX_CODES);
    const int32_t rows = std::min(b->length, MAX_CODES);
    short* const matrix = costMatrix->data;
    const signed char* const stroke = a->data;
    for (int32_t j = 0; j <= columns; ++j) {
        matrix[j] = static_cast<short>(j);
    }
    for (int32_t i = 1; i <= rows; ++i) {
        const short* above = matrix + (i - 1) * MATRIX_SIDE;
        short* row = matrix + i * MATRIX_SIDE;
        const int32_t code = (*b)[i - 1];
        row[0] = static_cast<short>(i);
        for (int32_t j = 1; j <= columns; ++j) {
            // Insertion, deletion and substitution all cost the distance of
            // the two codes this cell compares.
            int32_t c = dir::sectorDistance(stroke[j - 1], code);
            // Example: stroke 0, 2 against template 0 fills row 1 with 1, 0, 2, so the cost is 2.
            int32_t best = std::min(std::min(row[j - 1], above[j]), above[j - 1]) + c;
            row[j] = static_cast<short>(best);
        }
    }
    return matrix[rows * MATRIX_SIDE + columns];
}

int32_t Gesture::match() {
    if (codeCount < 1) {
        return -1;
    }
    int32_t best = 0x7FFFFFFF;
    int32_t runnerUp = 0x7FFFFFFF;
    int32_t bestIndex = -1;
    for (int32_t t = 0; t < templates->length; ++t) {
        const Codes& candidate = (*templates)[t];
        // An empty template has no length to normalise by.
        if (candidate == nullptr || candidate->length < 1) {
            continue;
        }
        int32_t cost = getLevenshteinCost(codes, codeCount, candidate);
        int32_t longer = std::max(codeCount, candidate->length);
        int32_t shorter = std::min(codeCount, candidate->length);
        // Cost 3 with lengths 8 and 6: 8 x 1024 / 6 = 1365, 3 x 1365 = 4095 and 4095 / 8 = 511,
        // within MAX_COST.
        int32_t normalised =
            jv::div(dir::mul32(cost, jv::div(dir::mul32(longer, 1024), shorter)), longer);
        if (normalised < best) {
            runnerUp = best;
            best = normalised;
            bestIndex = t;
        }
    }
    tracking = false;
    int32_t margin = runnerUp - best;
    if (margin < 0) {
        margin = -margin;
    }
    // Without a usable template best is still 0x7FFFFFFF, above MAX_COST, and the result is -1.
    return best <= MAX_COST && margin > MIN_MARGIN ? bestIndex : -1;
}

JavaPtr<java::lang::String> Gesture::getLastGestureAsString() {
    // track stops at MAX_CODES, so the codes fit this buffer.
    unsigned short digits[MAX_CODES];
    for (int32_t k = 0; k < codeCount; ++k) {
        digits[k] = static_cast<unsigned short>('0' + (*codes)[k]);
    }
    return JavaPtr<java::lang::String>(new java::lang::String(digits, codeCount));
}

}  // namespace game
