// tools::respack::TricksKind: the tricks table ("tricks"), exactly 20 rows
// (the unlocked-tricks mask and the uses per trick have 20 entries) of ten
// ints: name text, gesture template, overlay picture, icon, animation (a row
// of the rider's animations), points, camera mode and the three keys of the
// key-sequence entry. Its "file" is a JSON list:
//   {"tricks": [{"name": 300, "gesture": 430, "overlay": -1, "icon": -1,
//                "animation": 4, "points": 2, "camera": 0, "keys": [2, 4, 2]}]}
// points is 1, 2 or 3 (1000, 2000 or 3000 at first use, and the trick's kind
// in the trick book), or negative for a trick that scores nothing.
#pragma once

#include "kinds/Kind.h"

namespace tools::respack {

class TricksKind : public Kind {
  public:
    static constexpr int WIDTH = 10;
    static constexpr int ROWS = 20;

    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;
};

}  // namespace tools::respack
