#pragma once
// The JSON layer in one include: trees, settings, reading and writing.

#include "engine/json/Reader.h"
#include "engine/json/Settings.h"
#include "engine/json/Status.h"
#include "engine/json/Tree.h"
#include "engine/json/Writer.h"
