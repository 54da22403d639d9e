/*
 * Encodes and decodes record-store files purely in byte buffers, holding no state between calls.
 * On reading, the magic and format are checked first because the format sets the header length,
 * hence where the name starts, and whether records carry a check. The name's terminator then gives
 * the start of the records, which one scan splits into extents by their lengths. Verification,
 * diagnosis, the search for a damaged tail and the collection of damaged pieces all work from that
 * scan. Writing mirrors this: a new file is header plus name, and records are built as separate
 * byte runs in the same layout.
 */
#include "javax/microedition/rms/RecordStoreFormat.h"

#include <string>

namespace javax::microedition::rms {

namespace {

// Byte offsets of the header fields, each the sum of the sizes before it: magic 4 and format 2
// make 6, version 4 makes 10, the time 8 makes 18, the next id 4 makes 22. They have to agree with
// headerLength, which adds 4 for the check in format 1.
constexpr size_t MAGIC_AND_FORMAT = 6;
constexpr size_t VERSION_AT = 6;
constexpr size_t LAST_MODIFIED_AT = 10;
constexpr size_t NEXT_ID_AT = 18;
constexpr size_t CHECK_AT = 22;

// The format version field taken as unsigned, as the readers compare it.
bool knownFormat(uint16_t format) {
    // A stored 0xFFFF is 65535 here and is refused; taken as signed it would be -1 and pass this
    // test.
    return format <= 1;
}

uint16_t readU16(const uint8_t* at) {
    return static_cast<uint16_t>((at[0] << 8) | at[1]);
}

// Sets format once the magic matches, even when the result is false for an unknown version, so
// callers use it only after true.
bool startsWithMagic(const uint8_t* bytes, size_t size, uint16_t& format) {
    if (size < MAGIC_AND_FORMAT || RecordStoreFormat::readU32(bytes) != RecordStoreFormat::MAGIC) {
        return false;
    }
    format = readU16(bytes + 4);
    return knownFormat(format);
}

// Bytes of the magic that differ from "vlsf"; a file shorter than the magic
// counts only the bytes it has.
int magicBytesOff(const uint8_t* bytes, size_t size) {
    int off = 0;
    for (size_t i = 0; i < 4 && i < size; ++i) {
        // The shift picks the magic's byte i, highest first: 24 for i = 0, down to 0 for i = 3.
        // "vlsx" counts 1, and the two-byte file "vl" counts 0.
        off += bytes[i] != static_cast<uint8_t>(RecordStoreFormat::MAGIC >> (24 - 8 * i)) ? 1 : 0;
    }
    return off;
}

// Takes the diagnosis by value and returns it, so a header or name already read stays in the
// result beside the fault.
RecordStoreFormat::Diagnosis damagedHeader(RecordStoreFormat::Diagnosis d, std::string why) {
    d.kind = RecordStoreFormat::Diagnosis::DAMAGED_HEADER;
    d.why = std::move(why);
    return d;
}

// The name from its offset: "" when it reads, else why not.
std::string readNameAt(const uint8_t* bytes, size_t size, size_t at,
                       RecordStoreFormat::Units& name) {
    for (; at + 2 <= size; at += 2) {
        unsigned short unit = readU16(bytes + at);
        // The terminator is tested before the length, so a name of exactly 32 units passes when
        // its 33rd unit is zero. On failure the units read so far stay in name, and the caller has
        // to clear them.
        if (unit == 0) {
            return name.empty() ? "its name is empty" : "";
        }
        if (name.size() == RecordStoreFormat::MAX_NAME_UNITS) {
            return "its name is longer than 32 units";
        }
        name.push_back(unit);
    }
    return "it ends inside its name";
}

}  // namespace

RecordStoreFormat::Diagnosis RecordStoreFormat::diagnose(const uint8_t* bytes, size_t size) {
    Diagnosis d;
    if (size == 0) {
        return damagedHeader(d, "it is empty");
    }
    // The magic is judged before the size, so a three-byte file "abc" is foreign, while "vls"
    // matches as far as it goes and is reported as ending inside its header.
    const int off = magicBytesOff(bytes, size);
    if (off >= 2) {
        d.kind = Diagnosis::FOREIGN;
        d.why = "its magic is not \"vlsf\"";
        return d;
    }
    if (off == 1) {
        return damagedHeader(d, "its magic is damaged");
    }
    if (size < MAGIC_AND_FORMAT) {
        return damagedHeader(d, "it ends inside its header");
    }
    const uint16_t format = readU16(bytes + 4);
    if (!knownFormat(format)) {
        return damagedHeader(d, "its format version " + std::to_string(format) + " is not 0 or 1");
    }
    // Magic and format have already passed, so the remaining reason for failure is a file shorter
    // than its format's header.
    if (!readHeader(bytes, size, d.header)) {
        return damagedHeader(d, "it ends inside its header");
    }
    std::string why = readNameAt(bytes, size, headerLength(format), d.name);
    if (!why.empty()) {
        d.name.clear();
        return damagedHeader(d, why);
    }
    // The check covers the name as well, so it can be compared only after the name has been read.
    // Format 0 stores none and skips this.
    if (format > 0 && d.header.check != headerCheck(d.name, d.header.nextRecordId,
                                                    d.header.lastModified, d.header.version)) {
        return damagedHeader(d, "its header check does not match its header and name");
    }
    Scan scan = scanRecords(bytes, size, format);
    for (const Extent& extent : scan.extents) {
        if (!recordVerified(bytes, size, extent, format)) {
            d.kind = Diagnosis::DAMAGED_RECORDS;
            d.why = "record " + std::to_string(extent.id) +
                    (extent.complete ? " fails its check" : " runs past the end of the file");
            return d;
        }
    }
    // All listed records are complete by now, so cleanEnd is also the end of the last one, and a
    // gap up to size is a short remainder or a tail of zeros.
    if (scan.cleanEnd != size) {
        d.kind = Diagnosis::DAMAGED_RECORDS;
        d.why = std::to_string(size - scan.cleanEnd) + " stray bytes follow its last record";
    }
    return d;
}

uint32_t RecordStoreFormat::readU32(const uint8_t* at) {
    // Each byte is widened to unsigned 32 bits before shifting; as a plain int, a first byte of
    // 0x80 or more would be shifted into the sign bit.
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

void RecordStoreFormat::putU32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

void RecordStoreFormat::appendU32(Bytes& out, uint32_t value) {
    uint8_t four[4];
    putU32(four, value);
    out.insert(out.end(), four, four + 4);
}

size_t RecordStoreFormat::headerLength(int formatVersion) {
    return formatVersion > 0 ? 26 : 22;
}

// Folds the values as h = 31 * h + value, in unsigned arithmetic so that overflow wraps. The order
// is part of the file format: name units, next id, high then low half of the time, version. For
// the name "A" (65), next id 1, time 0 and version 0, h goes 65, 2016, 62496, 1937376, 60058656.
int32_t RecordStoreFormat::headerCheck(const Units& name, int32_t nextRecordId,
                                       int64_t lastModified, int32_t version) {
    uint32_t h = 0;
    for (unsigned short unit : name) {
        h = 31u * h + unit;
    }
    uint64_t modified = static_cast<uint64_t>(lastModified);
    h = 31u * h + static_cast<uint32_t>(nextRecordId);
    h = 31u * h + static_cast<uint32_t>(modified >> 32);
    h = 31u * h + static_cast<uint32_t>(modified);
    h = 31u * h + static_cast<uint32_t>(version);
    return static_cast<int32_t>(h);
}

// Sums in unsigned arithmetic, so both the total and the power of 31 wrap. For id 1 and the bytes
// 02 FF: 1 + 2 * 31 + (-1) * 961 = -898.
int32_t RecordStoreFormat::recordCheck(int32_t id, const uint8_t* data, size_t n) {
    uint32_t check = static_cast<uint32_t>(id);
    uint32_t power = 31;
    for (size_t i = 0; i < n; ++i) {
        // Each byte sign-extended to -128..127, as the stored checks were made.
        check += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(data[i]))) * power;
        power *= 31u;
    }
    return static_cast<int32_t>(check);
}

