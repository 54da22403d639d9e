/*
 * Unpacks marker-based bodies from a stream into an array the caller supplies or one allocated
 * here. The size fields are read first, then decodeBody pulls token bytes through TokenInput,
 * which holds one block at a time, and appends literals and back-copies to the output. Copies read
 * from the output itself, so the target doubles as the history window and no separate one is kept.
 * Failures found here pass through two helpers that record a text for the thread and throw. The
 * short and int variants decode the same bytes and then fix the byte order in place.
 */
#include "core/LZ.h"

#include <algorithm>
#include <cstring>

#include "java/io/EOFException.h"
#include "java/io/IOException.h"
#include "java/lang/OutOfMemoryError.h"

namespace core {

namespace {

// Holds only string literals, so nothing is freed. A successful decode does not clear it, so it
// has meaning only after a failure on the same thread.
thread_local const char* lastFailure = "";

[[noreturn]] void refuse(const char* why) {
    lastFailure = why;
    throw java::io::IOException();
}

// Kept apart from refuse because the stream itself ran out, which callers can tell by the
// exception type.
[[noreturn]] void endOfData() {
    lastFailure = "compressed body ends early";
    throw java::io::EOFException();
}

int32_t readUnsigned(java::io::InputStream& in) {
    int32_t c = in.read();
    if (c < 0) {
        endOfData();
    }
    return c;
}

// Folds further bytes of a variable-size number into value while the last
// byte read had bit 7 set; next() yields the following byte.
template <class Next>
int continueVarSize(int32_t* value, uint32_t first, Next&& next) {
    // Each further byte shifts the value up by 7 bits: 0x82 0x05 gives 2, then 2 * 128 + 5 = 261.
    // Five groups make up to 35 bits, so the sum is built in 64 bits and the int range is checked
    // afterwards.
    uint64_t v = first & 0x7f;
    uint32_t b = first;
    int bytes = 1;
    while ((b & 0x80) != 0) {
        // Tested before the next byte is taken, so a fifth byte with bit 7 set is refused without
        // reading a sixth.
        if (bytes == LZ::MAX_VARSIZE_BYTES) {
            refuse("variable-size number longer than 5 bytes");
        }
        b = next();
        v = (v << 7) | (b & 0x7f);
        ++bytes;
    }
    if (v > 0x7fffffffu) {
        refuse("variable-size number above the int range");
    }
    *value = static_cast<int32_t>(v);
    return bytes;
}

// The token bytes of one body, read from the stream in blocks through a small
// staging array, never beyond the declared input size.
class TokenInput {
  public:
    static constexpr int32_t STAGE_BYTES = 16 * 1024;

    TokenInput(java::io::InputStream& in, uint32_t declared)
        : in_(in),
          stage_(new JArray<signed char>(
              static_cast<int32_t>(std::min<uint32_t>(declared, STAGE_BYTES)))),
          remaining_(declared) {}

    // The end of the staged block alone is not the end of the body; nothing may be left to fetch
    // either.
    bool exhausted() const { return pos_ == end_ && remaining_ == 0; }
    bool bufferEmpty() const { return pos_ == end_; }

    uint8_t next() {
        if (pos_ == end_) {
            refill();
        }
        return buffer()[pos_++];
    }

    // The staged bytes not yet taken.
    const uint8_t* cursor() const { return buffer() + pos_; }
    size_t staged() const { return end_ - pos_; }
    void take(size_t n) { pos_ += n; }

    // Call only when the staged bytes are used up, since the new block overwrites them and makes
    // earlier cursor() pointers stale. With 20000 bytes declared, the first call stages 16384 and
    // the second 3616.
    void refill() {
        if (remaining_ == 0) {
            refuse("token runs past the compressed body's input size");
        }
        int32_t want = static_cast<int32_t>(std::min<uint32_t>(remaining_, STAGE_BYTES));
        int32_t got = 0;
        // A stream may deliver less than asked, so reading goes on until the block is full.
        while (got < want) {
            int32_t n = in_.read(stage_, got, want - got);
            if (n < 0) {
                endOfData();
            }
            got += n;
        }
        pos_ = 0;
        end_ = static_cast<size_t>(want);
        remaining_ -= static_cast<uint32_t>(want);
    }

  private:
    const uint8_t* buffer() const { return reinterpret_cast<const uint8_t*>(stage_->data); }

    java::io::InputStream& in_;
    JavaPtr<JArray<signed char>> stage_;
    uint32_t remaining_;
    size_t pos_ = 0;
    size_t end_ = 0;
};

// Requires 1 <= offset <= at and room for length bytes, both checked by decodeBody. With "ab"
// written, offset 2 and length 5 append "ababa" in chunks of 2, 2 and 1.
void copyBack(uint8_t* out, size_t at, size_t offset, size_t length) {
    uint8_t* dst = out + at;
    // Source and destination do not overlap here, as memcpy demands.
    if (offset >= length) {
        std::memcpy(dst, dst - offset, length);
        return;
    }
    if (offset == 1) {
        std::memset(dst, dst[-1], length);
        return;
    }
    // Overlapping: each chunk of at most offset bytes reads only bytes that
    // are already written, which repeats the last offset bytes.
    while (length > 0) {
        size_t n = std::min(offset, length);
        std::memcpy(dst, dst - offset, n);
        dst += n;
        length -= n;
    }
}

}  // namespace

LZ::Sizes LZ::readSizes(java::io::InputStream& in) {
    uint32_t fields[2];
    for (uint32_t& field : fields) {
        field = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // Widened to unsigned before the shift, so a top byte of 0x80 or more cannot overflow
            // a signed int. The bytes 10 27 00 00 (hex) give 0x2710 = 10000.
            field |= static_cast<uint32_t>(readUnsigned(in)) << shift;
        }
    }
    return Sizes{fields[0], fields[1]};
}

