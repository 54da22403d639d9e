/*
 * Hands out the instance at one position of a pool, growing the pool by at most one element per
 * call. allocate compares the position with the pool's size, and only a position just past the end
 * reaches createByName. Both failures are logged with the class name before the throw.
 */
#include "core/temporaries/Temporaries.h"

#include <cstdio>

#include "StaticHolder.h"
#include "java/lang/Class.h"
#include "java/lang/Exception.h"
#include "java/lang/IllegalStateException.h"
#include "platform/Log.h"

namespace core::temporaries {

namespace {

struct Statics {
    // Kept for the class's shape; nothing reads it.
    JavaPtr<java::lang::Object> debugInfo;
};
StaticHolder<Statics> statics;

// Gives the log calls printable text even when the name or its characters are null.
const char* nameText(const JavaPtr<java::lang::String>& className) {
    const char* text = className == nullptr ? nullptr : className->val();
    return text == nullptr ? "(null)" : text;
}

// Null stands for both an unknown class and a java::lang::Exception thrown while creating; other
// exception types pass through.
JavaPtr<java::lang::Object> createByName(const JavaPtr<java::lang::String>& className) {
    try {
        JavaPtr<java::lang::Class> type = java::lang::Class::forName(className);
        if (type != nullptr) {
            return type->newInstance();
        }
    } catch (java::lang::Exception&) {
        // Reported below like a name the registry does not know.
    }
    return nullptr;
}

}  // namespace

void Temporaries::Temporaries_globalStaticCreate() {
    statics.create();
}

JavaPtr<java::lang::Object> Temporaries::allocate(const JavaPtr<java::util::Vector>& pool,
                                                  int32_t index,
                                                  const JavaPtr<java::lang::String>& className) {
    int32_t size = pool->size();
    // In a pool of 3, positions 0 to 2 return existing instances, 3 appends one, and 4 or -1
    // throws.
    if (index == size) {
        JavaPtr<java::lang::Object> instance = createByName(className);
        if (instance == nullptr) {
            platform::Log::write("Temporaries: cannot create an instance of \"%s\" for its pool",
                                 nameText(className));
            throw java::lang::IllegalStateException();
        }
        // Appending comes after the null check, so a failed creation leaves the size as it was.
        pool->addElement(instance);
    } else if (index < 0 || index > size) {
        platform::Log::write("Temporaries: position %d is outside the pool of \"%s\" (size %d)",
                             index, nameText(className), size);
        throw java::lang::IllegalStateException();
    }
    return pool->elementAt(index);
}

}  // namespace core::temporaries
