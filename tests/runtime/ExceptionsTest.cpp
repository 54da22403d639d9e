// The exception tree: ids, catching by base class, text of exceptions.
#include <gtest/gtest.h>

#include "java/io/EOFException.h"
#include "java/io/IOException.h"
#include "java/io/UTFDataFormatException.h"
#include "java/lang/ArrayIndexOutOfBoundsException.h"
#include "java/lang/IllegalMonitorStateException.h"
#include "java/lang/IllegalStateException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/NumberFormatException.h"
#include "java/lang/OutOfMemoryError.h"
#include "java/lang/String.h"
#include "java/lang/UnsupportedOperationException.h"
#include "java/util/NoSuchElementException.h"

namespace {

using namespace java::lang;

// castAsTypeID answers an id from the object's class chain with the object's own address and a
// foreign id with nullptr, so both outcomes are checked on one exception.
TEST(Exceptions, NumberFormatExceptionAnswersItsChainOfIds) {
    NumberFormatException e;
    // Kept unsigned because two of the values exceed 0x7FFFFFFF; the cast at the call passes the
    // same 32 bits as a signed id.
    const uint32_t answered[] = {0x61d1f6bb, 0xed7c0690, 0x85c070ab,
                                 0x0455697b, 0x612cf26c, 0x3f697993};
    for (uint32_t id : answered) {
        EXPECT_EQ(e.castAsTypeID(static_cast<int32_t>(id)), static_cast<void*>(&e))
            << std::hex << id;
    }
    // The cast to Smart* yields the address of the base part, which is what a caller asking for
    // that id will use.
    EXPECT_EQ(e.castAsTypeID(Smart::getClassTypeID()), static_cast<Smart*>(&e));
    // A sibling class and an unrelated branch must both miss, or a cast by id would hand out a
    // pointer of the wrong type.
    EXPECT_EQ(e.castAsTypeID(IllegalStateException::getClassTypeID()), nullptr);
    EXPECT_EQ(e.castAsTypeID(java::io::IOException::getClassTypeID()), nullptr);
}

// E must be default constructible. The second handler keeps a type outside the Exception branch
// from escaping and ending the test.
template <class E>
bool caughtAsException() {
    try {
        throw E();
    } catch (Exception&) {
        return true;
    } catch (...) {
        return false;
    }
}

TEST(Exceptions, ExceptionCatchesEveryRuntimeException) {
    EXPECT_TRUE(caughtAsException<java::io::EOFException>());
    EXPECT_TRUE(caughtAsException<java::io::UTFDataFormatException>());
    EXPECT_TRUE(caughtAsException<NumberFormatException>());
    EXPECT_TRUE(caughtAsException<IllegalMonitorStateException>());
    EXPECT_TRUE(caughtAsException<ArrayIndexOutOfBoundsException>());
    EXPECT_TRUE(caughtAsException<NullPointerException>());
    EXPECT_TRUE(caughtAsException<java::util::NoSuchElementException>());
    EXPECT_TRUE(caughtAsException<UnsupportedOperationException>());
    // The counterexample: an Error is thrown past catch (Exception&) and lands in the catch-all,
    // which also shows that the helper can answer false.
    EXPECT_FALSE(caughtAsException<OutOfMemoryError>());
}

TEST(Exceptions, IOExceptionCatchesItsSubclassesOnly) {
    auto caughtAsIO = [](auto thrower) {
        try {
            thrower();
        } catch (java::io::IOException&) {
            return true;
        } catch (...) {
            return false;
        }
        // Reached only if the thrower returns normally, which counts as not caught.
        return false;
    };
    EXPECT_TRUE(caughtAsIO([] { throw java::io::EOFException(); }));
    EXPECT_TRUE(caughtAsIO([] { throw java::io::UTFDataFormatException(); }));
    EXPECT_FALSE(caughtAsIO([] { throw RuntimeException(); }));
}

TEST(Exceptions, TextIsEmptyAndMessageNull) {
    IndexOutOfBoundsException e;
    EXPECT_EQ(e.getMessage(), nullptr);
    // toString() is dereferenced unchecked, so it has to return a String object even when
    // getMessage() is null.
    EXPECT_EQ(e.toString()->length(), 0);
    EXPECT_EQ(e.getRefCount(), 0);  // never held by a counted reference
}

TEST(Exceptions, PrintStackTraceWritesOneEmptyLine) {
    // Capturing stays on until GetCapturedStdout() ends it, so the two calls must stay paired
    // around the printing.
    testing::internal::CaptureStdout();
    RuntimeException().printStackTrace();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
}

}  // namespace
