// Class ids: every class and interface of the runtime and the game is named by
// a 32-bit id, the Java string hash of its dotted name (h = 31 * h + c, wrapping
// at 32 bits), computed at compile time. castAsTypeID compares these ids.
#pragma once

#include <cstdint>

namespace vx {

constexpr int32_t classId(const char* dottedName) {
    uint32_t h = 0;
    for (const char* c = dottedName; *c != '\0'; ++c) {
        h = 31u * h + static_cast<unsigned char>(*c);
    }
    return static_cast<int32_t>(h);
}

}  // namespace vx

// Declares the static getClassTypeID() of a class from its dotted name.
#define VX_CLASS_ID(dottedName)                 \
    static constexpr int32_t getClassTypeID() { \
        return ::vx::classId(dottedName);       \
    }

// Declares getClassTypeID() and the castAsTypeID override of a class that adds
// no interface: its own id answers the object, anything else goes to Base.
#define VX_CLASS(Self, Base, dottedName)                                             \
    VX_CLASS_ID(dottedName)                                                          \
    void* castAsTypeID(int32_t id) override {                                        \
        return id == getClassTypeID() ? static_cast<void*>(static_cast<Self*>(this)) \
                                      : Base::castAsTypeID(id);                      \
    }
