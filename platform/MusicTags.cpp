/*
 * Titles are found in two steps: the leading bytes of a file decide its kind, then a walker for
 * that kind steps through its chunks, blocks, pages or frames to the title field. The walkers
 * fetch bytes through readBytes, whose shortened result is how they notice the end of the data.
 * The text found is decoded to code points by the encoding its format uses, and cleanTitle turns
 * those into the final UTF-8. An empty string stands for "no title" throughout, so a damaged tag
 * and a missing one look alike to the caller.
 */
#include "platform/MusicTags.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Chunks or blocks looked at before a walk gives up.
constexpr int MAX_TAG_WALK = 256;
// How much of an Ogg stream holds its first two packets, at most.
constexpr size_t OGG_HEAD_BYTES = 64 * 1024;

using Bytes = std::vector<uint8_t>;

// The result is cut to the count the source really copied, so callers must test its size before
// they index into it; a read past the end gives an empty vector.
Bytes readBytes(const MusicTags::Source& file, uint64_t offset, size_t n) {
    Bytes out(n);
    out.resize(file.readAt(offset, out.data(), n));
    return out;
}

// The size test comes first, so a buffer too short for the text is a plain mismatch and never an
// overread.
bool hasAt(const Bytes& b, size_t at, const char* text) {
    size_t n = std::strlen(text);
    return b.size() >= at + n && std::memcmp(b.data() + at, text, n) == 0;
}

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
// ID3v2 sizes carry seven bits a byte, with the top bit masked off here: 00 00 02 01 gives 2 << 7
// | 1 = 257. The largest result is 2^28 - 1.
uint32_t syncsafe32(const uint8_t* p) {
    return uint32_t(p[0] & 0x7f) << 21 | uint32_t(p[1] & 0x7f) << 14 | uint32_t(p[2] & 0x7f) << 7 |
           (p[3] & 0x7f);
}

// Splits a code point into six-bit groups behind a lead byte: U+00E9 becomes C3 A9 (0xE9 >> 6 is
// 3, and 0xE9 & 0x3F is 0x29). Surrogates and values above 0x10FFFF are not checked here;
// cleanTitle drops them first.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Keeps printable code points (control characters become spaces, invalid
// sequences are dropped), trims blanks and cuts at a whole character.
std::string cleanTitle(const std::vector<uint32_t>& codePoints) {
    std::string out;
    for (uint32_t c : codePoints) {
        if (c == 0) {
            break;  // text fields may end in NUL padding
        }
        // Surrogate halves have no UTF-8 form. They can get this far because decodeUtf16 passes on
        // unpaired ones and decodeUtf8 does not reject them.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            continue;
        }
        std::string one;
        appendUtf8(one, c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) ? ' ' : c);
        // The character is encoded aside so that its whole length can be weighed: with 254 bytes
        // out, a two-byte character would make 256, over the limit of 255, and the title ends
        // before it.
        if (out.size() + one.size() > MusicTags::MAX_TITLE_BYTES) {
            break;
        }
        out += one;
    }
    // Control characters are spaces by now, so this trims tabs and line ends as well. The byte
    // limit was applied before trimming, so leading blanks count towards it.
    size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Latin-1 byte values are the first 256 Unicode code points, so widening each byte is the whole
// conversion.
std::vector<uint32_t> decodeLatin1(const uint8_t* p, size_t n) {
    return std::vector<uint32_t>(p, p + n);
}

