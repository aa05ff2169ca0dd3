#pragma once
// Puts the attribute area's parts at their world positions: the attribute utility, the
// damage calculator and the attribute system. Called once at start-up, before the first
// run (and by tests that build worlds with these parts).

namespace ZanGame {

void RegisterAttributeParts();

}  // namespace ZanGame
