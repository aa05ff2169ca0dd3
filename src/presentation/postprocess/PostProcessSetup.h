#pragma once
// Registers the post-processing components (PPManager, PPTransfer and the effects) with
// the component registry under their class names, so scenes and templates name them.
// Safe to call more than once.

bool RegisterPostProcessComponents();
