// The audio file-stream parser: recognises a clip from its bytes alone (WAVE and
// AIFF linear PCM and Ogg Vorbis through libsndfile, MPEG layer III with or
// without an ID3 tag through libmpg123) and reports, inside parseBytes and on
// the calling thread: DATA_FORMAT, BYTE_COUNT, READY_TO_PRODUCE_PACKETS, then
// the clip's data to the packets listener in calls of at most CHUNK_BYTES.
// PCM data arrives as native-endian 16-bit samples, interleaved ('lpcm', 16
// bits per channel whatever the file holds); Ogg and MP3 data arrive as the
// file's own bytes, one packet a call, for an AudioQueue to decode once.
// Anything else reports no property and parseBytes answers UNSUPPORTED.
// decode() turns a whole Ogg or MP3 clip into 16-bit PCM. No state is shared:
// any thread, one clip object per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class AudioClip {
  public:
    // Format ids (four-character codes).
    static constexpr uint32_t FORMAT_LINEAR_PCM = 0x6c70636d;    // 'lpcm'
    static constexpr uint32_t FORMAT_VORBIS = 0x766f7262;        // 'vorb'
    static constexpr uint32_t FORMAT_MPEG_LAYER_3 = 0x2e6d7033;  // '.mp3'
    // Format flags of the PCM data handed out.
    static constexpr uint32_t FLAG_SIGNED_INTEGER = 0x4;
    static constexpr uint32_t FLAG_PACKED = 0x8;
    // Property ids.
    static constexpr uint32_t READY_TO_PRODUCE_PACKETS = 0x72656479;  // 'redy'
    static constexpr uint32_t BYTE_COUNT = 0x62636e74;                // 'bcnt'
    static constexpr uint32_t DATA_FORMAT = 0x64666d74;               // 'dfmt'
    // parseBytes results.
    static constexpr int32_t UNSUPPORTED = 0x7479703f;  // 'typ?'
    static constexpr int32_t TOO_LARGE = 0x6c72673f;    // 'lrg?'

    // The largest packets call, in bytes.
    static constexpr uint32_t CHUNK_BYTES = 64 * 1024;
    // The largest clip accepted, as file bytes and as decoded 16-bit PCM bytes.
    static constexpr size_t MAX_CLIP_BYTES = size_t(64) << 20;

    struct Format {
        double sampleRate = 0;  // frames per second
        uint32_t formatId = 0;
        uint32_t formatFlags = 0;
        uint32_t bytesPerPacket = 0;  // 0: variable (Ogg, MP3)
        uint32_t framesPerPacket = 0;
        uint32_t bytesPerFrame = 0;
        uint32_t channelsPerFrame = 0;
        uint32_t bitsPerChannel = 0;
    };
    // Where one packet lies in the data of a packets call.
    struct PacketDescription {
        int64_t startOffset = 0;  // bytes from the start of the call's data
        uint32_t variableFramesInPacket = 0;
        uint32_t dataByteSize = 0;
    };
    static_assert(sizeof(PacketDescription) == 16, "packet descriptions are 16 bytes");

    // Whole clips decoded to PCM.
    struct Pcm {
        std::vector<int16_t> samples;  // interleaved
        uint32_t channels = 0;
        uint32_t sampleRate = 0;
    };

    using PropertyListener = void (*)(void* clientData, AudioClip& clip, uint32_t propertyId);
    // descriptions is null for PCM data.
    using PacketsListener = void (*)(void* clientData, uint32_t numberBytes, uint32_t numberPackets,
                                     const void* inputData, const PacketDescription* descriptions);

    AudioClip(void* clientData, PropertyListener properties, PacketsListener packets);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Parses a whole clip; every listener runs inside this call. 0, UNSUPPORTED
    // (nothing reported) or TOO_LARGE.
    int32_t parseBytes(const void* data, size_t length);

    const Format& dataFormat() const { return format_; }
    uint64_t byteCount() const { return byteCount_; }

    // Decodes a whole Ogg Vorbis or MP3 clip (format id as reported) to 16-bit
    // PCM; false for anything it cannot decode or that decodes to nothing.
    static bool decode(uint32_t formatId, const void* data, size_t length, Pcm& out);

  private:
    void report(uint32_t propertyId);
    void deliverPcm(const Pcm& pcm);
    void deliverFileBytes(const uint8_t* data, size_t length);

    void* clientData_;
    PropertyListener properties_;
    PacketsListener packets_;
    Format format_;
    uint64_t byteCount_ = 0;
};

}  // namespace platform