bool RecordStoreFormat::readName(const uint8_t* bytes, size_t size, Units& name) {
    name.clear();
    uint16_t format = 0;
    if (!startsWithMagic(bytes, size, format)) {
        return false;
    }
    // A name longer than 32 units is no name, so reading stops after 33 units
    // instead of walking the whole file.
    for (size_t at = headerLength(format); at + 2 <= size; at += 2) {
        unsigned short unit = readU16(bytes + at);
        if (unit == 0) {
            // A terminator as the first unit means an empty name, which counts as unreadable.
            return !name.empty();
        }
        if (name.size() == MAX_NAME_UNITS) {
            break;
        }
        name.push_back(unit);
    }
    name.clear();
    return false;
}

bool RecordStoreFormat::readHeader(const uint8_t* bytes, size_t size, Header& out) {
    uint16_t format = 0;
    // The magic test runs first because it fills in format, which headerLength needs. On false,
    // out is left as it was.
    if (!startsWithMagic(bytes, size, format) || size < headerLength(format)) {
        return false;
    }
    out.formatVersion = static_cast<int16_t>(format);
    out.version = static_cast<int32_t>(readU32(bytes + VERSION_AT));
    out.lastModified = static_cast<int64_t>((uint64_t{readU32(bytes + LAST_MODIFIED_AT)} << 32) |
                                            readU32(bytes + LAST_MODIFIED_AT + 4));
    out.nextRecordId = static_cast<int32_t>(readU32(bytes + NEXT_ID_AT));
    // In format 0 the name starts at this offset, and a file of just 22 bytes ends here, so the
    // field is read for format 1 alone.
    out.check = format > 0 ? static_cast<int32_t>(readU32(bytes + CHECK_AT)) : 0;
    return true;
}

