#pragma once
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "map/WayPos.h"

// Where the connectors and corridor triggers report to a character: the scene object of the
// player or enemy a body belongs to, or nullptr for any other body.
engine::SceneObject* CharacterObjectOf(engine::SceneObject& body);

// Logs "<name>处于:(x, y)<room or corridor>" and records the report on the character (an enemy
// keeps it in its route record; the player tracks its area itself).
void ReportArea(engine::SceneObject& character, engine::Vec2i area, int exitSide, WayPos where);
