/*
 * Packs a list of ids into one record: the count in the header, the ids in the body.
 */
#include "kinds/IndexKind.h"

namespace tools::respack {

Encoded IndexKind::encode(const std::vector<int>& memberIds) {
    Encoded out;
    out.elementType = TYPE_INDEX;
    appendShort(out.header, static_cast<int>(memberIds.size()));
    for (int id : memberIds) {
        appendShort(out.body, id);
    }
    return out;
}

}  // namespace tools::respack
