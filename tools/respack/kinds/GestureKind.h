// tools::respack::GestureKind: trick gesture templates ("gesture"), written
// as a byte table of one row of direction codes, what core::RM::getBytes
// answers to the recogniser. A template comes either from "codes" (the codes
// written out) or from a drawn shape: "file" names a JSON file whose object
// "gesture" names a polyline of view-pixel points, sampled every "spacing"
// pixels (default 4) and coded exactly as the recogniser codes a finger's
// samples. Templates hold 1 to 64 codes of 0 to 7; anything else is refused
// with the entry named. A stroke never codes one direction twice in a row,
// but a written template may: the match normalises by the longer of the two
// lengths, so a repeated code lets a template stretch over a longer stroke.
// The game's trick templates are written as codes, chosen on strokes
// recorded in the window (scripts/tune-gestures); their "gesture" then only
// names the shape that the trick's hint draws, which this kind does not read.
#pragma once

#include <utility>

#include "kinds/Kind.h"

namespace tools::respack {

class GestureKind : public Kind {
  public:
    using Point = std::pair<int32_t, int32_t>;

    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;

    // The touch samples of a finger drawing the polyline: its first point
    // (the press), then points every spacing pixels along each segment, the
    // segment's end included.
    static std::vector<Point> samplePolyline(const std::vector<Point>& polyline, int spacing);
    // The direction codes the recogniser gives for samples; the first sample
    // starts the stroke.
    static std::vector<int> codesOf(const std::vector<Point>& samples);
    // BuildError unless codes is a valid template.
    static void validate(const std::vector<int>& codes, const std::string& who);
};

}  // namespace tools::respack
