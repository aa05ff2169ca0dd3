#pragma once
// Puts the road into its world positions (MapRoadUtility, MapRoadSystem, MapRoadCreator)
// and installs the road-sequence builder in the combat loader.

namespace ZanGame {

void RegisterRoadParts();

}  // namespace ZanGame
