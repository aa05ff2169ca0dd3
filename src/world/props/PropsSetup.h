#pragma once
// Puts the road objects and props into their world positions (ObjectsUtility,
// PropsUtility, ObjectsSystem, PropsCreator) and registers the props' scene components.

namespace ZanGame {

void RegisterPropsParts();
bool RegisterPropsComponents();

}  // namespace ZanGame
