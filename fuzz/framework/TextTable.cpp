// Fuzz target: the string table of a locale, read by localization::Text from
// its own resource file, then every text filled as a template and broken into
// lines. Input: byte 0 the line width, byte 1 the argument count (0 to 9),
// the rest the string-table bytes (count, then 16-bit-length texts).
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/RM.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/lang/Class.h"
#include "java/lang/String.h"
#include "java/lang/StringBuffer.h"
#include "localization/Text.h"

namespace {

std::vector<uint8_t>& ownFile() {
    static std::vector<uint8_t> bytes;
    return bytes;
}

JavaPtr<java::io::InputStream> open(const JavaPtr<java::lang::String>& path) {
    if (std::strcmp(path->val(), "/r287.bin") != 0) {
        return nullptr;
    }
    JavaPtr<JArray<signed char>> bytes(
        new JArray<signed char>(static_cast<int32_t>(ownFile().size())));
    std::memcpy(bytes->data, ownFile().data(), ownFile().size());
    return jnew<java::io::ByteArrayInputStream>(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using localization::Text;
    if (size < 2 || size > 60000) {
        return 0;
    }
    static bool ready = [] {
        core::RM::RM_globalStaticCreate();
        Text::Text_globalStaticCreate();
        java::lang::Class::setResourceOpener(&open);
        return true;
    }();
    (void)ready;
    int width = data[0];
    int argc = data[1] % 10;
    size_t body = size - 2;
    // An own file holding the table as one byte row (type 2).
    ownFile() = {2, static_cast<uint8_t>(body >> 8), static_cast<uint8_t>(body), 0, 1};
    ownFile().insert(ownFile().end(), data + 2, data + size);
    core::RM::dropAll();
    Text::resetForTests(nullptr);
    Text::setLocale(0);

    Text::Strings args(new JArray<Text::StringRef>(argc));
    for (int i = 0; i < argc; ++i) {
        (*args)[i] = i % 3 == 2 ? nullptr : Text::t(i);
    }
    for (int id = 0; id < 64 && Text::t(id) != nullptr; ++id) {
        auto sb = jnew<java::lang::StringBuffer>(Text::t(id));
        Text::formatString(sb, args);
        Text::setString(id, sb->toString());
        Text::breakLine(id, -1, width);
        Text::getStringWidth(id, -1);
        Text::getStringHeight(id, -1);
    }
    Text::formatAsTime(width * 12345);
    Text::formatAsDistance(width * 777);
    return 0;
}
