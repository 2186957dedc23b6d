#pragma once
#include "engine/core/FieldsFwd.h"

// Whether a character is in a room (House) or a corridor (Gallery) of the floor.
ENGINE_ENUM(WayPos, House, Gallery)
