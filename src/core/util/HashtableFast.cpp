#include "core/util/HashtableFast.h"

namespace core::util {

using java::lang::Object;

HashtableFast::~HashtableFast() = default;

void HashtableFast::HashtableFast_globalStaticCreate() {
    // FREE and FREE_AGAIN are compile-time constants; nothing to create.
}

HashtableFast* HashtableFast::VELMinvokeconstructor(int32_t n) {
    allocate(generatePrime((n < 0 ? 0 : n) + GROWTH_MARGIN));
    return this;
}

void HashtableFast::allocate(int32_t slots) {
    capacity = slots;
    threshold = capacity - GROWTH_MARGIN;
    keys = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(capacity));
    values = JavaPtr<JArray<JavaPtr<Object>>>(new JArray<JavaPtr<Object>>(capacity));
    for (int32_t i = 0; i < capacity; ++i) {
        keys->data[i] = FREE;
    }
    count = 0;
    removed = 0;
}

int32_t HashtableFast::getHashKey(int32_t key) {
    uint32_t magnitude = key < 0 ? 0u - static_cast<uint32_t>(key) : static_cast<uint32_t>(key);
    return static_cast<int32_t>(magnitude % static_cast<uint32_t>(capacity));
}

int32_t HashtableFast::find(int32_t key) {
    if (key == FREE || key == FREE_AGAIN) {
        return -1;
    }
    int32_t slot = getHashKey(key);
    for (int32_t step = 0; step < capacity; ++step) {
        int32_t k = keys->data[slot];
        if (k == key) {
            return slot;
        }
        if (k == FREE) {
            return -1;
        }
        slot = slot + 1 == capacity ? 0 : slot + 1;
    }
    return -1;
}

void HashtableFast::put(int32_t key, const JavaPtr<Object>& value) {
    if (key == FREE || key == FREE_AGAIN) {
        return;
    }
    // Probe past removed slots to a FREE one: the key may be stored further
    // on; only then take the first removed slot met.
    int32_t slot = getHashKey(key);
    int32_t reusable = -1;
    for (int32_t step = 0; step < capacity; ++step) {
        int32_t k = keys->data[slot];
        if (k == key) {
            (*values)[slot] = value;
            return;
        }
        if (k == FREE_AGAIN && reusable < 0) {
            reusable = slot;
        }
        if (k == FREE) {
            break;
        }
        slot = slot + 1 == capacity ? 0 : slot + 1;
    }
    if (reusable >= 0) {
        slot = reusable;
        --removed;
    } else if (keys->data[slot] != FREE) {
        // Unreachable while the resize rule holds; grow rather than drop.
        resize();
        put(key, value);
        return;
    }
    keys->data[slot] = key;
    (*values)[slot] = value;
    ++count;
    if (count + removed >= threshold) {
        resize();
    }
}

JavaPtr<Object> HashtableFast::get(int32_t key) {
    int32_t slot = find(key);
    return slot < 0 ? nullptr : (*values)[slot];
}

JavaPtr<Object> HashtableFast::remove(int32_t key) {
    int32_t slot = find(key);
    if (slot < 0) {
        return nullptr;
    }
    JavaPtr<Object> value = (*values)[slot];
    (*values)[slot] = nullptr;
    keys->data[slot] = FREE_AGAIN;
    --count;
    ++removed;
    return value;
}

void HashtableFast::resize() {
    JavaPtr<JArray<int32_t>> oldKeys = keys;
    JavaPtr<JArray<JavaPtr<Object>>> oldValues = values;
    int32_t oldCapacity = capacity;
    // Grow when the live entries need it; when mostly removed slots filled
    // the table, rebuild it at the same size so churn does not grow it.
    bool grow = 2 * count >= threshold;
    allocate(grow ? generatePrime(2 * oldCapacity) : oldCapacity);
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (oldKeys->data[i] < FREE_AGAIN) {
            put(oldKeys->data[i], (*oldValues)[i]);
        }
    }
}

int32_t HashtableFast::generatePrime(int32_t n) {
    while (!testPrime(n)) {
        ++n;
    }
    return n;
}

bool HashtableFast::testPrime(int32_t a) {
    // Same answers as trying every b in 2 .. a - 1, in sqrt(a) steps.
    for (int64_t b = 2; b * b <= a; ++b) {
        if (a % b == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace core::util
