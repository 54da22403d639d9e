// tools::respack::ClipKind: "clip", a sound clip file (WAV, Ogg, anything
// libsndfile opens) stored whole as a framed blob (element type 21, both
// dimension words 0), so the game's byte read answers exactly the file's
// bytes. A file libsndfile cannot open is refused.
#pragma once

#include "kinds/Kind.h"

namespace tools::respack {

class ClipKind : public Kind {
  public:
    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;

    // True when libsndfile reads bytes as a sound with at least one frame.
    static bool isSound(const std::vector<uint8_t>& bytes);
};

}  // namespace tools::respack
