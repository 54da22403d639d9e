// Headless scripts are files a developer writes: any bytes either parse or are
// refused with a line number, never crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/HeadlessScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto script = platform::HeadlessScript::parse(
        std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!script && error.rfind("line ", 0) != 0) {
        std::abort();  // every refusal names its line
    }
    return 0;
}
