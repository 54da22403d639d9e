// Music files are the user's own outside data: any bytes are recognised as one
// kind or none, and the title read from them is valid, printable UTF-8 of at
// most MAX_TITLE_BYTES, never a crash or a read past the bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/MusicTags.h"

namespace {

bool validPrintableUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        size_t length = b < 0x80             ? 1
                        : (b & 0xE0) == 0xC0 ? 2
                        : (b & 0xF0) == 0xE0 ? 3
                        : (b & 0xF8) == 0xF0 ? 4
                                             : 0;
        if (length == 0 || i + length > text.size() || (length == 1 && b < 0x20)) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::MusicTags::MemorySource file(
        std::string_view(reinterpret_cast<const char*>(data), size));
    platform::MusicTags::Kind kind = platform::MusicTags::kindOf(file);
    std::string title = platform::MusicTags::title(file, kind);
    if (kind == platform::MusicTags::Kind::None && !title.empty()) {
        std::abort();  // nothing is read from an unrecognised file
    }
    if (title.size() > platform::MusicTags::MAX_TITLE_BYTES || !validPrintableUtf8(title) ||
        (!title.empty() && (title.front() == ' ' || title.back() == ' '))) {
        std::abort();
    }
    return 0;
}
