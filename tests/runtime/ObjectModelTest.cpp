// The object model: counted references, casts through class ids, arrays,
// destruction order and two-phase construction.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Class.h"
#include "java/lang/Exception.h"
#include "java/lang/Object.h"
#include "java/lang/OutOfMemoryError.h"
#include "java/lang/Runnable.h"
#include "java/lang/String.h"
#include "platform/Sanitizers.h"

namespace {

using java::lang::Object;
using java::lang::Runnable;
using java::lang::Smart;

// A small class tree: Base <- Derived (implements Runnable), and Unrelated.
class Base : public Object {
  public:
    VX_CLASS(Base, Object, "vaultrix.test.Base")
};

class Derived : public Base, public virtual Runnable {
  public:
    // This class writes its own cast because it has two bases, and the interface part needs a
    // pointer of its own.
    VX_CLASS_ID("vaultrix.test.Derived")
    void* castAsTypeID(int32_t id) override {
        if (id == getClassTypeID()) {
            return this;
        }
        if (id == Runnable::getClassTypeID()) {
            // The result travels as void*, which forgets its type, so the adjustment to the
            // Runnable part must happen here. Returning plain this would give the caller an
            // address that is not a Runnable.
            return static_cast<Runnable*>(this);
        }
        // Ids not known here go up the superclass chain; an unrelated id ends as null, as
        // CastTable checks.
        return Base::castAsTypeID(id);
    }
    void run() override { ++runs; }
    int runs = 0;
};

class Unrelated : public Object {
  public:
    VX_CLASS(Unrelated, Object, "vaultrix.test.Unrelated")
};

// Records its destruction and may hold the next link of a chain.
class Link : public Object {
  public:
    VX_CLASS(Link, Object, "vaultrix.test.Link")
    explicit Link(std::vector<std::string>* log = nullptr, std::string name = "") noexcept
        : log(log), name(std::move(name)) {}
    // The body runs before the members are destroyed, so a link records its name before it
    // releases its successor.
    ~Link() override {
        if (log != nullptr) {
            log->push_back(name);
        }
        // Whoever sets countSeen must set countWithReference too, since both are written under
        // this one check.
        if (countSeen != nullptr) {
            *countSeen = getRefCount();
            // A reference taken and dropped during destruction changes nothing.
            JavaPtr<Link> again(this);
            *countWithReference = getRefCount();
        }
    }
    // A counted reference: destroying this link may destroy the whole rest of the chain.
    JavaPtr<Link> next;
    // Borrowed, not owned. The vector must outlive the link, and null turns recording off.
    std::vector<std::string>* log;
    std::string name;
    // Points to an int outside the link, because the value is read after the link is gone.
    int32_t* countSeen = nullptr;
    int32_t* countWithReference = nullptr;
};

TEST(ObjectModel, CastTable) {
    JavaPtr<Derived> derived(new Derived());
    JavaPtr<Object> asObject = derived;
    struct Case {
        const char* what;
        int32_t id;
        void* expected;
    };
    // Each expected pointer is cast to its base before it becomes void*, so the table checks exact
    // addresses and not just whether a cast succeeds.
    const Case cases[] = {
        {"own class", Derived::getClassTypeID(), derived.get()},
        {"superclass", Base::getClassTypeID(), static_cast<Base*>(derived.get())},
        {"Object", Object::getClassTypeID(), static_cast<Object*>(derived.get())},
        {"interface", Runnable::getClassTypeID(), static_cast<Runnable*>(derived.get())},
        {"Smart", Smart::getClassTypeID(), static_cast<Smart*>(derived.get())},
        {"unrelated", Unrelated::getClassTypeID(), nullptr},
        {"String", java::lang::String::getClassTypeID(), nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recastObj(asObject.getSmart(), c.id), c.expected) << c.what;
    }
    EXPECT_EQ(recastObj(nullptr, Object::getClassTypeID()), nullptr);

    // Conversion between JavaPtr types asks the object at run time. A class it does not have gives
    // null, not an exception.
    JavaPtr<Runnable> runnable = asObject;
    ASSERT_NE(runnable, nullptr);
    runnable->run();
    // The call went through the interface pointer, so a count of 1 here shows that the pointer led
    // to the right object.
    EXPECT_EQ(derived->runs, 1);
    JavaPtr<Unrelated> unrelated = asObject;
    EXPECT_EQ(unrelated, nullptr);
    // The failed conversion to Unrelated took no reference.
    EXPECT_EQ(derived->getRefCount(), 3);  // derived, asObject, runnable
}

// Casts compare these ids, so they must keep their exact values. They are compared as unsigned
// because a value such as 0xe140a4f5 is negative as an int32_t.
TEST(ObjectModel, ClassIdsAreStringHashes) {
    EXPECT_EQ(static_cast<uint32_t>(Smart::getClassTypeID()), 0xe140a4f5u);
    EXPECT_EQ(static_cast<uint32_t>(Object::getClassTypeID()), 0x3f697993u);
    EXPECT_EQ(static_cast<uint32_t>(java::lang::String::getClassTypeID()), 0x473e3665u);
    EXPECT_EQ(static_cast<uint32_t>(Runnable::getClassTypeID()), 0x36fc6471u);
    EXPECT_EQ(static_cast<uint32_t>(java::lang::Class::getClassTypeID()), 0xe05eb8a4u);
    EXPECT_EQ(static_cast<uint32_t>(vx::classId("java.lang.Thread")), 0x4849e45eu);
    EXPECT_EQ(static_cast<uint32_t>(vx::classId("java.lang.Runtime")), 0x6d23c404u);
}

TEST(ObjectModel, ArrayConversionsNeedTheSameElementType) {
    JavaPtr<JArray<int>> ints(new JArray<int>(2));
    JavaPtr<JArray<short>> shorts = ints;
    JavaPtr<JArray<signed char>> bytes = ints;
    EXPECT_EQ(shorts, nullptr);
    EXPECT_EQ(bytes, nullptr);
    // Both refused conversions left the count alone; only ints holds the array.
    EXPECT_EQ(ints->getRefCount(), 1);

    JavaPtr<Object> asObject = ints;
    ASSERT_NE(asObject, nullptr);
    EXPECT_EQ(ints->getRefCount(), 2);
    JavaPtr<JArray<int>> back = asObject;
    EXPECT_EQ(back.get(), ints.get());

    // All arrays of references share one id.
    JavaPtr<JArray<JavaPtr<java::lang::String>>> strings(
        new JArray<JavaPtr<java::lang::String>>(1));
    JavaPtr<Object> stringsAsObject = strings;
    // The conversion succeeds although the elements were declared as String, so success here says
    // nothing about the element class.
    JavaPtr<JArray<JavaPtr<Object>>> objects = stringsAsObject;
    EXPECT_NE(objects, nullptr);
    JavaPtr<JArray<int>> notInts = stringsAsObject;
    EXPECT_EQ(notInts, nullptr);
}

TEST(ObjectModel, EachHolderAddsExactlyOne) {
    JavaPtr<Link> target(new Link());
    EXPECT_EQ(target->getRefCount(), 1);  // the local
    JavaPtr<JArray<JavaPtr<Link>>> slots(new JArray<JavaPtr<Link>>(3));
    (*slots)[1] = target;
    EXPECT_EQ(target->getRefCount(), 2);  // + array slot
    JavaPtr<Link> holder(new Link());
    holder->next = target;
    EXPECT_EQ(target->getRefCount(), 3);  // + field
    {
        JavaPtr<Link> local = target;
        EXPECT_EQ(target->getRefCount(), 4);  // + local
    }
    EXPECT_EQ(target->getRefCount(), 3);
    // Dropping the last reference to the array destroys its slots, and slot 1 gives back its
    // reference: 3 becomes 2, the local and the field.
    slots = nullptr;
    EXPECT_EQ(target->getRefCount(), 2);
}

TEST(ObjectModel, ReleasingAChainDestroysEachLinkOnce) {
    std::vector<std::string> log;
    {
        JavaPtr<Link> head(new Link(&log, "a"));
        head->next = JavaPtr<Link>(new Link(&log, "b"));
        head->next->next = JavaPtr<Link>(new Link(&log, "c"));
    }
    // The inner parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

// During destruction the count holds a marker instead of a number. If a temporary reference could
// move it back to zero, dropping that reference would start a second destruction.
TEST(ObjectModel, CountReadsDyingInsideTheDestructor) {
    int32_t seen = 0;
    int32_t withReference = 0;
    {
        JavaPtr<Link> link(new Link());
        link->countSeen = &seen;
        link->countWithReference = &withReference;
    }
    EXPECT_EQ(seen, Smart::DYING);
    EXPECT_EQ(withReference, Smart::DYING);
}

TEST(ObjectModel, AssigningAPointerItsOwnSuccessor) {
    std::vector<std::string> log;
    JavaPtr<Link> p(new Link(&log, "first"));
    p->next = JavaPtr<Link>(new Link(&log, "second"));
    p->next->next = JavaPtr<Link>(new Link(&log, "third"));
    // The new reference has to be taken before the old one is dropped. In the other order,
    // destroying "first" would destroy "second" while it is being assigned.
    p = p->next;  // the old head holds the only reference to the source
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, "second");
    // Between the two steps "second" is held twice, by p and by the old head's field; the field
    // went away with "first", which leaves 1.
    EXPECT_EQ(p->getRefCount(), 1);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    p = p->next;
    EXPECT_EQ(p->name, "third");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST(ObjectModel, SelfAssignmentKeepsTheCount) {
    JavaPtr<Link> p(new Link());
    JavaPtr<Link> other = p;
    auto& alias = p;
    // Assigning through the alias is a true self-assignment. The count must stay at 2, for p and
    // other; a missing take or release would show as 1 or 3.
    p = alias;
    EXPECT_EQ(p->getRefCount(), 2);
    p = other;  // another reference to the same object
    EXPECT_EQ(p->getRefCount(), 2);
}

TEST(ObjectModel, ArraysOfLengthZeroAndBelow) {
    JArray<int> empty(0);
    // A negative length is accepted and kept as given, with no storage behind it, so a null data
    // pointer goes with lengths of zero and below.
    JArray<int> negative(-3);
    EXPECT_EQ(empty.length, 0);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(negative.length, -3);
    EXPECT_EQ(negative.data, nullptr);

    // New elements start as zero or null, with no filling by the caller.
    JArray<long long> zeros(5);
    JArray<JavaPtr<Object>> nulls(4);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(zeros[i], 0);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(nulls[i], nullptr);
    }
}

TEST(ObjectModel, ResizeKeepsTheArrayObject) {
    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(2));
    (*bytes)[1] = 7;
    // A raw pointer takes no reference; it only serves to show that resizing replaces the storage
    // inside the array object, so existing holders see the new length.
    JArray<signed char>* same = bytes.get();
    bytes->resize(100);
    EXPECT_EQ(bytes.get(), same);
    EXPECT_EQ(bytes->length, 100);
    EXPECT_EQ((*bytes)[1], 7);
    EXPECT_EQ((*bytes)[99], 0);