std::vector<uint32_t> decodeUtf8(const uint8_t* p, size_t n) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n;) {
        uint8_t b = p[i];
        // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot
        // start a sequence.
        int more = b < 0x80             ? 0
                   : (b & 0xE0) == 0xC0 ? 1
                   : (b & 0xF0) == 0xE0 ? 2
                   : (b & 0xF8) == 0xF0 ? 3
                                        : -1;
        if (more < 0 || i + size_t(more) >= n) {
            ++i;  // a stray or cut sequence
            continue;
        }
        // The shifted mask keeps just the payload bits of the lead byte: 0x1F, 0x0F and 0x07 for
        // one, two and three continuation bytes. C3 A9 thus gives 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t c = more == 0 ? b : b & (0x3F >> more);
        bool ok = true;
        for (int k = 1; k <= more; ++k) {
            if ((p[i + size_t(k)] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = c << 6 | (p[i + size_t(k)] & 0x3F);
        }
        // A value below the smallest for its length is an overlong form and is refused: C0 80
        // would decode to 0, under 0x80. After a refusal only one byte is skipped, so a valid
        // character right behind a broken lead byte is still found.
        static constexpr uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (ok && c >= smallest[more]) {
            out.push_back(c);
            i += size_t(more) + 1;
        } else {
            ++i;
        }
    }
    return out;
}

std::vector<uint32_t> decodeUtf16(const uint8_t* p, size_t n, bool bigEndian) {
    std::vector<uint32_t> out;
    auto unit = [&](size_t i) {
        return bigEndian ? uint32_t(p[i]) << 8 | p[i + 1] : uint32_t(p[i + 1]) << 8 | p[i];
    };
    // Works in whole two-byte units; an odd last byte is ignored.
    for (size_t i = 0; i + 1 < n; i += 2) {
        uint32_t c = unit(i);
        // A high surrogate joins the next unit only if that unit is complete and a low surrogate:
        // D83C DFB5 gives 0x10000 + (0x3C << 10) + 0x3B5 = 0x1F3B5. Otherwise it goes out alone
        // and the next unit is read on its own.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < n) {
            uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        out.push_back(c);
    }
    return out;
}

// An ID3v2 text frame's body: an encoding byte, then the text.
std::string id3Text(const uint8_t* p, size_t n) {
    if (n < 1) {
        return "";
    }
    const uint8_t* text = p + 1;
    size_t length = n - 1;
    // Encoding 1 is UTF-16 with a byte order mark, which is stripped here; without a mark it is
    // read as little-endian. Encoding 2 is big-endian without a mark, and an unknown encoding
    // gives no title.
    switch (p[0]) {
        case 0:
            return cleanTitle(decodeLatin1(text, length));
        case 1:
            if (length >= 2 && text[0] == 0xFE && text[1] == 0xFF) {
                return cleanTitle(decodeUtf16(text + 2, length - 2, true));
            }
            if (length >= 2 && text[0] == 0xFF && text[1] == 0xFE) {
                return cleanTitle(decodeUtf16(text + 2, length - 2, false));
            }
            return cleanTitle(decodeUtf16(text, length, false));
        case 2:
            return cleanTitle(decodeUtf16(text, length, true));
        case 3:
            return cleanTitle(decodeUtf8(text, length));
        default:
            return "";
    }
}

std::string id3v2Title(const MusicTags::Source& file) {
    Bytes header = readBytes(file, 0, 10);
    if (!hasAt(header, 0, "ID3") || header.size() < 10) {
        return "";
    }
    int version = header[3];
    if (version < 2 || version > 4) {
        return "";
    }
    // The size field does not count the 10-byte header, hence the read from offset 10. A tag over
    // the cap is read in part, and the frames that fit are still searched.
    size_t tagSize = std::min<size_t>(syncsafe32(&header[6]), MusicTags::MAX_TAG_BYTES);
    Bytes tag = readBytes(file, 10, tagSize);
    size_t at = 0;
    if (version >= 3 && (header[5] & 0x40) != 0 && tag.size() >= 4) {
        // The extended header: its size counts itself in version 4 only.
        size_t extended = version == 4 ? syncsafe32(&tag[0]) : be32(&tag[0]) + 4;
        // Clamping keeps at within the tag, which the subtraction in the frame loop relies on.
        at = std::min(extended, tag.size());
    }
    // Version 2 frames have a three-byte id and a three-byte size; later ones have four of each
    // plus two flag bytes.
    size_t idBytes = version == 2 ? 3 : 4;
    size_t headerBytes = version == 2 ? 6 : 10;
    const char* wanted = version == 2 ? "TT2" : "TIT2";
    for (int frames = 0; frames < MAX_TAG_WALK && at + headerBytes <= tag.size(); ++frames) {
        const uint8_t* frame = &tag[at];
        if (frame[0] == 0) {
            break;  // padding
        }
        size_t size = version == 2   ? size_t(frame[3]) << 16 | size_t(frame[4]) << 8 | frame[5]
                      : version == 3 ? be32(frame + 4)
                                     : syncsafe32(frame + 4);
        size_t body = at + headerBytes;
        // The loop condition ensures that body is at most tag.size(), so the subtraction cannot
        // wrap. A frame reaching past the bytes held ends the walk, since no later frame position
        // can be known.
        if (size > tag.size() - body) {
            break;
        }
        // The first title frame settles the search even if its text turns out empty; title() then
        // tries ID3v1.
        if (std::memcmp(frame, wanted, idBytes) == 0) {
            return id3Text(&tag[body], size);
        }
        at = body + size;
    }
    return "";
}

std::string id3v1Title(const MusicTags::Source& file) {
    if (file.size() < 128) {
        return "";
    }
    // The ID3v1 record is the last 128 bytes: "TAG", then a 30-byte title, so 33 bytes are the
    // least needed. Padding with NULs or spaces is removed by cleanTitle.
    Bytes tail = readBytes(file, file.size() - 128, 128);
    if (tail.size() < 33 || !hasAt(tail, 0, "TAG")) {
        return "";
    }
    return cleanTitle(decodeLatin1(&tail[3], 30));
}

// A Vorbis comment block (FLAC's and Ogg Vorbis's): vendor, then "NAME=value"
// fields, all lengths little-endian 32 bits.
std::string vorbisCommentTitle(const uint8_t* p, size_t n) {
    size_t at = 0;
    // Reads the next length and moves past it. At never exceeds n, because each length is compared
    // with n - at before it is added, so that difference cannot wrap.
    auto take32 = [&](uint32_t& out) {
        if (n - at < 4) {
            return false;
        }
        out = le32(p + at);
        at += 4;
        return true;
    };
    uint32_t vendor = 0;
    uint32_t count = 0;
    if (!take32(vendor) || vendor > n - at) {
        return "";
    }
    at += vendor;
    if (!take32(count)) {
        return "";
    }
    // The field count comes from the file, so MAX_TAG_WALK bounds the loop too.
    for (uint32_t i = 0; i < count && i < uint32_t(MAX_TAG_WALK); ++i) {
        uint32_t length = 0;
        if (!take32(length) || length > n - at) {
            return "";
        }
        const uint8_t* field = p + at;
        at += length;
        if (length >= 6) {
            std::string name(reinterpret_cast<const char*>(field), 6);
            // Field names ignore ASCII case, so "title=" matches. Comparing six bytes with the "="
            // included keeps longer names such as "TITLESORT" from matching.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
            if (name == "TITLE=") {
                return cleanTitle(decodeUtf8(field + 6, length - 6));
            }
        }
    }
    return "";
}

std::string flacTitle(const MusicTags::Source& file) {
    // The metadata blocks start after the four bytes of "fLaC".
    uint64_t at = 4;
    for (int blocks = 0; blocks < MAX_TAG_WALK; ++blocks) {
        Bytes header = readBytes(file, at, 4);
        if (header.size() < 4) {
            return "";
        }
        // A block header is a last-block bit, a seven-bit type (4 is the Vorbis comment) and a
        // 24-bit length that leaves out the header itself. A first block of 34 bytes thus puts the
        // next header at 4 + 4 + 34 = 42.
        bool last = (header[0] & 0x80) != 0;
        int type = header[0] & 0x7F;
        size_t length = size_t(header[1]) << 16 | size_t(header[2]) << 8 | header[3];
        if (type == 4) {
            Bytes block = readBytes(file, at + 4, std::min(length, MusicTags::MAX_TAG_BYTES));
            return vorbisCommentTitle(block.data(), block.size());
        }
        if (last) {
            return "";
        }
        at += 4 + length;
    }
    return "";
}

// The first `wanted` packets of an Ogg stream's first logical stream, from the
// pages in its head.
std::vector<Bytes> oggPackets(const Bytes& head, size_t wanted) {
    // The last entry is the packet still being gathered, so the wanted packets are complete once
    // there are more than wanted entries.
    std::vector<Bytes> packets(1);
    size_t at = 0;
    uint32_t serial = 0;
    bool first = true;
    while (packets.size() <= wanted && at + 27 <= head.size() && hasAt(head, at, "OggS")) {
        // Byte 26 of a page header counts its segments; a table with one length byte for each
        // follows at byte 27, and then the data.
        size_t segments = head[at + 26];
        size_t table = at + 27;
        if (table + segments > head.size()) {
            break;
        }
        uint32_t pageSerial = le32(&head[at + 14]);
        if (first) {
            serial = pageSerial;
            first = false;
        }
        size_t data = table + segments;
        for (size_t s = 0; s < segments; ++s) {
            size_t lace = head[table + s];
            if (data + lace > head.size()) {
                return {};
            }
            // Pages of other logical streams, and segments after the last wanted packet, are not
            // stored, yet data still moves past them to reach the next page.
            if (pageSerial == serial && packets.size() <= wanted) {
                packets.back().insert(packets.back().end(), head.begin() + long(data),
                                      head.begin() + long(data + lace));
                // A segment under 255 bytes closes the packet; one of exactly 255 continues it,
                // across a page boundary if need be. A 300-byte packet is laced 255, 45, and a
                // 255-byte one 255, 0.
                if (lace < 255) {
                    packets.emplace_back();
                }
            }
            data += lace;
        }
        at = data;
    }
    packets.pop_back();  // the one under way
    return packets;
}

std::string oggTitle(const MusicTags::Source& file) {
    // An Ogg Vorbis stream opens with an identification packet, and the comments are in the
    // second. Its block starts after the seven bytes of "\x03vorbis", which the check has shown to
    // be there.
    std::vector<Bytes> packets = oggPackets(readBytes(file, 0, OGG_HEAD_BYTES), 2);
    if (packets.size() < 2 || !hasAt(packets[1], 0, "\x03vorbis")) {
        return "";
    }
    return vorbisCommentTitle(packets[1].data() + 7, packets[1].size() - 7);
}

// RIFF (little-endian sizes) or IFF (big-endian) chunks after the 12-byte form
// header: the text of the first chunk named `id`, looking inside LIST INFO.
std::string chunkTitle(const MusicTags::Source& file, bool bigEndian, const char* id) {
    uint64_t at = 12;
    uint64_t end = file.size();
    uint64_t listEnd = 0;
    for (int chunks = 0; chunks < MAX_TAG_WALK && at + 8 <= end; ++chunks) {
        // Twelve bytes cover the chunk header and a LIST's form type. Eight are enough to go on,
        // since a small last chunk may end the file sooner.
        Bytes header = readBytes(file, at, 12);
        if (header.size() < 8) {
            return "";
        }
        uint64_t size = bigEndian ? be32(&header[4]) : le32(&header[4]);
        uint64_t body = at + 8;
        if (!bigEndian && hasAt(header, 0, "LIST") && hasAt(header, 8, "INFO")) {
            listEnd = std::min(end, body + size);
            at = body + 4;  // into the list's sub-chunks
            continue;
        }
        if (hasAt(header, 0, id)) {
            if (size > end - body) {
                return "";  // a cut file: the text is not all there
            }
            // 4096 bytes are ample for a title of at most MAX_TITLE_BYTES, so a huge chunk size
            // costs no large read.
            Bytes text = readBytes(file, body, size_t(std::min<uint64_t>(size, 4096)));
            return cleanTitle(decodeUtf8(text.data(), text.size()));
        }
        // Chunks are padded to an even length that their size leaves out: 5 bytes of text take up
        // 6. The sum is 64-bit, so a 32-bit size from the file cannot wrap it and send the walk
        // backwards.
        at = body + size + (size & 1);
        if (listEnd != 0 && at >= listEnd) {
            listEnd = 0;
        }
    }
    return "";
}

// Tests for eleven set sync bits and the layer bits 01, which mean Layer III: in FF FB, 0xFB >> 1
// & 3 is 1.
bool isMpegLayer3Sync(const Bytes& b) {
    return b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 1) & 3) == 1;
}

}  // namespace

