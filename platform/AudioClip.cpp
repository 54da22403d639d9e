/*
 * Takes a whole sound clip from memory, recognises its container by its first bytes and hands its
 * format and data to two listener callbacks. PCM clips are decoded at once to 16-bit samples and
 * delivered as such. Vorbis and MP3 clips are opened only to check them and to read their rate and
 * channel count; their file bytes are then delivered as they came, and decode() turns such bytes
 * into samples when given them whole. libsndfile reads WAV, AIFF and Ogg through callbacks over
 * the memory block, while mpg123 is fed the MP3 bytes directly.
 */
#include "platform/AudioClip.h"

#include <mpg123.h>
#include <ogg/ogg.h>
#include <sndfile.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// A clip in memory as libsndfile's virtual file.
struct MemoryFile {
    // Borrowed, not copied: the clip's bytes must outlive the reader that uses this.
    const uint8_t* data;
    sf_count_t size;
    // Stays within 0..size; memoryRead relies on that to compute what is left.
    sf_count_t position;
};

sf_count_t memoryLength(void* user) {
    return static_cast<MemoryFile*>(user)->size;
}

// Any whence other than SEEK_CUR and SEEK_END counts from the start. With size 100 and position
// 90, an offset of +20 from the position finds 90 > 100 - 20 and lands on 100; an offset of -95
// finds 90 < 95 and lands on 0.
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->size : 0;
    // The offset may be anything a corrupt header says: clamp instead of overflowing.
    sf_count_t target;
    if (offset > 0 && base > file->size - offset) {
        target = file->size;
    } else if (offset < 0 && base < -offset) {
        target = 0;
    } else {
        target = base + offset;
    }
    file->position = std::clamp<sf_count_t>(target, 0, file->size);
    return file->position;
}

// A read past the end is cut short, and answers 0 at the end, which libsndfile takes as the end of
// the file.
sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t n = std::clamp<sf_count_t>(count, 0, file->size - file->position);
    std::memcpy(out, file->data + file->position, static_cast<size_t>(n));
    file->position += n;
    return n;
}

// Fills the write slot of the callback table; clips are opened with SFM_READ only.
sf_count_t memoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

SF_VIRTUAL_IO memoryIo = {&memoryLength, &memorySeek, &memoryRead, &memoryWrite, &memoryTell};

// The length is compared first, so a clip shorter than the tag answers false without reading
// beyond its end.
bool startsWith(const uint8_t* data, size_t length, size_t at, const char* text) {
    size_t n = std::strlen(text);
    return length >= at + n && std::memcmp(data + at, text, n) == 0;
}

enum class Container { None, Pcm, Ogg, Mp3 };

// Only picks which decoder to try; parseBytes still has that decoder confirm the content. Bytes 4
// to 7 of RIFF and FORM hold a size and are not looked at.
Container sniff(const uint8_t* data, size_t length) {
    if (startsWith(data, length, 0, "RIFF") && startsWith(data, length, 8, "WAVE")) {
        return Container::Pcm;
    }
    if (startsWith(data, length, 0, "FORM") &&
        (startsWith(data, length, 8, "AIFF") || startsWith(data, length, 8, "AIFC"))) {
        return Container::Pcm;
    }
    if (startsWith(data, length, 0, "OggS")) {
        return Container::Ogg;
    }
    if (startsWith(data, length, 0, "ID3") ||
        (length >= 2 && data[0] == 0xff && (data[1] & 0xe0) == 0xe0)) {
        return Container::Mp3;
    }
    return Container::None;
}

constexpr uint32_t MAX_CHANNELS = 8;
constexpr int MAX_SAMPLE_RATE = 384000;

// An open libsndfile reader over a clip in memory.
class SoundFile {
  public:
    // libsndfile keeps the address of file_ for as long as the handle is open, which is why the
    // object can be neither copied nor moved.
    SoundFile(const uint8_t* data, size_t length)
        : file_{data, static_cast<sf_count_t>(length), 0} {
        handle_ = sf_open_virtual(&memoryIo, SFM_READ, &info_, &file_);
    }
    ~SoundFile() {
        if (handle_ != nullptr) {
            sf_close(handle_);
        }
    }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Must be true before any other member is used. It also bounds what a header can claim, so the
    // block in readAll holds at most 4096 * 8 samples.
    bool open() const {
        return handle_ != nullptr && info_.channels >= 1 && info_.channels <= int(MAX_CHANNELS) &&
               info_.samplerate > 0 && info_.samplerate <= MAX_SAMPLE_RATE;
    }
    int major() const { return info_.format & SF_FORMAT_TYPEMASK; }
    int minor() const { return info_.format & SF_FORMAT_SUBMASK; }
    uint32_t channels() const { return uint32_t(info_.channels); }
    uint32_t sampleRate() const { return uint32_t(info_.samplerate); }