    JavaPtr<Link> held(new Link());
    JavaPtr<JArray<JavaPtr<Link>>> refs(new JArray<JavaPtr<Link>>(1));
    (*refs)[0] = held;
    refs->resize(2);
    EXPECT_EQ((*refs)[0], held);
    // One reference for held and one for the slot: moving the elements to new storage neither adds
    // nor loses a count.
    EXPECT_EQ(held->getRefCount(), 2);
    // Slots cut off by shrinking release what they held.
    refs->resize(0);
    EXPECT_EQ(held->getRefCount(), 1);
}

// Without an override, equality is identity, so two fresh objects differ, and null is unequal
// rather than an error.
TEST(ObjectModel, EqualsIsIdentityAndClassObjectIsNameless) {
    JavaPtr<Object> a = jnew<Object>();
    JavaPtr<Object> b = jnew<Object>();
    EXPECT_TRUE(a->equals(a));
    EXPECT_FALSE(a->equals(b));
    EXPECT_FALSE(a->equals(nullptr));
    EXPECT_STREQ(a->getClass()->toString()->val(), "void");
    JavaPtr<java::lang::String> name = a->getClass()->getName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->length(), 0);
    EXPECT_STREQ(a->toString()->val(), "OBJECT");
}

// Counts constructions done through the registry.
class Registered : public Object {
  public:
    VX_CLASS(Registered, Object, "vaultrix.test.Registered")
    Registered* VELMinvokeconstructor() {
        // A reference taken and dropped in the body must not destroy the object.
        JavaPtr<Registered> self(this);
        // Only the constructor body sets this flag, so a true value proves that the second
        // construction phase ran.
        constructed = true;
        return this;
    }
    bool constructed = false;
};

