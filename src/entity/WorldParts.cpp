/*
 * Keeps one process-wide table of maker functions, from which a world builds its utilities,
 * systems and creators. Setters replace an entry, and the Make functions run the entry afresh on
 * each call, so the table holds no built part. Access goes through Parts, which enters the
 * library's own four makers on first use. That happens before the caller's change is applied, so a
 * class set for one of those positions replaces the default.
 */
#include "entity/WorldParts.h"

#include <array>

#include "entity/AnimationMachineSystem.h"
#include "entity/AnimationUtility.h"
#include "entity/GameSystem.h"
#include "entity/GameUtility.h"

namespace ZanGame {

namespace {

// Each array is indexed by the slot's enum value. A default-constructed maker is empty, which
// marks a position nobody filled.
struct Catalogue {
    std::array<WorldParts::UtilityMaker, kUtilitySlotCount> utilities;
    std::array<WorldParts::SystemMaker, kSystemSlotCount> systems;
    std::array<WorldParts::CreatorMaker, kCreatorSlotCount> creators;
};

void FillOwnParts() {
    WorldParts::SetUtility<UtilitySlot::AnimationUtility, AnimationUtility>();
    WorldParts::SetUtility<UtilitySlot::GameUtility, GameUtility>();
    WorldParts::SetSystem<SystemSlot::AnimationMachineSystem, AnimationMachineSystem>();
    WorldParts::SetSystem<SystemSlot::GameSystem, GameSystem>();
}

Catalogue& Parts() {
    static Catalogue catalogue;
    static bool filled = false;
    if (!filled) {
        // Set any later, SetUtilityMaker would call Parts, find the flag still false and fill
        // again without end.
        filled = true;  // before filling: the fill comes back through here
        FillOwnParts();
    }
    return catalogue;
}

// The slot enums start at 0 without gaps, so the value is the array position: AnimationUtility
// gives 0 and GunActionHandlerUtility, last of 33, gives 32.
template <class E>
constexpr std::size_t Index(E e) {
    return static_cast<std::size_t>(e);
}

}  // namespace

void WorldParts::SetUtilityMaker(UtilitySlot slot, UtilityMaker maker) { Parts().utilities[Index(slot)] = std::move(maker); }

void WorldParts::SetSystemMaker(SystemSlot slot, SystemMaker maker) { Parts().systems[Index(slot)] = std::move(maker); }

void WorldParts::SetCreatorMaker(CreatorSlot slot, CreatorMaker maker) { Parts().creators[Index(slot)] = std::move(maker); }

void WorldParts::Reset() {
    Catalogue& c = Parts();
    // Emptied first because FillOwnParts writes only its four positions; makers set elsewhere
    // would otherwise survive the reset.
    for (auto& m : c.utilities) m = nullptr;
    for (auto& m : c.systems) m = nullptr;
    for (auto& m : c.creators) m = nullptr;
    FillOwnParts();
}

bool WorldParts::HasUtility(UtilitySlot slot) { return static_cast<bool>(Parts().utilities[Index(slot)]); }

std::shared_ptr<IUtility> WorldParts::MakeUtility(UtilitySlot slot, IUtilitiesGather& registry) {
    const UtilityMaker& maker = Parts().utilities[Index(slot)];
    // Storing in the registry is the maker's job. SetUtility's makers do it, but one passed to
    // SetUtilityMaker must do so itself.
    return maker ? maker(registry) : nullptr;
}

std::shared_ptr<IUtility> WorldParts::MakeSystem(SystemSlot slot) {
    const SystemMaker& maker = Parts().systems[Index(slot)];
    return maker ? maker() : nullptr;
}

std::shared_ptr<IEnity> WorldParts::MakeCreator(CreatorSlot slot) {
    const CreatorMaker& maker = Parts().creators[Index(slot)];
    return maker ? maker() : nullptr;
}

const char* WorldParts::SystemName(SystemSlot slot) {
    switch (slot) {
// Expands to one case per list entry, so a system added to ZAN_SYSTEM_SLOTS gets its name here
// without an edit.
#define ZAN_SYSTEM_NAME(Name, List) \
    case SystemSlot::Name:          \
        return #Name;
        ZAN_SYSTEM_SLOTS(ZAN_SYSTEM_NAME)
#undef ZAN_SYSTEM_NAME
    }
    return "?";
}

const char* WorldParts::CreatorKey(CreatorSlot slot) {
    switch (slot) {
#define ZAN_CREATOR_KEY(Name, Key) \
    case CreatorSlot::Name:        \
        return Key;
        ZAN_CREATOR_SLOTS(ZAN_CREATOR_KEY)
#undef ZAN_CREATOR_KEY
    }
    return "?";
}

}  // namespace ZanGame
