// game3d::RecordingCheck: the one check every loader of a ride recording
// runs before handing it to a bike (playback, ghosts, highscores, the
// interrupted ride). It reads the header and walks every record to the end
// record without simulating anything, so a recording it accepts plays to its
// end without a read past its data. Reads tables 353, 354 and 325 through
// core::tables::Tables. Any thread that owns the tables; no state.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"

namespace game3d {

class RecordingCheck {
  public:
    using Bytes = JavaPtr<JArray<signed char>>;

    // Missions a recording may name.
    static constexpr int32_t MISSIONS = 7;
    // What the caller asks beyond the header and the records: a mission 0 to
    // 6 and a negative format marker (records with the analog byte).
    static constexpr int32_t NEED_MISSION = 1;
    static constexpr int32_t NEED_NEW_LAYOUT = 2;

    // Null when the recording is sound, else why it is refused (a static
    // text).
    static const char* check(const Bytes& bytes, int32_t needs);
    // The header's bike and character alone (a header of 32 bytes at
    // least): null when both are rows of their tables, else why not.
    static const char* checkRider(const Bytes& bytes);
};

}  // namespace game3d