size_t MusicTags::MemorySource::readAt(uint64_t offset, void* out, size_t n) const {
    // This must come before the subtraction below, which would wrap for an offset past the end.
    if (offset >= bytes_.size() || n == 0) {
        return 0;  // (out may be null for an empty read)
    }
    size_t count = std::min<uint64_t>(n, bytes_.size() - offset);
    std::memcpy(out, bytes_.data() + offset, count);
    return count;
}

MusicTags::Kind MusicTags::kindOf(const Source& file) {
    Bytes head = readBytes(file, 0, 64);
    if (hasAt(head, 0, "RIFF") && hasAt(head, 8, "WAVE")) {
        return Kind::Wave;
    }
    if (hasAt(head, 0, "FORM") && (hasAt(head, 8, "AIFF") || hasAt(head, 8, "AIFC"))) {
        return Kind::Aiff;
    }
    if (hasAt(head, 0, "fLaC")) {
        return Kind::Flac;
    }
    if (hasAt(head, 0, "OggS") && head.size() > 27) {
        // The first packet follows the segment table: with one segment it starts at byte 28. More
        // than 30 segments would push the seven-byte mark out of the 64 bytes read, and the answer
        // is then None.
        size_t data = 27 + size_t(head[26]);
        if (hasAt(head, data, "\x01vorbis")) {
            return Kind::OggVorbis;
        }
        return Kind::None;
    }
    // The two-byte sync is the weakest mark, so it is tried last. A file that opens with an ID3
    // tag counts as MP3 whatever follows the tag.
    if (hasAt(head, 0, "ID3") || isMpegLayer3Sync(head)) {
        return Kind::Mp3;
    }
    return Kind::None;
}

std::string MusicTags::title(const Source& file) {
    return title(file, kindOf(file));
}

// The kind should be the one kindOf gave for this file: chunkTitle and flacTitle step over the
// leading signature without checking it.
std::string MusicTags::title(const Source& file, Kind kind) {
    switch (kind) {
        case Kind::Wave:
            return chunkTitle(file, false, "INAM");
        case Kind::Aiff:
            return chunkTitle(file, true, "NAME");
        case Kind::Flac:
            return flacTitle(file);
        case Kind::OggVorbis:
            return oggTitle(file);
        case Kind::Mp3: {
            std::string title = id3v2Title(file);
            return title.empty() ? id3v1Title(file) : title;
        }
        case Kind::None:
            break;
    }
    return "";
}

}  // namespace platform
