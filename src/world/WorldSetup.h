#pragma once
// The road world at start-up: its classes at their world positions (road, objects and
// props, particles, sound), its scene components by name, its hooks in the loaders and
// the combat links, and its script exports.

namespace ZanGame {

void RegisterWorldParts();
bool RegisterWorldComponents();
void RegisterWorldLuaExports();

}  // namespace ZanGame
