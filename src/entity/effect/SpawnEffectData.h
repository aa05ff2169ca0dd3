#pragma once
// SpawnEffectData: the value record that travels with every timed effect and every hit:
// who attacks (may be null), who is hit, the attack attributes the damage formulas take
// as the attacker's (may be null, for example a gun's), how the hit came about, which
// formula it uses and the attacker's hit count. Copied wherever it goes.
//
// An effect that lasts (an effect entity) also carries an application ledger in its
// copy: every attribute change its logic makes is written there, so that the end of the
// effect takes back exactly what was applied (every periodic application included).
// Spawn data made for one-shot applications has no ledger; their changes stay.

#include <cstdint>
#include <memory>
#include <vector>

#include "config/ConfigEnums.h"

namespace ZanGame {

class StatusComponent;
class AttributeComponent;

// How a hit or kill came about (values listed with the status rules).
enum class EKillType : std::int32_t;
// Which damage formula a hit uses (values listed with the damage formulas).
enum class EDamageType : std::int32_t;

// One change an effect application made to one attribute cell.
struct EffectCellChange {
    std::weak_ptr<AttributeComponent> attribute;
    EAttributeType type{};  // the row
    std::int32_t column = 0;  // EAttributeValueType
    float delta = 0.0f;     // what was added to the cell
};

// The attribute changes a lasting effect made and has not taken back yet.
struct EffectApplicationLedger {
    std::vector<EffectCellChange> changes;
};

struct SpawnEffectData {
    std::shared_ptr<StatusComponent> attacker;
    std::shared_ptr<StatusComponent> target;
    std::shared_ptr<AttributeComponent> attackAttribute;
    EKillType killType{};      // Normal
    EDamageType damageType{};  // Normal
    std::int32_t hitCount = 0;
    // Set on the copy an effect entity keeps; null everywhere else.
    std::shared_ptr<EffectApplicationLedger> ledger;
};

}  // namespace ZanGame
