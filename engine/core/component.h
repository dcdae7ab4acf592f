#pragma once
// Components, objects and transforms are declared together; this header is the usual way in.
#include "engine/core/game_object.h"
