#include "entity/UtilitiesGather.h"

// The destructors of the slots' interfaces are virtual and reached through the deleters
// the shared pointers were made with, so declarations suffice here.

namespace ZanGame {

const char* UtilitySlotName(UtilitySlot slot) {
    switch (slot) {
#define ZAN_UTILITY_NAME(Name) \
    case UtilitySlot::Name:    \
        return #Name;
        ZAN_UTILITY_SLOTS(ZAN_UTILITY_NAME)
#undef ZAN_UTILITY_NAME
    }
    return "?";
}

UtilitiesGather::UtilitiesGather() = default;
UtilitiesGather::~UtilitiesGather() = default;

void UtilitiesGather::Clear() {
#define ZAN_UTILITY_CLEAR(Name) Name##_.reset();
    ZAN_UTILITY_SLOTS(ZAN_UTILITY_CLEAR)
#undef ZAN_UTILITY_CLEAR
}

}  // namespace ZanGame
