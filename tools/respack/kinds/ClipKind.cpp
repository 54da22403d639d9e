/*
 * Checks that a file opens as sound, then stores its bytes unchanged. isSound lets libsndfile read
 * the bytes from memory through the callbacks below, which share one MemoryFile and its position.
 * encode hands the actual encoding to BlobKind.
 */
#include "kinds/ClipKind.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "kinds/BlobKind.h"

namespace tools::respack {

namespace {

// libsndfile's virtual I/O over a byte vector.
struct MemoryFile {
    // Borrowed, so the vector must outlive the open sound.
    const std::vector<uint8_t>* bytes;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* user) {
    return sf_count_t(static_cast<MemoryFile*>(user)->bytes->size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t size = sf_count_t(f->bytes->size());
    sf_count_t to = whence == SEEK_SET   ? offset
                    : whence == SEEK_CUR ? f->position + offset
                                         : size + offset;
    // Clamping keeps the position within 0 to size, which memoryRead relies on for a count of
    // bytes left that is not negative.
    f->position = std::clamp<sf_count_t>(to, 0, size);
    return f->position;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t left = sf_count_t(f->bytes->size()) - f->position;
    // A read past the end is cut short: 100 bytes asked for with 30 left copies and returns 30.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    if (n > 0) {
        std::memcpy(out, f->bytes->data() + f->position, size_t(n));
    }
    f->position += n;
    return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

}  // namespace

bool ClipKind::serves(const std::string& typeWord) const {
    return typeWord == "clip";
}

bool ClipKind::isSound(const std::vector<uint8_t>& bytes) {
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    MemoryFile file{&bytes};
    // libsndfile wants the format field zero before opening a file to read, except for raw data.
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (sound == nullptr) {
        return false;
    }
    sf_close(sound);
    // sf_open_virtual filled info, a local struct, so it is still valid after the close.
    return info.frames > 0 && info.channels > 0 && info.samplerate > 0;
}

Encoded ClipKind::encode(const nlohmann::json& entry, const SourceContext& source,
                         const std::string& who) const {
    if (!entry.contains("file")) {
        throw BuildError(who + ": a clip takes a \"file\"");
    }
    const std::string file = entry.at("file").get<std::string>();
    if (!isSound(source.readFile(file, who))) {
        throw BuildError(who + ": \"" + file + "\" is not a sound libsndfile can read");
    }
    // BlobKind reads the file again from this entry and applies its own size limit, which counts
    // four bytes more than the clip.
    nlohmann::json framed = {{"type", "blob-wh"}, {"file", file}, {"width", 0}, {"height", 0}};
    return BlobKind().encode(framed, source, who);
}

}  // namespace tools::respack