void LZ::decodeBody(java::io::InputStream& in, uint32_t inSize, uint8_t* out, size_t capacity) {
    // The marker takes one byte and a body needs at least one token byte after it; this also keeps
    // inSize - 1 from wrapping.
    if (inSize < 2) {
        refuse("compressed body without tokens");
    }
    uint8_t marker = static_cast<uint8_t>(readUnsigned(in));
    TokenInput tokens(in, inSize - 1);
    size_t at = 0;
    do {
        if (tokens.bufferEmpty()) {
            tokens.refill();
        }
        // A run of literals up to the next marker is copied in one go.
        const uint8_t* from = tokens.cursor();
        const void* hit = std::memchr(from, marker, tokens.staged());
        // Without a marker in the staged bytes, all of them are literals; a run that crosses a
        // block border is simply copied in two passes.
        size_t run = hit == nullptr ? tokens.staged() : static_cast<const uint8_t*>(hit) - from;
        if (run > 0) {
            // Compared with the room left rather than as at + run, so the test cannot overflow; at
            // never exceeds capacity.
            if (run > capacity - at) {
                refuse("compressed body decodes past its target");
            }
            std::memcpy(out + at, from, run);
            at += run;
            tokens.take(run);
            // In a do-while loop this jumps to the exhausted() test, so a body may end on a
            // literal run.
            continue;
        }
        tokens.take(1);
        // The bytes of one token may straddle two blocks, hence next(), which refills as needed,
        // and not the cursor.
        uint8_t d = tokens.next();
        if (d == 0) {
            if (at == capacity) {
                refuse("compressed body decodes past its target");
            }
            out[at++] = marker;
            continue;
        }
        int32_t length = 0;
        int32_t offset = 0;
        continueVarSize(&length, d, [&] { return tokens.next(); });
        uint8_t first = tokens.next();
        continueVarSize(&offset, first, [&] { return tokens.next(); });
        // With 4 bytes written, offset 4 reaches the first byte and offset 5 is refused.
        if (offset < 1 || static_cast<size_t>(offset) > at) {
            refuse("copy reaches before the start of the output");
        }
        if (static_cast<size_t>(length) > capacity - at) {
            refuse("compressed body decodes past its target");
        }
        copyBack(out, at, static_cast<size_t>(offset), static_cast<size_t>(length));
        at += static_cast<size_t>(length);
    } while (!tokens.exhausted());
    if (at != capacity) {
        refuse("compressed body decodes to fewer bytes than its target");
    }
}

JavaPtr<JArray<signed char>> LZ::decompressBytes(java::io::InputStream& in,
                                                 JavaPtr<JArray<signed char>> target) {
    Sizes sizes = readSizes(in);
    if (target == nullptr) {
        // Checked while still unsigned: a field of 0x80000000 or more would turn negative in the
        // cast below.
        if (sizes.outSize > static_cast<uint32_t>(MAX_OUTPUT_BYTES)) {
            refuse("compressed body's output size is too large");
        }
        try {
            target = JavaPtr<JArray<signed char>>(
                new JArray<signed char>(static_cast<int32_t>(sizes.outSize)));
        } catch (java::lang::OutOfMemoryError&) {
            refuse("no memory for the compressed body's output");
        }
    }
    // For a target passed in, its own length rules, not the size field: the tokens must fill it
    // exactly.
    size_t capacity = target->length > 0 ? static_cast<size_t>(target->length) : 0;
    decodeBody(in, sizes.inSize, reinterpret_cast<uint8_t*>(target->data), capacity);
    return target;
}

namespace {

// Decodes a body into the storage of target as its big-endian image, then
// turns each element to host order in place.
template <class T>
void decompressElements(java::io::InputStream& in, JArray<T>& target) {
    LZ::Sizes sizes = LZ::readSizes(in);
    size_t count = target.length > 0 ? static_cast<size_t>(target.length) : 0;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(target.data);
    LZ::decodeBody(in, sizes.inSize, bytes, count * sizeof(T));
    // An element's bytes are all gathered in value before its slot is overwritten, so no second
    // buffer is needed. For shorts, 01 02 becomes 258 and FF FE becomes -2.
    for (size_t i = 0; i < count; ++i) {
        uint32_t value = 0;
        for (size_t k = 0; k < sizeof(T); ++k) {
            value = (value << 8) | bytes[sizeof(T) * i + k];
        }
        target.data[i] = static_cast<T>(value);
    }
}

}  // namespace

void LZ::decompressShorts(java::io::InputStream& in, JArray<short>& target) {
    decompressElements(in, target);
}

void LZ::decompressInts(java::io::InputStream& in, JArray<int>& target) {
    decompressElements(in, target);
}

// The shared helper counts the first byte too, hence the minus 1: a first byte below 0x80 answers
// 0.
int LZ::readVarSize(int32_t* value, int32_t firstByte, java::io::InputStream& in) {
    return continueVarSize(value, static_cast<uint32_t>(firstByte) & 0xff,
                           [&] { return static_cast<uint32_t>(readUnsigned(in)); }) -
           1;
}

int LZ::readVarSize(int32_t* value, java::io::InputStream& in) {
    uint32_t first = static_cast<uint32_t>(readUnsigned(in));
    return continueVarSize(value, first, [&] { return static_cast<uint32_t>(readUnsigned(in)); });
}

const char* LZ::lastError() {
    return lastFailure;
}

}  // namespace core
