// Clips are outside data (the game's packs, later the user's music): any bytes
// either parse into a format, a byte count and packets that add up to it, or
// report nothing at all; compressed clips decode or fail, never crash.
#include <cstdint>
#include <cstdlib>

#include "platform/AudioClip.h"

namespace {

struct Seen {
    int properties = 0;
    bool ready = false;
    uint64_t packetBytes = 0;
};

void onProperty(void* client, platform::AudioClip&, uint32_t id) {
    auto* seen = static_cast<Seen*>(client);
    ++seen->properties;
    seen->ready |= id == platform::AudioClip::READY_TO_PRODUCE_PACKETS;
}

void onPackets(void* client, uint32_t bytes, uint32_t packets, const void* data,
               const platform::AudioClip::PacketDescription* descriptions) {
    auto* seen = static_cast<Seen*>(client);
    if (!seen->ready || bytes == 0 || bytes > platform::AudioClip::CHUNK_BYTES || data == nullptr) {
        std::abort();
    }
    for (uint32_t i = 0; descriptions != nullptr && i < packets; ++i) {
        if (descriptions[i].startOffset < 0 ||
            uint64_t(descriptions[i].startOffset) + descriptions[i].dataByteSize > bytes) {
            std::abort();
        }
    }
    volatile uint8_t last = static_cast<const uint8_t*>(data)[bytes - 1];  // readable
    (void)last;
    seen->packetBytes += bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Seen seen;
    platform::AudioClip clip(&seen, &onProperty, &onPackets);
    int32_t result = clip.parseBytes(data, size);
    if (result != 0) {
        if (seen.properties != 0 || seen.packetBytes != 0) {
            std::abort();  // a refused clip reports nothing
        }
        return 0;
    }
    if (!seen.ready || seen.packetBytes != clip.byteCount()) {
        std::abort();
    }
    uint32_t id = clip.dataFormat().formatId;
    if (id != platform::AudioClip::FORMAT_LINEAR_PCM) {
        platform::AudioClip::Pcm pcm;
        if (platform::AudioClip::decode(id, data, size, pcm) &&
            pcm.samples.size() % pcm.channels != 0) {
            std::abort();
        }
    }
    return 0;
}
