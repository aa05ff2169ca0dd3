#pragma once
// AttributeComponent: the numbers of one fighter (the bike with its rider folded in, a
// gun, a monster, a prop). A table of 30 rows (EAttributeType; row 0 unused) by 3 columns
// (EAttributeValueType): the Base value set from the records at creation, and the
// Absolute and Percent modifiers that effects and equipment change. Nobody reads a cell
// to play the game: the attribute utility combines the columns into the final value
//
//     final = Absolute + (1 + max(Percent, -1)) * Base      (0 when negative with Base > 0)
//
// and is the only code that touches the table. The table is dropped at teardown; a
// component without its table reads as all zeros and refuses writes.

#include <array>
#include <cstdint>
#include <memory>

#include "config/ConfigEnums.h"
#include "engine/core/Reflection.h"
#include "entity/EntityComponent.h"

namespace ZanGame {

// The columns of the attribute table.
enum class EAttributeValueType : std::int32_t {
    AttributeBase = 0,
    AttributeAbsolute = 1,
    AttributePercent = 2,
    AttributeCount = 3,  // the number of columns
};
ZAN_ENUM(EAttributeValueType, AttributeBase, AttributeAbsolute, AttributePercent, AttributeCount)

// The number of rows of the table (EAttributeType values 1..29 are used; row 0 never is).
inline constexpr int kAttributeRowCount = 30;
inline constexpr int kAttributeColumnCount = static_cast<int>(EAttributeValueType::AttributeCount);

class AttributeComponent : public EntityComponent {
public:
    using Row = std::array<float, kAttributeColumnCount>;
    using Table = std::array<Row, kAttributeRowCount>;

    // Row = EAttributeType, column = EAttributeValueType; all cells 0 at creation.
    std::unique_ptr<Table> attributes = std::make_unique<Table>();
    std::int32_t pickUpIndex = 0;  // sound step reached in the current pickup window
    float pickUpduration = 0.0f;   // seconds left in the current pickup window
    bool speedStartCamera = false;

    // A valid row lies in 1..29 and a valid column in 0..2.
    static bool IsValidRow(int row) { return row >= 1 && row < kAttributeRowCount; }
    static bool IsValidColumn(int column) { return column >= 0 && column < kAttributeColumnCount; }

    // The cell, or null when the row or column is out of range or the table is gone.
    float* Cell(int row, int column) {
        if (!attributes || !IsValidRow(row) || !IsValidColumn(column)) return nullptr;
        return &(*attributes)[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    const float* Cell(int row, int column) const {
        return const_cast<AttributeComponent*>(this)->Cell(row, column);
    }

    // The base hook, then the table is dropped.
    void ComponentDeInit() override {
        EntityComponent::ComponentDeInit();
        attributes.reset();
    }
};

}  // namespace ZanGame