    // Every frame as 16-bit samples; false past MAX_CLIP_BYTES.
    bool readAll(std::vector<int16_t>& samples) {
        constexpr sf_count_t FRAMES_A_READ = 4096;
        std::vector<int16_t> block(size_t(FRAMES_A_READ) * channels());
        for (;;) {
            sf_count_t frames = sf_readf_short(handle_, block.data(), FRAMES_A_READ);
            if (frames <= 0) {
                return true;
            }
            size_t count = size_t(frames) * channels();
            // Checked before the block is appended, so samples never grows past the limit. A full
            // stereo block is 8192 samples, or 16384 bytes.
            if ((samples.size() + count) * sizeof(int16_t) > AudioClip::MAX_CLIP_BYTES) {
                return false;
            }
            samples.insert(samples.end(), block.begin(), block.begin() + long(count));
        }
    }

  private:
    MemoryFile file_;
    // Zeroed because libsndfile wants the format field to be 0 when it opens a file for reading.
    SF_INFO info_{};
    SNDFILE* handle_ = nullptr;
};

// A WAV or AIFF container may also hold compressed or floating-point audio; such clips are
// refused.
bool isLinearPcm(const SoundFile& file) {
    int major = file.major();
    int minor = file.minor();
    bool container = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_AIFF;
    bool linear = minor == SF_FORMAT_PCM_S8 || minor == SF_FORMAT_PCM_U8 ||
                  minor == SF_FORMAT_PCM_16 || minor == SF_FORMAT_PCM_24 ||
                  minor == SF_FORMAT_PCM_32;
    return container && linear;
}

// libsndfile leaks the Vorbis decoder's set-up when a stream's header packets
// are broken, so the three header packets of the first logical stream are
// checked here, with libvorbis itself, before libsndfile sees the clip.
bool vorbisHeadersValid(const uint8_t* data, size_t length) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* into = ogg_sync_buffer(&sync, long(length));
    if (into == nullptr) {
        ogg_sync_clear(&sync);
        return false;
    }
    std::memcpy(into, data, length);
    ogg_sync_wrote(&sync, long(length));
    ogg_stream_state stream;
    bool streamMade = false;
    // Both are initialised before the loop, so the clean-up below can clear them however the loop
    // ends.
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    int headers = 0;
    bool broken = false;
    ogg_page page;
    // Pages are taken until three headers have been accepted. Running out of pages, or a gap in
    // the page data, ends the loop with fewer than three, and the clip is refused.
    while (!broken && headers < 3 && ogg_sync_pageout(&sync, &page) == 1) {
        if (!streamMade) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamMade = true;
        }
        if (ogg_page_serialno(&page) != stream.serialno) {
            continue;  // another logical stream
        }
        broken = ogg_stream_pagein(&stream, &page) != 0;
        ogg_packet packet;
        while (!broken && headers < 3) {
            int got = ogg_stream_packetout(&stream, &packet);
            // The packet goes on in a later page, so fetch the next one. A header packet may span
            // pages, and one page may hold several packets.
            if (got == 0) {
                break;
            }
            broken = got < 0 || vorbis_synthesis_headerin(&info, &comment, &packet) != 0;
            headers += broken ? 0 : 1;
        }
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (streamMade) {
        ogg_stream_clear(&stream);
    }
    ogg_sync_clear(&sync);
    return !broken && headers == 3;
}

bool isVorbis(const SoundFile& file) {
    return file.major() == SF_FORMAT_OGG && file.minor() == SF_FORMAT_VORBIS;
}