size_t RecordStoreFormat::recordsStart(const uint8_t* bytes, size_t size, int formatVersion) {
    for (size_t at = headerLength(formatVersion); at + 2 <= size; at += 2) {
        // Pairs are taken in steps of two from the header's end, so zeros in neighbouring units do
        // not count: 01 00 00 41 is two units, not a terminator.
        if (bytes[at] == 0 && bytes[at + 1] == 0) {
            return at + 2;
        }
    }
    return size;
}

RecordStoreFormat::Scan RecordStoreFormat::scanRecords(const uint8_t* bytes, size_t size,
                                                       int formatVersion) {
    Scan scan;
    size_t at = recordsStart(bytes, size, formatVersion);
    size_t overhead = formatVersion > 0 ? RECORD_OVERHEAD_V1 : RECORD_OVERHEAD_V0;
    scan.cleanEnd = at;
    // Zeros from here to the end (a file extended with zeros) would read as
    // records of id 0 and length 0 whose checks match.
    size_t zerosFrom = size;
    while (zerosFrom > at && bytes[zerosFrom - 1] == 0) {
        --zerosFrom;
    }
    // at stays within size, so the subtraction cannot wrap. The limit is 8 bytes in both formats:
    // in format 1, a remainder of 8 to 11 bytes that is not all zeros is listed as an incomplete
    // record instead of being left as stray.
    while (size - at >= RECORD_OVERHEAD_V0 && at < zerosFrom) {
        Extent extent;
        extent.id = static_cast<int32_t>(readU32(bytes + at));
        extent.offset = at;
        int32_t length = static_cast<int32_t>(readU32(bytes + at + 4));
        size_t left = size - at;
        // left >= overhead comes first so that left - overhead cannot wrap, and a negative length
        // is refused before its cast to size_t. In format 1 with 20 bytes left, a length of 5 fits
        // (5 <= 8) and the extent is 17 bytes; a length of 9 does not, and the extent takes all
        // 20.
        extent.complete =
            left >= overhead && length >= 0 && static_cast<size_t>(length) <= left - overhead;
        extent.size = extent.complete ? overhead + static_cast<size_t>(length) : left;
        scan.extents.push_back(extent);
        at += extent.size;
        // Without a usable length there is no telling where a next record would start, so the scan
        // stops here.
        if (!extent.complete) {
            break;
        }
        scan.cleanEnd = at;
    }
    scan.recordsEnd = at;
    return scan;
}

size_t RecordStoreFormat::soundEnd(const uint8_t* bytes, size_t size, int formatVersion) {
    const Scan scan = scanRecords(bytes, size, formatVersion);
    if (scan.extents.empty()) {
        return recordsStart(bytes, size, formatVersion);
    }
    // Later sound records overwrite end, so damage between two sound records stays inside the kept
    // part. With a sound record ending at 120, a damaged one at 140 and a sound one at 160, the
    // result is 160.
    size_t end = size;
    for (const Extent& extent : scan.extents) {
        if (recordVerified(bytes, size, extent, formatVersion)) {
            end = extent.offset + extent.size;
        }
    }
    return end;
}

