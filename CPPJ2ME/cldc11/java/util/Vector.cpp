/*
 * Keeps the elements packed at the front of storage, with count marking where they end and the
 * array's length giving the capacity. Insertion and removal shift the tail by one slot and keep
 * the unused slots null, which setSize relies on when it raises count. Growth and trimming go
 * through reallocate, which swaps in a new array. Array access is unchecked, so the methods test
 * indexes against count first. One of the VELMinvokeconstructor forms must run before use, because
 * storage is null until then.
 */
#include "java/util/Vector.h"

#include "java/lang/ArrayIndexOutOfBoundsException.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/String.h"
#include "java/util/EnumerationImpl.h"
#include "java/util/NoSuchElementException.h"

namespace java::util {

using java::lang::Object;
using java::lang::String;

static_assert(static_cast<uint32_t>(Vector::getClassTypeID()) == 0xcb101b03u);

Vector::~Vector() = default;

Vector* Vector::VELMinvokeconstructor() {
    return VELMinvokeconstructor(0);
}

Vector* Vector::VELMinvokeconstructor(int32_t n) {
    if (n < 0) {
        throw java::lang::IllegalArgumentException();
    }
    Object::VELMinvokeconstructor();
    increment = GROWTH;
    storage = JavaPtr<ObjectArray>(new ObjectArray(n));
    return this;
}

// limit is exclusive: callers pass count to reach an existing element and count + 1 to allow an
// append.
void Vector::checkIndex(int32_t index, int32_t limit) const {
    if (index < 0 || index >= limit) {
        throw java::lang::ArrayIndexOutOfBoundsException();
    }
}

// n must be at least count, or the loop would write past the new array. ensureCapacity passes more
// than the old length and trimToSize passes count itself.
void Vector::reallocate(int32_t n) {
    JavaPtr<ObjectArray> fresh(new ObjectArray(n));
    for (int32_t i = 0; i < count; ++i) {
        (*fresh)[i] = std::move((*storage)[i]);
    }
    storage = fresh;
}

void Vector::addElement(const JavaPtr<Object>& obj) {
    insertElementAt(obj, count);
}

int32_t Vector::capacity() {
    return storage->length;
}

bool Vector::contains(const JavaPtr<Object>& obj) {
    for (int32_t i = 0; i < count; ++i) {
        if ((*storage)[i] == obj) {
            return true;
        }
    }
    return false;
}

void Vector::copyInto(const JavaPtr<ObjectArray>& array) {
    if (array == nullptr) {
        throw java::lang::NullPointerException();
    }
    // Checked before the loop, so an array that is too short is left untouched. In a longer one
    // the slots past count keep their contents.
    if (array->length < count) {
        throw java::lang::ArrayIndexOutOfBoundsException();
    }
    for (int32_t i = 0; i < count; ++i) {
        (*array)[i] = (*storage)[i];
    }
}

JavaPtr<Object> Vector::elementAt(int32_t index) {
    checkIndex(index, count);
    return (*storage)[index];
}

JavaPtr<Enumeration> Vector::elements() {
    // Sized by count, not capacity, so the enumeration ends at the last element and does not run
    // into unused slots.
    JavaPtr<ObjectArray> snapshot(new ObjectArray(count));
    for (int32_t i = 0; i < count; ++i) {
        (*snapshot)[i] = (*storage)[i];
    }
    return JavaPtr<EnumerationImpl>(new EnumerationImpl(snapshot));
}

void Vector::ensureCapacity(int32_t minCapacity) {
    if (storage->length < minCapacity) {
        reallocate(minCapacity);
    }
}

JavaPtr<Object> Vector::firstElement() {
    // Tests count because a vector with spare capacity can still be empty.
    if (count == 0) {
        throw NoSuchElementException();
    }
    return (*storage)[0];
}

int32_t Vector::indexOf(const JavaPtr<Object>& obj) {
    return indexOf(obj, 0);
}

// A start at or past count finds nothing and gives -1; only a negative one throws.
int32_t Vector::indexOf(const JavaPtr<Object>& obj, int32_t from) {
    if (from < 0) {
        throw java::lang::ArrayIndexOutOfBoundsException();
    }
    for (int32_t i = from; i < count; ++i) {
        if ((*storage)[i] == obj) {
            return i;
        }
    }
    return -1;
}

void Vector::insertElementAt(const JavaPtr<Object>& obj, int32_t index) {
    checkIndex(index, count + 1);
    // From capacity 0 the first insertion makes room for 10 elements and the eleventh for 20.
    if (count == storage->length) {
        ensureCapacity(count + increment);
    }
    // Shifts from the end so that no element is overwritten before it has moved: inserting at 1 in
    // A, B, C moves C to 3, then B to 2, and frees slot 1.
    for (int32_t i = count; i > index; --i) {
        (*storage)[i] = std::move((*storage)[i - 1]);
    }
    (*storage)[index] = obj;
    ++count;
}

bool Vector::isEmpty() {
    return count == 0;
}

JavaPtr<Object> Vector::lastElement() {
    if (count == 0) {
        throw NoSuchElementException();
    }
    return (*storage)[count - 1];
}

int32_t Vector::lastIndexOf(const JavaPtr<Object>& obj) {
    return lastIndexOf(obj, count - 1);
}

// On an empty vector the one-argument form passes -1, which gets by the check, skips the loop and
// gives -1.
int32_t Vector::lastIndexOf(const JavaPtr<Object>& obj, int32_t from) {
    if (from >= count) {
        throw java::lang::ArrayIndexOutOfBoundsException();
    }
    for (int32_t i = from; i >= 0; --i) {
        if ((*storage)[i] == obj) {
            return i;
        }
    }
    return -1;
}

// Clears the references so the vector no longer keeps the objects alive; the capacity stays.
void Vector::removeAllElements() {
    for (int32_t i = 0; i < count; ++i) {
        (*storage)[i] = nullptr;
    }
    count = 0;
}

// Removes the first match only; later occurrences stay.
bool Vector::removeElement(const JavaPtr<Object>& obj) {
    for (int32_t i = 0; i < count; ++i) {
        if ((*storage)[i] == obj) {
            removeElementAt(i);
            return true;
        }
    }
    return false;
}

void Vector::removeElementAt(int32_t index) {
    checkIndex(index, count);
    // Closes the gap from the left. The last slot is then set to null, which also covers removal
    // of the last element, where the loop does not run.
    for (int32_t i = index; i < count - 1; ++i) {
        (*storage)[i] = std::move((*storage)[i + 1]);
    }
    (*storage)[count - 1] = nullptr;
    --count;
}

void Vector::setElementAt(const JavaPtr<Object>& obj, int32_t index) {
    if (index >= 0 && index < count) {
        (*storage)[index] = obj;
    }
}

void Vector::setSize(int32_t newSize) {
    if (newSize < 0) {
        throw java::lang::ArrayIndexOutOfBoundsException();
    }
    if (newSize > storage->length) {
        ensureCapacity(newSize);
    } else {
        // Clears up to the capacity: with 10 slots, setSize(3) empties slots 3 to 9. When the size
        // grows within the capacity, the added elements therefore read null.
        for (int32_t i = newSize; i < storage->length; ++i) {
            (*storage)[i] = nullptr;
        }
    }
    count = newSize;
}

int32_t Vector::size() {
    return count;
}

// An emptied vector drops to capacity 0, and the next insertion grows it again by increment.
void Vector::trimToSize() {
    if (count < storage->length) {
        reallocate(count);
    }
}

JavaPtr<String> Vector::toString() {
    JavaPtr<String> text(new String("["));
    JavaPtr<String> separator(new String(", "));
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) {
            text = text + separator;
        }
        // A null element reads "null".
        text = *text + (*storage)[i];
    }
    return text + JavaPtr<String>(new String("]"));
}

}  // namespace java::util
