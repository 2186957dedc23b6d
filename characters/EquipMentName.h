#pragma once
#include "engine/core/FieldsFwd.h"

// The pieces of equipment by name; a member's name is also its template's resource name and
// pool key. None stands for no equipment.
ENGINE_ENUM(EquipMentName, None, lantern, firefly, CampfireWeapon, BolletFlyWeapon, flashlight)
