/*
 * Vets a ride recording and answers with a fixed refusal text, or null when it finds nothing
 * wrong. check looks at the length first, because the header reads that follow count on a full
 * header, then at the rider's rows and the caller's extra demands. Last it hands the bytes to
 * checkRecords, where the sign of the format marker decides the record size.
 */
#include "game3d/RecordingCheck.h"

#include "core/RM.h"
#include "core/tables/Tables.h"
#include "game3d/Bike.h"

namespace game3d {

using core::tables::Tables;

namespace {

bool isRow(int32_t table, int32_t index) {
    return index >= 0 && index < Tables::getHeight(table);
}

// Walks the records from the end of the header; null when they end with an
// end record at the last byte.
const char* checkRecords(const RecordingCheck::Bytes& bytes, bool analog) {
    const int32_t length = bytes->length;
    const int32_t recordSize = analog ? 3 : 2;
    const int32_t animations = Tables::getHeight(Bike::ANIMATIONS);
    int32_t pos = Bike::RECORDING_HEADER;
    bool first = true;
    while (true) {
        // -1 stands for "no delta": the first record has none before it, and the zero test below
        // must let it through.
        int32_t delta = -1;
        if (!first) {
            if (pos >= length) {
                return "the records end without an end record";
            }
            delta = (*bytes)[pos++] & 0xff;
        }
        if (length - pos < recordSize) {
            return "the records end without an end record";
        }
        int32_t word = 0;
        if (analog) {
            word = ((*bytes)[pos++] & 0xff) << 16;
        }
        word |= ((*bytes)[pos++] & 0xff) << 8;
        word |= (*bytes)[pos++] & 0xff;
        // Tested before the delta, so a delta of 0 in front of the end record is accepted.
        if (word == Bike::END_RECORD) {
            return pos == length ? nullptr : "bytes follow the end record";
        }
        if (delta == 0) {
            return "a delta of 0 before a record that is not the end record";
        }
        // 0 passes without a lookup. Other values count from 1, so with 10 animations 10 is
        // accepted and 11 refused.
        int32_t animation = word & Bike::INPUT_ANIMATION_MASK;
        if (animation != 0 && animation > animations) {
            return "an animation byte that is not a row of the animations table";
        }
        first = false;
    }
}

}  // namespace

const char* RecordingCheck::checkRider(const Bytes& bytes) {
    if (!isRow(Bike::BIKES, core::RM::getIntFromBytes(bytes, Bike::HEADER_BIKE))) {
        return "the bike is not a row of the bikes table";
    }
    if (!isRow(Bike::CHARACTERS, core::RM::getIntFromBytes(bytes, Bike::HEADER_CHARACTER))) {
        return "the character is not a row of the characters table";
    }
    return nullptr;
}

const char* RecordingCheck::check(const Bytes& bytes, int32_t needs) {
    if (bytes == nullptr || bytes->length < Bike::RECORDING_HEADER) {
        return "shorter than the 32-byte header";
    }
    int32_t mission = core::RM::getIntFromBytes(bytes, Bike::HEADER_MISSION);
    int32_t marker = core::RM::getIntFromBytes(bytes, Bike::HEADER_FORMAT);
    if (const char* rider = checkRider(bytes)) {
        return rider;
    }
    if ((needs & NEED_MISSION) != 0 && (mission < 0 || mission >= MISSIONS)) {
        return "the mission is not 0 to 6";
    }
    if ((needs & NEED_NEW_LAYOUT) != 0 && marker >= 0) {
        return "an old-layout recording (the format marker is not negative)";
    }
    return checkRecords(bytes, marker < 0);
}

}  // namespace game3d
