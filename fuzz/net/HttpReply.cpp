// Fuzzes the capture of a reply header and every getter that reads it (no
// socket): status code and message, fields by index and by name, ints,
// lengths and the three date forms. Input: the header lines (LF-separated)
// up to the first NUL byte, the body after it. Every getter must end with a
// value or one of its documented exceptions; the body must read back whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "JArray.h"
#include "java/io/InputStream.h"
#include "java/lang/NumberFormatException.h"
#include "java/lang/String.h"
#include "javax/microedition/io/HttpConnectionImpl.h"

using javax::microedition::io::HttpConnectionImpl;

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

JavaPtr<java::lang::String> literal(const char* text) {
    return JavaPtr<java::lang::String>(new java::lang::String(text));
}

template <class Read>
void tolerateNumberErrors(Read read) {
    try {
        read();
    } catch (const java::lang::NumberFormatException&) {
    }
}

void readEveryField(HttpConnectionImpl& connection) {
    tolerateNumberErrors([&] { connection.getResponseCode(); });
    connection.getResponseMessage();
    for (int32_t i = -1;; ++i) {
        JavaPtr<java::lang::String> key = connection.getHeaderFieldKey(i);
        JavaPtr<java::lang::String> value = connection.getHeaderField(i);
        if (i >= 0 && key == nullptr) {
            check(value == nullptr);
            break;
        }
        if (key == nullptr) {
            continue;
        }
        check(value != nullptr);
        check(connection.getHeaderField(key) != nullptr);
        connection.getHeaderFieldInt(key, -5);
        tolerateNumberErrors([&] { connection.getHeaderFieldDate(key, -5); });
    }
    connection.getLength();
    connection.getType();
    connection.getEncoding();
    tolerateNumberErrors([&] { connection.getDate(); });
    tolerateNumberErrors([&] { connection.getExpiration(); });
    tolerateNumberErrors([&] { connection.getLastModified(); });
    connection.getHeaderFieldDate(literal("no-such-field"), 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const void* nul = std::memchr(data, 0, size);
    size_t headerSize =
        nul == nullptr ? size : static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);
    const uint8_t* body = nul == nullptr ? nullptr : data + headerSize + 1;
    size_t bodySize = nul == nullptr ? 0 : size - headerSize - 1;
    JavaPtr<HttpConnectionImpl> connection = jnew<HttpConnectionImpl>(literal("http://h/"));
    connection->acceptReply(data, headerSize, body, bodySize);
    check(connection->getState() == HttpConnectionImpl::STATE_CONNECTED);
    readEveryField(*connection);
    JavaPtr<java::io::InputStream> in = connection->openInputStream();
    check(in->available() == static_cast<int32_t>(bodySize));
    for (size_t i = 0; i < bodySize; ++i) {
        check(in->read() == body[i]);
    }
    check(in->read() == -1);
    return 0;
}
