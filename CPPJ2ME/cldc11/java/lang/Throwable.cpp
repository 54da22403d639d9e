/*
 * Builds a throwable's text from its message, which printStackTrace writes to System.out.
 */
#include "java/lang/Throwable.h"

#include "java/io/PrintStream.h"
#include "java/lang/String.h"
#include "java/lang/System.h"

namespace java::lang {

static_assert(static_cast<uint32_t>(Throwable::getClassTypeID()) == 0x612cf26cu);

Throwable::~Throwable() = default;

JavaPtr<String> Throwable::toString() {
    if (message == nullptr) {
        return JavaPtr<String>(new String());
    }
    // A message "x" gives ":x", with no class name before the colon.
    return JavaPtr<String>(new String(":")) + message;
}

JavaPtr<String> Throwable::getMessage() {
    return message;
}

void Throwable::printStackTrace() {
    System::out->println(toString());
}

}  // namespace java::lang
