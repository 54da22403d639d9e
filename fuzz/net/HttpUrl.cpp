// Fuzzes the URL parse of an HTTP connection: any text must give parts that
// are pieces of it (or null), or a NumberFormatException for a port beyond
// the int range. Input: the URL text, one unit per byte.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "JArray.h"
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

std::string bytesOf(const JavaPtr<java::lang::String>& text) {
    std::string out;
    for (int32_t i = 0; text != nullptr && i < text->length(); ++i) {
        out.push_back(static_cast<char>(text->charAt(i)));
    }
    return out;
}

void checkPiece(const std::string& url, const JavaPtr<java::lang::String>& part) {
    check(part == nullptr || url.find(bytesOf(part)) != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string url(reinterpret_cast<const char*>(data), size);
    JavaPtr<JArray<unsigned short>> units(new JArray<unsigned short>(static_cast<int32_t>(size)));
    for (size_t i = 0; i < size; ++i) {
        (*units)[static_cast<int32_t>(i)] = data[i];
    }
    JavaPtr<java::lang::String> text(new java::lang::String(units));
    try {
        JavaPtr<HttpConnectionImpl> connection = jnew<HttpConnectionImpl>(text);
        check(bytesOf(connection->getURL()) == url);
        for (const auto& part :
             {connection->getProtocol(), connection->getHost(), connection->getFile(),
              connection->getQuery(), connection->getRef()}) {
            checkPiece(url, part);
        }
        connection->getPort();
    } catch (const java::lang::NumberFormatException&) {
        // a port beyond the int range
    }
    return 0;
}