std::vector<RecordStoreFormat::Bytes> RecordStoreFormat::damagedPieces(const uint8_t* bytes,
                                                                       size_t size,
                                                                       int formatVersion) {
    const Scan scan = scanRecords(bytes, size, formatVersion);
    std::vector<Bytes> pieces;
    for (const Extent& extent : scan.extents) {
        if (!recordVerified(bytes, size, extent, formatVersion)) {
            pieces.emplace_back(bytes + extent.offset, bytes + extent.offset + extent.size);
        }
    }
    // An incomplete extent reaches the end of the file, so this piece arises only when the scan
    // stopped at a short remainder or a tail of zeros.
    if (scan.recordsEnd < size) {
        pieces.emplace_back(bytes + scan.recordsEnd, bytes + size);
    }
    return pieces;
}

// Expects an extent scanned with the same formatVersion: a complete one of format 1 is at least 12
// bytes, which keeps the length subtraction from wrapping. Format 0 stores no check, so
// completeness alone decides there.
bool RecordStoreFormat::recordVerified(const uint8_t* bytes, size_t size, const Extent& extent,
                                       int formatVersion) {
    if (!extent.complete || extent.offset + extent.size > size) {
        return false;
    }
    if (formatVersion == 0) {
        return true;
    }
    const uint8_t* at = bytes + extent.offset;
    size_t length = extent.size - RECORD_OVERHEAD_V1;
    int32_t stored = static_cast<int32_t>(readU32(at + 8 + length));
    return stored == recordCheck(extent.id, at + 8, length);
}

RecordStoreFormat::Bytes RecordStoreFormat::newFile(const Units& name, int32_t version,
                                                    int64_t lastModified, int32_t nextRecordId) {
    Bytes file(headerLength(CURRENT_FORMAT), 0);
    putU32(file.data(), MAGIC);
    file[4] = 0;
    file[5] = static_cast<uint8_t>(CURRENT_FORMAT);
    // The header can be filled in before the name is appended because its check is computed from
    // the name argument, not from the file's bytes. A three-unit name gives 26 + 6 + 2 = 34 bytes.
    patchHeader(file, CURRENT_FORMAT, name, version, lastModified, nextRecordId);
    for (unsigned short unit : name) {
        file.push_back(static_cast<uint8_t>(unit >> 8));
        file.push_back(static_cast<uint8_t>(unit));
    }
    file.push_back(0);
    file.push_back(0);
    return file;
}

// Lays out one record for the caller to place in a file of the same format. n has to fit a signed
// 32-bit integer, since a larger length would read back as negative and the record as incomplete.
RecordStoreFormat::Bytes RecordStoreFormat::record(int32_t id, const uint8_t* data, size_t n,
                                                   int formatVersion) {
    Bytes out;
    out.reserve(n + RECORD_OVERHEAD_V1);
    appendU32(out, static_cast<uint32_t>(id));
    appendU32(out, static_cast<uint32_t>(n));
    out.insert(out.end(), data, data + n);
    if (formatVersion > 0) {
        appendU32(out, static_cast<uint32_t>(recordCheck(id, data, n)));
    }
    return out;
}

// Leaves the magic, the format and the name bytes alone. The name passed in has to be the one the
// file holds, or the stored check will not match when the file is diagnosed.
void RecordStoreFormat::patchHeader(Bytes& file, int formatVersion, const Units& name,
                                    int32_t version, int64_t lastModified, int32_t nextRecordId) {
    uint64_t modified = static_cast<uint64_t>(lastModified);
    putU32(file.data() + VERSION_AT, static_cast<uint32_t>(version));
    putU32(file.data() + LAST_MODIFIED_AT, static_cast<uint32_t>(modified >> 32));
    putU32(file.data() + LAST_MODIFIED_AT + 4, static_cast<uint32_t>(modified));
    putU32(file.data() + NEXT_ID_AT, static_cast<uint32_t>(nextRecordId));
    // In format 0 these four bytes belong to the name, and writing a check would overwrite its
    // first two units.
    if (formatVersion > 0) {
        putU32(file.data() + CHECK_AT,
               static_cast<uint32_t>(headerCheck(name, nextRecordId, lastModified, version)));
    }
}

}  // namespace javax::microedition::rms
