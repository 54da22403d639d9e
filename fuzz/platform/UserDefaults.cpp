// The defaults file can be damaged on disk: any bytes parse or are refused;
// what parses formats back to a text that parses to the same entries.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/UserDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::UserDefaults;
    std::string error;
    auto entries =
        UserDefaults::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!entries) {
        return 0;
    }
    auto again = UserDefaults::parse(UserDefaults::format(*entries), error);
    if (!again || *again != *entries) {
        std::abort();
    }
    return 0;
}
