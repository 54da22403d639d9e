// tools::respack::PhysicsKind: Verlet body definitions ("physics"). The entry
// is the definition table (one row of 18 ints a body, the widths the physics
// reads); its "file" is a JSON list of rows, each naming a body source and
// optionally overriding its scalar settings:
//   {"sine": "../tables/sine.txt",
//    "rows": [{"body": "bike.json"}, {"body": "bike.json", "restTicks": 20}]}
// A body source names the ids of its sub-tables and describes the body by
// named parts: parts (position, weight, flags), sticks by part names (rest
// lengths squared computed here), poses (frame rows: axes as part pairs or
// axis words, bone length, parent, offset), mesh rows, plane constraints and
// separations, axis constraints, virtual parts, reach cones (each with its
// own planes table) and animations (the animation table, with a sixth column
// of flags, and one keyframe table per animation). Keyframes are given as
// per-bone angles in degrees, turned into quaternion shorts with integer
// arithmetic over the sine table, so the bytes are the same on every
// machine. Every part, mask, frame row and table id is checked; a source
// shared by several rows is written once.
#pragma once

#include "kinds/Kind.h"

namespace tools::respack {

class PhysicsKind : public Kind {
  public:
    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source, const std::string& who,
                   std::vector<ExtraResource>& extras) const override;

    // Columns of a definition row, of an animation row (with its flags).
    static constexpr int DEFINITION_WIDTH = 18;
    static constexpr int ANIMATION_WIDTH = 6;

    // The quaternion (w, x, y, z; 1024 = 1.0) of turns about x, then y, then z
    // by the given degrees, from the 257-entry quarter sine table.
    static std::array<int32_t, 4> quaternionFromDegrees(const std::vector<int64_t>& sine, int32_t x,
                                                        int32_t y, int32_t z);
};

}  // namespace tools::respack
