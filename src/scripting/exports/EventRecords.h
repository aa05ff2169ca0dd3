#pragma once
// The event records of the UI event system and of physics contacts as the scripts see
// them: copies. A script handler receives its own copy of the record (the event system
// keeps one record per pointer for the length of a gesture and reuses it, so a script
// must never hold the live one), and a record a script makes (PointerEventData.new())
// or changes goes to native code as a copy too.
//
// Include this header in every file that exports a member taking or raising one of
// these records, so that every part of the program converts them the same way.

#include "engine/lua/LuaConvert.h"
#include "engine/physics/Collision.h"
#include "engine/ui/EventData.h"

namespace engine {

template <>
inline constexpr bool kLuaValueType<BaseEventData> = true;
template <>
inline constexpr bool kLuaValueType<AxisEventData> = true;
template <>
inline constexpr bool kLuaValueType<PointerEventData> = true;
template <>
inline constexpr bool kLuaValueType<Collision> = true;

}  // namespace engine

namespace ZanGame::lua_exports {

// The classes BaseEventData, AxisEventData, PointerEventData (with new()) and Collision.
void ExportEventRecords(engine::LuaVm& vm);

}  // namespace ZanGame::lua_exports