TEST(ObjectModel, RegistryCreatesByDottedName) {
    // The registry stores a function that makes the object, so a class can be created from its
    // name alone once it has been registered.
    java::lang::Class::registerClass("vaultrix.test.Registered",
                                     [] { return JavaPtr<Object>(jnew<Registered>()); });
    JavaPtr<java::lang::String> name(new java::lang::String("vaultrix.test.Registered"));
    JavaPtr<java::lang::Class> cls = java::lang::Class::forName(name);
    ASSERT_NE(cls, nullptr);
    JavaPtr<Registered> first = cls->newInstance();
    JavaPtr<Registered> second = cls->newInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->constructed);
    // The references taken by the body, the factory and the conversion are all gone; first is the
    // single holder.
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_NE(first, second);
    EXPECT_FALSE(cls->isInterface());
    EXPECT_STREQ(cls->toString()->val(), "class vaultrix.test.Registered");

    JavaPtr<java::lang::String> unknown(new java::lang::String("vaultrix.test.Nobody"));
    // An unknown or null name gives null here, not an exception, so callers must check the result.
    EXPECT_EQ(java::lang::Class::forName(unknown), nullptr);
    EXPECT_EQ(java::lang::Class::forName(nullptr), nullptr);
    // The registry outlives this test, so the entry is taken out again, and the next lookup
    // confirms it.
    java::lang::Class::unregisterClass("vaultrix.test.Registered");
    EXPECT_EQ(java::lang::Class::forName(name), nullptr);
}

