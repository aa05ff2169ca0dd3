#pragma once
// Puts the combat cues into their world position (SoundCombatUtility), installs the sound
// player as the loading service's sound loader and as the combat's music and effect
// volume setters, and exports SoundManager to the scripts (area "world.sound"). Called
// once at start-up.

namespace ZanGame {

void RegisterSoundParts();
void RegisterSoundLuaExports();

}  // namespace ZanGame
