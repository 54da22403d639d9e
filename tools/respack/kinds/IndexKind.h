// tools::respack::IndexKind: the index of a sub-pack (element type 12), made
// by the builder, not named in manifests: an unsigned 16-bit member count and
// the member ids as 16-bit words, in ascending id order. Never compressed.
#pragma once

#include <vector>

#include "Resource.h"

namespace tools::respack {

class IndexKind {
  public:
    static Encoded encode(const std::vector<int>& memberIds);
};

}  // namespace tools::respack
