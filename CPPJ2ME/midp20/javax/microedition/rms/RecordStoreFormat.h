// javax::microedition::rms::RecordStoreFormat: the bytes of a record-store file,
// read and written in memory (no I/O here). Big-endian throughout:
//   header  "vlsf" | format version (i16: 0 or 1) | version (i32) |
//           last modified (i64, ms since 1970 UTC) | next record id (i32) |
//           header check (i32, format 1 only) | name (1..32 UTF-16 units) | 0x0000
//   records id (i32) | length n (i32) | n data bytes | record check (i32, format 1 only)
// Checks wrap at 32 bits. Every reader bounds each length and offset by the
// bytes it was given; damaged input gives "no name", "not verified" or an
// incomplete extent, never a read outside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace javax::microedition::rms {

class RecordStoreFormat {
  public:
    using Bytes = std::vector<uint8_t>;
    using Units = std::vector<unsigned short>;

    static constexpr uint32_t MAGIC = 0x766C7366;  // "vlsf"
    static constexpr int16_t CURRENT_FORMAT = 1;
    static constexpr int MAX_NAME_UNITS = 32;
    // Bytes of a record around its data: id and length, plus the check in format 1.
    static constexpr size_t RECORD_OVERHEAD_V0 = 8;
    static constexpr size_t RECORD_OVERHEAD_V1 = 12;
    // Bytes of a name-reading prefix that always holds a readable name.
    static constexpr size_t NAME_PREFIX_BYTES = 26 + 2 * (MAX_NAME_UNITS + 1);

    struct Header {
        int16_t formatVersion = 0;
        int32_t version = 0;
        int64_t lastModified = 0;  // ms since 1970-01-01 UTC
        int32_t nextRecordId = 0;
        int32_t check = 0;  // format 1 only
    };

    // Where one record lies. An incomplete extent (its length or check runs past
    // the end of the file) reaches to the end of the file.
    struct Extent {
        int32_t id = 0;
        size_t offset = 0;  // of the id field, from the start of the file
        size_t size = 0;    // bytes on disk
        bool complete = false;
    };

    struct Scan {
        std::vector<Extent> extents;
        // End of the last complete record (or of the name): the records after
        // it, if any, are damaged.
        size_t cleanEnd = 0;
        // End of the last listed extent (or of the name): the bytes after it
        // are stray, no record at all.
        size_t recordsEnd = 0;
    };

    // What a whole file is, for the open that tidies the documents directory.
    struct Diagnosis {
        enum Kind {
            WHOLE,            // header, name, check and every record read back
            FOREIGN,          // not ours: its magic is two or more bytes away from "vlsf"
            DAMAGED_HEADER,   // ours, but the header or the name does not read back
            DAMAGED_RECORDS,  // header whole; a record (or the bytes after the last) not
        };
        Kind kind = WHOLE;
        std::string why;  // for the log: what is wrong, "" when whole
        Units name;       // the name held, when the name reads
        Header header;    // when the fixed fields read
    };

    // 26 bytes for format 1, 22 for format 0 (the name not included).
    static size_t headerLength(int formatVersion);
    static int32_t headerCheck(const Units& name, int32_t nextRecordId, int64_t lastModified,
                               int32_t version);
    // id + the sum of data[i] * 31^(i + 1), each byte taken as -128..127.
    static int32_t recordCheck(int32_t id, const uint8_t* data, size_t n);

    // The store name held in a file (its first bytes suffice: NAME_PREFIX_BYTES);
    // false for a wrong magic, a format other than 0 or 1, a name that is not
    // terminated within 33 units, or one of 0 or more than 32 units.
    static bool readName(const uint8_t* bytes, size_t size, Units& name);
    // The fixed header fields; false for a wrong magic, a format other than 0 or
    // 1, or a file shorter than its header.
    static bool readHeader(const uint8_t* bytes, size_t size, Header& out);
    // The first fault of a whole file, from its first byte on. A magic one
    // byte away from ours is our file damaged; further away, someone else's.
    static Diagnosis diagnose(const uint8_t* bytes, size_t size);
    // Offset of the first record: after the first 0x0000 pair that follows the
    // header of the given format (the end of the file when there is none).
    static size_t recordsStart(const uint8_t* bytes, size_t size, int formatVersion);
    // Every record by its id and length, data unread and checks unverified, up
    // to the first one that runs past the end of the file (listed, incomplete).
    // Stray bytes too short for an id and a length are not listed, nor is a
    // tail of zeros (no record has id 0: ids start at 1).
    static Scan scanRecords(const uint8_t* bytes, size_t size, int formatVersion);
    // Where a damaged tail begins: the end of the last record that reads back
    // whole with its check; whatever follows it is unsound (records that fail
    // their check, one that runs past the end of the file, stray bytes). With
    // no record at all, the end of the name (stray bytes only); with damaged
    // records and no sound one, the end of the file: those may be all the
    // store holds, and stay where they are.
    static size_t soundEnd(const uint8_t* bytes, size_t size, int formatVersion);
    // The damage of a file, piece by piece: the bytes of each record that does
    // not read back, then the stray bytes behind the last record. A damage
    // seen again after saves (which change the header and sound records)
    // has the same pieces.
    static std::vector<Bytes> damagedPieces(const uint8_t* bytes, size_t size, int formatVersion);
    // Whether an extent holds its whole record and, in format 1, its check matches.
    static bool recordVerified(const uint8_t* bytes, size_t size, const Extent& extent,
                               int formatVersion);

    // A new file of format 1 with no records.
    static Bytes newFile(const Units& name, int32_t version, int64_t lastModified,
                         int32_t nextRecordId);
    static Bytes record(int32_t id, const uint8_t* data, size_t n, int formatVersion);
    // Writes version, last modified, next record id and (format 1) the header
    // check into a file image at least headerLength(formatVersion) long.
    static void patchHeader(Bytes& file, int formatVersion, const Units& name, int32_t version,
                            int64_t lastModified, int32_t nextRecordId);

    static uint32_t readU32(const uint8_t* at);
    static void putU32(uint8_t* at, uint32_t value);
    static void appendU32(Bytes& out, uint32_t value);
};

}  // namespace javax::microedition::rms
