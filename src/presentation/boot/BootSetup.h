#pragma once
// Registers the boot and rendering-service components (StartupView, LoadingProgress,
// CookShaders) with the component registry under their class names, so scenes,
// templates and scripts name them. Safe to call more than once.

namespace ZanGame {

bool RegisterBootComponents();

}  // namespace ZanGame
