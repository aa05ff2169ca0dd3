#pragma once
// The engine's value types as Lua classes: Vector2, Vector3, Quaternion and Color.
// Each is copied in and out of Lua (fresh userdata with fields), has `new`, `==`,
// arithmetic and `tostring`, and a few of the usual helpers. Every LuaVm exports them.

namespace engine {

class LuaVm;

void ExportEngineValueTypes(LuaVm& vm);

}  // namespace engine
