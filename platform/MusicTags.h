// Recognises a music file from its own bytes and reads its title tag, reading
// headers and tags only, never the audio: WAVE (LIST INFO INAM), AIFF/AIFC
// (NAME), FLAC and Ogg Vorbis (the Vorbis comment TITLE), MP3 (ID3v2 TIT2/TT2,
// else the ID3v1 title in the last 128 bytes). Files are outside data: every
// length is checked against what the source holds, chunk walks are bounded,
// and a title comes back as printable UTF-8 of at most MAX_TITLE_BYTES (an
// unreadable tag is no title). No state: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class MusicTags {
  public:
    enum class Kind { None, Wave, Aiff, Flac, OggVorbis, Mp3 };

    // Random access to a file's bytes.
    class Source {
      public:
        virtual ~Source() = default;
        virtual uint64_t size() const = 0;
        // Copies up to n bytes from offset; answers how many were copied.
        virtual size_t readAt(uint64_t offset, void* out, size_t n) const = 0;
    };
    // A source over bytes in memory (the caller keeps them alive).
    class MemorySource : public Source {
      public:
        explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
        uint64_t size() const override { return bytes_.size(); }
        size_t readAt(uint64_t offset, void* out, size_t n) const override;

      private:
        std::string_view bytes_;
    };

    static constexpr size_t MAX_TITLE_BYTES = 255;
    // The most of a tag block read to find the title.
    static constexpr size_t MAX_TAG_BYTES = 1 << 20;

    static Kind kindOf(const Source& file);
    // The title tag, or "" when the file has none that reads.
    static std::string title(const Source& file);
    static std::string title(const Source& file, Kind kind);
};

}  // namespace platform
