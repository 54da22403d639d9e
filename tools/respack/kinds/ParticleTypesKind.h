// tools::respack::ParticleTypesKind: "particle-types", the particle-type
// table: 25 int columns a type, from a table text file as TableKind reads it.
// The entry names its sprite table ("sprites", a manifest name of a 6-wide
// int table). Checked, since the game indexes and divides by these unchecked:
// whole rows; the initial life (column 2) above 0 and a whole number of ticks
// (a multiple of 1024: particles age by 1024 a tick, and with any other life
// the share of life left goes negative in the last drawn frame); the sprite
// row (column 0) inside the sprite table; the burst size (column 3) 1 to 256
// either sign; the trail type (column 14) -1 or a row of this table; the
// colour-animation table (column 10) -1 or an int table of the manifest.
// Written as a width-25 int table.
#pragma once

#include "kinds/Kind.h"

namespace tools::respack {

class ParticleTypesKind : public Kind {
  public:
    static constexpr int WIDTH = 25;
    static constexpr int SPRITE_WIDTH = 6;
    static constexpr int TICK = 1024;
    static constexpr int MAX_BURST = 256;

    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;
};

}  // namespace tools::respack