// An mpg123 decoder fed a whole clip, producing 16-bit samples at the stream's
// own rate and channel count.
class Mp3Stream {
  public:
    Mp3Stream(const uint8_t* data, size_t length) {
        // mpg123_init is called once per process, even when several threads make their first
        // stream together.
        static std::once_flag initialised;
        std::call_once(initialised, [] { mpg123_init(); });
        handle_ = mpg123_new(nullptr, nullptr);
        if (handle_ == nullptr) {
            return;
        }
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Clears the accepted output formats, then allows only signed 16-bit, at every rate and in
        // mono or stereo. The decoder thus has no reason to resample or to emit another sample
        // type.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i) {
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        }
        if (mpg123_open_feed(handle_) != MPG123_OK ||
            mpg123_feed(handle_, data, length) != MPG123_OK) {
            return;
        }
        int encoding = 0;
        // Makes the decoder parse up to the first frame. On this and the earlier returns open_
        // stays false, and the destructor still frees the handle.
        if (mpg123_getformat(handle_, &rate_, &channels_, &encoding) != MPG123_OK) {
            return;
        }
        mpg123_frameinfo info{};
        open_ = mpg123_info(handle_, &info) == MPG123_OK && info.layer == 3 &&
                encoding == MPG123_ENC_SIGNED_16 && channels_ >= 1 && channels_ <= 2 && rate_ > 0;
    }
    ~Mp3Stream() {
        if (handle_ != nullptr) {
            mpg123_delete(handle_);
        }
    }
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    bool open() const { return open_; }
    uint32_t channels() const { return uint32_t(channels_); }
    uint32_t sampleRate() const { return uint32_t(rate_); }

    // Every sample as 16-bit; false past MAX_CLIP_BYTES or on a format change.
    bool readAll(std::vector<int16_t>& samples) {
        std::vector<unsigned char> block(16384);
        for (;;) {
            size_t done = 0;
            int result = mpg123_read(handle_, block.data(), block.size(), &done);
            if (samples.size() * sizeof(int16_t) + done > AudioClip::MAX_CLIP_BYTES) {
                return false;
            }
            // What a call decoded is kept before its result is looked at, so samples that arrive
            // along with a final or failing result are not lost.
            size_t count = done / sizeof(int16_t);
            if (count > 0) {
                size_t at = samples.size();
                samples.resize(at + count);
                std::memcpy(samples.data() + at, block.data(), count * sizeof(int16_t));
            }
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                mpg123_getformat(handle_, &rate, &channels, &encoding);
                // The samples form one run with a single rate and channel count, so a real change
                // ends the read. An announcement of the same format just goes on.
                if (rate != rate_ || channels != channels_) {
                    return false;
                }
            } else if (result != MPG123_OK) {
                return true;  // done, need more (all was fed) or a broken stream
            }
        }
    }

  private:
    mpg123_handle* handle_ = nullptr;
    long rate_ = 0;
    int channels_ = 0;
    bool open_ = false;
};

}  // namespace

AudioClip::AudioClip(void* clientData, PropertyListener properties, PacketsListener packets)
    : clientData_(clientData), properties_(properties), packets_(packets) {}

// Expects the whole clip in one call, since each call sniffs the container afresh. Answers 0 once
// everything is delivered; on an error code no listener has been called.
int32_t AudioClip::parseBytes(const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || length == 0) {
        return UNSUPPORTED;
    }
    if (length > MAX_CLIP_BYTES) {
        return TOO_LARGE;
    }
    Container container = sniff(bytes, length);
    if (container == Container::Pcm) {
        SoundFile file(bytes, length);
        if (!file.open() || !isLinearPcm(file)) {
            return UNSUPPORTED;
        }
        Pcm pcm;
        pcm.channels = file.channels();
        pcm.sampleRate = file.sampleRate();
        // The limit applies to the decoded size too: an 8-bit clip doubles when widened to 16
        // bits, so a file within the limit can still be too large here.
        if (!file.readAll(pcm.samples)) {
            return TOO_LARGE;
        }
        // Describes the decoded samples, not the file: a 24-bit stereo clip is reported as 16
        // bits, 2 channels and 4 bytes a frame. It must be set before the reports, as listeners
        // receive this object, and before deliverPcm, which reads bytesPerFrame.
        format_ = Format{double(pcm.sampleRate),
                         FORMAT_LINEAR_PCM,
                         FLAG_SIGNED_INTEGER | FLAG_PACKED,
                         2 * pcm.channels,
                         1,
                         2 * pcm.channels,
                         pcm.channels,
                         16};
        // The decoded size: 1000 stereo frames give 4000 bytes, whatever the file's own length.
        byteCount_ = pcm.samples.size() * sizeof(int16_t);
        report(DATA_FORMAT);
        report(BYTE_COUNT);
        report(READY_TO_PRODUCE_PACKETS);
        deliverPcm(pcm);
        return 0;
    }
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t formatId = 0;
    uint32_t framesPerPacket = 0;
    if (container == Container::Ogg) {
        if (!vorbisHeadersValid(bytes, length)) {
            return UNSUPPORTED;
        }
        SoundFile file(bytes, length);
        if (!file.open() || !isVorbis(file)) {
            return UNSUPPORTED;
        }
        channels = file.channels();
        rate = file.sampleRate();
        formatId = FORMAT_VORBIS;
    } else if (container == Container::Mp3) {
        Mp3Stream stream(bytes, length);
        if (!stream.open()) {
            return UNSUPPORTED;
        }
        channels = stream.channels();
        rate = stream.sampleRate();
        formatId = FORMAT_MPEG_LAYER_3;
        framesPerPacket = 1152;
    } else {
        return UNSUPPORTED;
    }
    // The zero fields have no fixed value in compressed data. Here the byte count is the length of
    // the file, because its bytes are delivered unchanged.
    format_ = Format{double(rate), formatId, 0, 0, framesPerPacket, 0, channels, 0};
    byteCount_ = length;
    report(DATA_FORMAT);
    report(BYTE_COUNT);
    report(READY_TO_PRODUCE_PACKETS);
    deliverFileBytes(bytes, length);
    return 0;
}