class ThrowingBody : public Object {
  public:
    VX_CLASS(ThrowingBody, Object, "vaultrix.test.ThrowingBody")
    ThrowingBody* VELMinvokeconstructor(int value) {
        // The throw comes when the object already exists but its body has not finished, so jnew
        // has to clean up on the way out.
        if (value < 0) {
            throw java::lang::Exception();
        }
        return this;
    }
};

TEST(ObjectModel, ConstructorBodyThatThrowsLeavesNothingBehind) {
    EXPECT_THROW(jnew<ThrowingBody>(-1), java::lang::Exception);
    EXPECT_EQ(jnew<ThrowingBody>(1)->getRefCount(), 1);
}

}  // namespace

// Storage that cannot be had is an OutOfMemoryError, never an array without
// storage. A child process limits its address space to 4 GiB and asks for
// 8 GiB of ints, 32 GiB of references and a resize to 8 GiB.
TEST(ObjectModel, ArrayStorageThatCannotBeHadThrowsOutOfMemoryError) {
#if defined(VX_ASAN) || defined(VX_TSAN)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#else
    // In this style the child runs the test program afresh instead of going on from a plain fork,
    // which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto refusedAll = [] {
        // The limit applies to the child process alone, because the lambda is called inside
        // EXPECT_EXIT.
        rlimit space{4ull << 30, 4ull << 30};
        setrlimit(RLIMIT_AS, &space);
        int refused = 0;
        try {
            JArray<int> ints(INT32_MAX);
        } catch (java::lang::OutOfMemoryError&) {
            ++refused;
        }
        try {
            JArray<JavaPtr<java::lang::Object>> references(INT32_MAX);
        } catch (java::lang::OutOfMemoryError&) {
            ++refused;
        }
        // Allocated while there is room, so that the resize below has contents to preserve.
        JArray<int> small(4);
        small[3] = 7;
        try {
            small.resize(INT32_MAX);
        } catch (java::lang::OutOfMemoryError&) {
            // A refused resize counts only if the old length and contents are intact, so new
            // storage must be obtained before the old is given up.
            refused += small.length == 4 && small[3] == 7 ? 1 : 0;
        }
        // Leaves at once, without running destructors or exit handlers in the limited process. The
        // code is 0 only if all three requests were refused.
        std::_Exit(refused == 3 ? 0 : 1);
    };
    EXPECT_EXIT(refusedAll(), ::testing::ExitedWithCode(0), "");
#endif
}
