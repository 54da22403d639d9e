// tools::respack::BikesKind: the bikes table ("bikes"), one row per bike of
// six ints: name text, object table of its meshes, of its ghost meshes,
// acceleration, top speed, wheelie assist. Its "file" is a JSON list:
//   {"bikes": [{"name": 40, "meshes": 404, "ghostMeshes": 405,
//               "acceleration": 1200, "topSpeed": 12000, "wheelieAssist": 320}]}
// The drive divides by the top speed, so one of 0 or less is refused, as is
// a negative acceleration.
#pragma once

#include "kinds/Kind.h"

namespace tools::respack {

class BikesKind : public Kind {
  public:
    static constexpr int WIDTH = 6;

    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;
};

}  // namespace tools::respack