// Clears out first, then fills it. A false answer can still leave samples there, those read before
// the limit or a format change stopped the decoder, so callers must go by the result. An unknown
// formatId, or a clip that yields no samples, also answers false.
bool AudioClip::decode(uint32_t formatId, const void* data, size_t length, Pcm& out) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out = Pcm{};
    if (bytes == nullptr || length == 0 || length > MAX_CLIP_BYTES) {
        return false;
    }
    bool whole = false;
    if (formatId == FORMAT_VORBIS) {
        if (!vorbisHeadersValid(bytes, length)) {
            return false;
        }
        SoundFile file(bytes, length);
        if (!file.open() || !isVorbis(file)) {
            return false;
        }
        out.channels = file.channels();
        out.sampleRate = file.sampleRate();
        whole = file.readAll(out.samples);
    } else if (formatId == FORMAT_MPEG_LAYER_3) {
        Mp3Stream stream(bytes, length);
        if (!stream.open()) {
            return false;
        }
        out.channels = stream.channels();
        out.sampleRate = stream.sampleRate();
        whole = stream.readAll(out.samples);
    }
    // Whole frames only: a stream cut mid-frame keeps what decoded cleanly.
    if (out.channels > 0) {
        // With two channels, 7 samples become 6.
        out.samples.resize(out.samples.size() - out.samples.size() % out.channels);
    }
    return whole && !out.samples.empty();
}

void AudioClip::report(uint32_t propertyId) {
    if (properties_ != nullptr) {
        properties_(clientData_, *this, propertyId);
    }
}

void AudioClip::deliverPcm(const Pcm& pcm) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.samples.data());
    size_t total = pcm.samples.size() * sizeof(int16_t);
    uint32_t frameBytes = format_.bytesPerFrame;
    // Rounded down to whole frames so that no frame is split between two calls: at 6 bytes a
    // frame, a limit of 1000 would become 996. The divisor is not 0, since open() demanded at
    // least one channel.
    uint32_t chunk = CHUNK_BYTES - CHUNK_BYTES % frameBytes;
    for (size_t at = 0; at < total && packets_ != nullptr; at += chunk) {
        uint32_t n = uint32_t(std::min<size_t>(chunk, total - at));
        // The pointer leads into the caller's local sample buffer, so it is valid only during the
        // callback. PCM frames all have one size and need no packet descriptions.
        packets_(clientData_, n, n / frameBytes, bytes + at, nullptr);
    }
}

// Each chunk is passed as one packet, cut by size alone and not at MP3 frame or Ogg page borders.
// A receiver must join the chunks in order before decode() can use them. The last chunk holds what
// remains: 10 bytes over the chunk size make a second call with n = 10.
void AudioClip::deliverFileBytes(const uint8_t* data, size_t length) {
    for (size_t at = 0; at < length && packets_ != nullptr; at += CHUNK_BYTES) {
        uint32_t n = uint32_t(std::min<size_t>(CHUNK_BYTES, length - at));
        PacketDescription description{0, 0, n};
        packets_(clientData_, n, 1, data + at, &description);
    }
}

}  // namespace platform
