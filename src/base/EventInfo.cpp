/*
 * Reads outside the stored range return one shared empty value, never a dangling reference.
 */
#include "base/EventInfo.h"

namespace ZanGame {

const std::any& EventInfo::operator[](int index) const {
    static const std::any none;
    if (index < 0 || index >= Count()) return none;
    return array_[static_cast<std::size_t>(index)];
}

}  // namespace ZanGame
