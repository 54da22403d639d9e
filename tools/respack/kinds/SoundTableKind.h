// tools::respack::SoundTableKind: "sound-table", the game's sound table: one
// row a sound id, seven int columns (clip id, fade-in ticks, fade-out ticks,
// format index, volume percent, priority, flags), from a table text file as
// TableKind reads it. Checked: whole rows, format index 0 to 11, fade lengths
// 0 to 1024, volume 0 to 100, and every clip id names a "clip" entry of the
// manifest. Written as a width-7 int table.
#pragma once

#include "kinds/Kind.h"

namespace tools::respack {

class SoundTableKind : public Kind {
  public:
    static constexpr int WIDTH = 7;
    static constexpr int FORMATS = 12;
    static constexpr int MAX_FADE = 1024;

    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;
};

}  // namespace tools::respack
