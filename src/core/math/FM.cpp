#include "core/math/FM.h"

#include <cstdio>

#include "JavaInt.h"
#include "StaticHolder.h"
#include "core/RM.h"
#include "java/io/IOException.h"
#include "platform/Log.h"

namespace core::math {

namespace {

struct Statics {
    // The quarter-wave table, null until first loaded or installed.
    JavaPtr<JArray<short>> sineTable;
};
StaticHolder<Statics> statics;

// The generator's state; constant-initialised, so it holds 6077 from program
// start whether or not the static set-up has run.
int64_t sValue = 6077;

bool isUsableSineTable(const JavaPtr<JArray<short>>& table) {
    return table != nullptr && table->length >= FM::SINE_TABLE_ENTRIES;
}

// The table from the resource manager: java::io::IOException (and a message)
// when the resource is not there, or not a short array.
JavaPtr<JArray<short>> loadSineTable() {
    JavaPtr<JArray<short>> table = core::RM::getShorts(FM::SINE_TABLE_RESOURCE);
    if (table == nullptr) {
        platform::Log::write("FM: the sine table (resource %d) is not available",
                             FM::SINE_TABLE_RESOURCE);
        throw java::io::IOException();
    }
    return table;
}

// The bit-by-bit integer square root, rounded to the nearest integer; steps
// is 16 for 32-bit values and 32 for 64-bit ones.
template <class T>
T integerRoot(T v, int steps) {
    T root = 0;
    T rem = v;
    T bit = static_cast<T>(1) << (2 * steps - 2);
    for (int i = 0; i < steps; ++i) {
        T t = root + bit;
        root >>= 1;
        if (rem >= t) {
            rem -= t;
            root += bit;
        }
        bit >>= 2;
    }
    if (rem > root) {
        ++root;
    }
    return root;
}

}  // namespace

void FM::FM_globalStaticCreate() {
    Statics& s = statics.create();
    // Taken now when the resources are already there; otherwise (the usual
    // start-up, where the pack loads after the static set-up) by the first
    // sin or cos.
    if (s.sineTable != nullptr || !core::RM::isLoaded(SINE_TABLE_RESOURCE)) {
        return;
    }
    JavaPtr<JArray<short>> table = core::RM::getShorts(SINE_TABLE_RESOURCE);
    if (isUsableSineTable(table)) {
        s.sineTable = table;
    }
}

void FM::installSineTable(const JavaPtr<JArray<short>>& table) {
    if (!isUsableSineTable(table)) {
        platform::Log::write("FM: the sine table (resource %d) needs at least %d entries",
                             SINE_TABLE_RESOURCE, SINE_TABLE_ENTRIES);
        throw java::io::IOException();
    }
    statics.create().sineTable = table;
}

void FM::clearSineTable() {
    statics.create().sineTable = nullptr;
}

const JArray<short>& FM::sineTable() {
    Statics& s = statics.create();
    if (s.sineTable == nullptr) {
        // A failed load leaves the table null, so the next call tries again.
        installSineTable(loadSineTable());
    }
    return *s.sineTable;
}

int32_t FM::sin(int32_t angle) {
    const JArray<short>& table = sineTable();
    int32_t a = angle & (TWO_PI - 1);
    if (a <= PI_HALF) {
        return table[a];
    }
    if (a <= PI) {
        return table[PI - a];
    }
    if (a <= 3 * PI_HALF) {
        return -table[a - PI];
    }
    return -table[TWO_PI - a];
}

int32_t FM::cos(int32_t angle) {
    return sin(angle + PI_HALF);
}

int32_t FM::sqrt(int32_t v) {
    if (v >= 993 && v <= 1056) {
        return ONE;
    }
    return jv::shl(integerRoot<int32_t>(v, 16), HALF_PRECISION);
}

int64_t FM::sqrt64(int64_t v) {
    if (v >= 993 && v <= 1056) {
        return ONE;
    }
    return jv::shl(integerRoot<int64_t>(v, 32), HALF_PRECISION);
}

int64_t FM::sqrt64_16(int64_t v) {
    if (v >= 65281 && v <= 65791) {
        return 65536;
    }
    return jv::shl(integerRoot<int64_t>(v, 32), 8);
}

int64_t FM::rand31pmc_next(int64_t s) {
    int64_t lo = (s & 0xFFFF) * 16807;
    int64_t hi = (s >> 16) * 16807;
    lo += (hi & 0x7FFF) << 16;
    lo += hi >> 15;
    if (lo > 0x7FFFFFFF) {
        lo -= 0x7FFFFFFF;
    }
    return lo;
}

void FM::setRandomSeed(int64_t s) {
    // Carta's step stays in range only for states below about 2^45, and a
    // multiple of the modulus is a fixed point: reduce (non-negatively) first.
    int64_t reduced = s % RANDOM_MODULUS;
    if (reduced < 0) {
        reduced += RANDOM_MODULUS;
    }
    sValue = reduced == 0 ? 1 : reduced;
}

int32_t FM::getRandom() {
    sValue = rand31pmc_next(sValue);
    return static_cast<int32_t>(sValue);
}

int32_t FM::getRandom(int32_t n) {
    int32_t value = getRandom();
    return n == 0 ? value : jv::rem(value, n);
}

int32_t FM::getRandom(int32_t a, int32_t b) {
    if (b <= a) {
        b = a + 1;
    }
    return a + getRandom(b - a);
}

int64_t FM::getRandomState() {
    return sValue;
}

int32_t FM::clamp(int32_t v, int32_t min, int32_t max) {
    if (v < min) {
        return min;
    }
    if (max < v) {
        return max;
    }
    return v;
}

bool FM::isAlmost(int32_t a, int32_t b, int32_t eps) {
    int32_t d = a - b;
    if (d < 0) {
        d = -d;
    }
    return d <= eps;
}

int32_t FM::countOnes(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    uint32_t n = u - ((u >> 1) & 0xDB6DB6DBu) - ((u >> 2) & 0x49249249u);
    return static_cast<int32_t>(((n + (n >> 3)) & 0xC71C71C7u) % 63u);
}

int32_t FM::makeOnes(int32_t n) {
    int32_t mask = 0;
    for (int32_t i = 0; i < n && i < 32; ++i) {
        mask |= jv::shl(1, i);
    }
    return mask;
}

int32_t FM::getFirstOne(int32_t v) {
    for (int32_t i = 0; i < 32; ++i) {
        if ((jv::ushr(v, i) & 1) != 0) {
            return i;
        }
    }
    return -1;
}

int32_t FM::getMinute(int32_t ms) {
    return ms / 60000;
}

int32_t FM::getSecond(int32_t ms) {
    return (ms % 60000) / 1000;
}

int32_t FM::getHundrets(int32_t ms) {
    return (ms % 1000) / 10;
}

int32_t FM::getNumDigits(int32_t v) {
    int32_t digits = 0;
    while (v > 0) {
        v /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace core::math
