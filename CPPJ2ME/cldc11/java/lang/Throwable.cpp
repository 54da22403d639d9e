#include "java/lang/Throwable.h"

#include <cstdio>

#include "java/lang/String.h"

namespace java::lang {

static_assert(static_cast<uint32_t>(Throwable::getClassTypeID()) == 0x612cf26cu);

Throwable::~Throwable() = default;

JavaPtr<String> Throwable::toString() {
    if (message == nullptr) {
        return JavaPtr<String>(new String());
    }
    return JavaPtr<String>(new String(":")) + message;
}

JavaPtr<String> Throwable::getMessage() {
    return message;
}

void Throwable::printStackTrace() {
    // Until the console stream exists: the same bytes on standard output.
    JavaPtr<String> text = toString();
    const char* bytes = text->val();
    std::fputs(bytes != nullptr ? bytes : "", stdout);
    std::fputc('\n', stdout);
}

}  // namespace java::lang
