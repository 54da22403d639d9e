// Vector and its enumeration: exact growth, identity search, shifts that keep
// every slot past the size null, snapshots, and overridable slots.
#include <gtest/gtest.h>

#include <vector>

#include "JArray.h"
#include "java/lang/ArrayIndexOutOfBoundsException.h"
#include "java/lang/String.h"
#include "java/util/Enumeration.h"
#include "java/util/EnumerationImpl.h"
#include "java/util/NoSuchElementException.h"
#include "java/util/Vector.h"

namespace {

using java::lang::Object;
using java::lang::String;
using java::util::Enumeration;
using java::util::Vector;

// Exercises Vector through its public methods and, for what those can't show, through its count
// and storage fields and its reference counts. The tests cover when storage grows and by how much,
// that slots past the size are nulled so that removed objects aren't kept alive, and that searches
// compare object identity. The last test subclasses Vector to see which of its methods call which
// others.
JavaPtr<Object> str(const char* text) {
    return JavaPtr<String>(new String(text));
}

// Returns a copy because val() points to memory that lasts only as long as the String, and callers
// pass temporaries.
std::string textOf(const JavaPtr<String>& s) {
    return s->val();
}

// Every slot from size() to capacity() must hold null.
bool tailIsNull(const Vector& v) {
    // The fields are read directly because elementAt throws for an index at or past the size.
    for (int32_t i = v.count; i < v.storage->length; ++i) {
        if ((*v.storage)[i] != nullptr) {
            return false;
        }
    }
    return true;
}

TEST(Vector, GrowsByTenExactlyWhenFull) {
    auto v = jnew<Vector>();
    EXPECT_EQ(v->capacity(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < 21; ++i) {
        v->addElement(str("x"));
        capacities.push_back(v->capacity());
    }
    // Entry i is the capacity after i + 1 additions: the 10th still fits in 10, the 11th grows it
    // to 20 and the 21st to 30.
    EXPECT_EQ(capacities[0], 10);
    EXPECT_EQ(capacities[9], 10);
    EXPECT_EQ(capacities[10], 20);
    EXPECT_EQ(capacities[20], 30);

    auto sized = jnew<Vector>(20);
    for (int i = 0; i < 21; ++i) {
        sized->addElement(nullptr);
    }
    // Growth adds 10 to the given 20 rather than doubling it, and null elements take up slots like
    // others.
    EXPECT_EQ(sized->capacity(), 30);
    EXPECT_EQ(sized->size(), 21);
}

TEST(Vector, EnsureCapacitySetSizeAndTrimAllocateExactly) {
    auto v = jnew<Vector>(10);
    v->ensureCapacity(15);
    EXPECT_EQ(v->capacity(), 15);
    v->ensureCapacity(5);
    // A smaller request is ignored; ensureCapacity doesn't shrink the storage.
    EXPECT_EQ(v->capacity(), 15);

    auto empty = jnew<Vector>(10);
    empty->trimToSize();
    EXPECT_EQ(empty->capacity(), 0);
    empty->addElement(str("a"));
    // From capacity 0 the usual step of ten applies again.
    EXPECT_EQ(empty->capacity(), 10);

    auto five = jnew<Vector>(10);
    for (int i = 0; i < 5; ++i) {
        five->addElement(str("e"));
    }
    // Shrinking must null slots 3 and 4, because the setSize(7) below brings them back into view.
    five->setSize(3);
    EXPECT_EQ(five->size(), 3);
    EXPECT_TRUE(tailIsNull(*five));
    five->setSize(7);
    EXPECT_EQ(five->capacity(), 10);
    EXPECT_EQ(five->elementAt(5), nullptr);
    EXPECT_EQ(five->elementAt(6), nullptr);
    five->setSize(12);
    // setSize grows to exactly the 12 asked for, not by a step of ten to 20.
    EXPECT_EQ(five->capacity(), 12);
    EXPECT_EQ(five->size(), 12);
}

TEST(Vector, InsertAndRemoveShiftAndKeepTheTailNull) {
    auto v = jnew<Vector>();
    JavaPtr<Object> a = str("a"), b = str("b"), c = str("c");
    v->addElement(a);
    v->addElement(c);
    v->insertElementAt(b, 1);
    v->insertElementAt(c, 0);
    EXPECT_EQ(textOf(v->toString()), "[c, a, b, c]");
    v->removeElementAt(0);
    EXPECT_EQ(textOf(v->toString()), "[a, b, c]");
    EXPECT_TRUE(tailIsNull(*v));
    EXPECT_TRUE(v->removeElement(b));
    EXPECT_EQ(textOf(v->toString()), "[a, c]");
    EXPECT_TRUE(tailIsNull(*v));
    EXPECT_FALSE(v->removeElement(b));
    EXPECT_EQ(v->size(), 2);
    // Setting at the size or at -1 is silently ignored, whereas elementAt throws for such indexes.
    v->setElementAt(b, 2);
    v->setElementAt(b, -1);
    EXPECT_EQ(textOf(v->toString()), "[a, c]");
    v->setElementAt(b, 1);
    EXPECT_EQ(v->lastElement(), b);
    EXPECT_EQ(v->firstElement(), a);
    v->removeAllElements();
    EXPECT_TRUE(v->isEmpty());
    // Emptying keeps the storage, so only the slots are cleared.
    EXPECT_EQ(v->capacity(), 10);
    EXPECT_TRUE(tailIsNull(*v));
}

TEST(Vector, SearchesByIdentityNotEquality) {
    auto v = jnew<Vector>();
    JavaPtr<Object> a = str("a"), b = str("b");
    // Same text in a second object, which an identity search must not find.
    JavaPtr<Object> otherA = str("a");
    v->addElement(a);
    v->addElement(b);
    v->addElement(nullptr);
    v->addElement(a);
    EXPECT_FALSE(v->contains(otherA));
    EXPECT_EQ(v->indexOf(otherA), -1);
    EXPECT_EQ(v->indexOf(a), 0);
    // The list is a, b, null, a. Forward search starts at the given index, so 1 finds 3, and a
    // start equal to the size is allowed. Backward search includes its start, so 2 finds 0, and -1
    // is a valid start that finds nothing.
    EXPECT_EQ(v->indexOf(a, 1), 3);
    EXPECT_EQ(v->indexOf(a, 4), -1);
    EXPECT_EQ(v->lastIndexOf(a), 3);
    EXPECT_EQ(v->lastIndexOf(a, 2), 0);
    EXPECT_EQ(v->lastIndexOf(a, -1), -1);
    EXPECT_EQ(v->indexOf(nullptr), 2);
    EXPECT_TRUE(v->contains(nullptr));
    EXPECT_EQ(jnew<Vector>()->lastIndexOf(a), -1);
}

TEST(Vector, ToStringWritesNullForANullElement) {
    auto v = jnew<Vector>();
    EXPECT_EQ(textOf(v->toString()), "[]");
    v->addElement(str("a"));
    v->addElement(nullptr);
    v->addElement(str("b"));
    EXPECT_EQ(textOf(v->toString()), "[a, null, b]");
}

TEST(Vector, EnumerationWalksASnapshotThatKeepsItsObjects) {
    auto v = jnew<Vector>();
    JavaPtr<Object> a = str("a");
    v->addElement(a);
    v->addElement(str("b"));
    JavaPtr<Enumeration> e = v->elements();
    // Emptied after elements() but before the walk, so what follows can come only from the
    // snapshot.
    v->removeAllElements();
    ASSERT_TRUE(e->hasMoreElements());
    EXPECT_EQ(e->nextElement(), a);
    ASSERT_TRUE(e->hasMoreElements());
    EXPECT_EQ(textOf(JavaPtr<String>(e->nextElement())), "b") << "kept alive by the snapshot";
    EXPECT_FALSE(e->hasMoreElements());
    EXPECT_THROW(e->nextElement(), java::util::NoSuchElementException);
    EXPECT_NE(e.getSmart()->castAsTypeID(java::util::EnumerationImpl::getClassTypeID()), nullptr);
}

TEST(Vector, CopyIntoCountsEveryReference) {
    auto v = jnew<Vector>();
    JavaPtr<Object> a = str("a");
    v->addElement(a);
    v->addElement(a);
    JavaPtr<Vector::ObjectArray> target(new Vector::ObjectArray(3));
    v->copyInto(target);
    EXPECT_EQ((*target)[1], a);
    EXPECT_EQ((*target)[2], nullptr);
    // One reference from a itself, two from the vector's slots and two from the target's: 5.
    // Releasing target and vector must give back four.
    EXPECT_EQ(a.getSmart()->getRefCount(), 5);
    target = nullptr;
    v = nullptr;
    EXPECT_EQ(a.getSmart()->getRefCount(), 1);
}

TEST(Vector, OutOfRangeIndexesThrowInsteadOfTouchingMemory) {
    auto v = jnew<Vector>();
    v->addElement(str("a"));
    using AIOOBE = java::lang::ArrayIndexOutOfBoundsException;
    EXPECT_THROW(v->elementAt(1), AIOOBE);
    EXPECT_THROW(v->elementAt(-1), AIOOBE);
    // With one element, index 1 would be a valid insert at the end; 2 is the first that isn't.
    EXPECT_THROW(v->insertElementAt(nullptr, 2), AIOOBE);
    EXPECT_THROW(v->removeElementAt(1), AIOOBE);
    // The start limits differ: indexOf rejects -1 but accepts the size, while lastIndexOf accepts
    // -1 but rejects the size.
    EXPECT_THROW(v->indexOf(nullptr, -1), AIOOBE);
    EXPECT_THROW(v->lastIndexOf(nullptr, 1), AIOOBE);
    EXPECT_THROW(v->setSize(-1), AIOOBE);
    EXPECT_THROW(v->copyInto(JavaPtr<Vector::ObjectArray>(new Vector::ObjectArray(0))), AIOOBE);
    EXPECT_EQ(textOf(v->toString()), "[a]");
    auto empty = jnew<Vector>();
    // With no elements, the first and last accessors throw NoSuchElementException, not the index
    // exception.
    EXPECT_THROW(empty->lastElement(), java::util::NoSuchElementException);
    EXPECT_THROW(empty->firstElement(), java::util::NoSuchElementException);
}

// Sees every insertion and every growth, through the virtual slots.
class WatchedVector : public Vector {
  public:
    using Vector::indexOf;
    // Like the other overrides here, it records the call and forwards it, so behaviour stays that
    // of Vector.
    void insertElementAt(const JavaPtr<Object>& obj, int32_t index) override {
        ++inserts;
        Vector::insertElementAt(obj, index);
    }
    void ensureCapacity(int32_t n) override {
        growths.push_back(n);
        Vector::ensureCapacity(n);
    }
    // Overriding this form hides the one-argument indexOf, so the using declaration is needed for
    // the call in the test below.
    int32_t indexOf(const JavaPtr<Object>& obj, int32_t from) override {
        ++searches;
        return Vector::indexOf(obj, from);
    }
    void removeElementAt(int32_t index) override {
        ++removals;
        Vector::removeElementAt(index);
    }
    int inserts = 0, searches = 0, removals = 0;
    std::vector<int32_t> growths;
};

TEST(Vector, CompoundOperationsGoThroughTheOverridableSlots) {
    JavaPtr<WatchedVector> v(new WatchedVector());
    // The object comes from plain new, so this set-up call is made by hand before first use.
    v->VELMinvokeconstructor();
    JavaPtr<Object> a = str("a");
    for (int i = 0; i < 11; ++i) {
        v->addElement(a);
    }
    EXPECT_EQ(v->inserts, 11);
    // ensureCapacity runs only when the storage is full: at the 1st addition for 10 and at the
    // 11th for 20.
    EXPECT_EQ(v->growths, (std::vector<int32_t>{10, 20}));
    v->indexOf(a);
    // The one-argument search goes through the two-argument slot, so overriding that one catches
    // both.
    EXPECT_EQ(v->searches, 1);
    v->removeElement(a);
    EXPECT_EQ(v->removals, 1);
    v->setSize(40);
    EXPECT_EQ(v->growths.back(), 40);
}

}  // namespace
