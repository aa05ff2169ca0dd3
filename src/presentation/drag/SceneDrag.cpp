#include "presentation/drag/SceneDrag.h"

// The relay is all in its header; this unit keeps the component's registration in the
// library that links it.
