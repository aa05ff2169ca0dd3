#pragma once
// The common base of the configuration records: the record's key in its table.

#include <cstdint>

#include "engine/core/Reflection.h"

namespace ZanGame {

// Base of every table record. `id` is unique per file; a later record with the same id
// replaces an earlier one when the table is loaded.
struct InfoData {
    std::int32_t id = 0;
};
ZAN_RECORD(InfoData, id)

}  // namespace ZanGame
