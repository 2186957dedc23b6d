#pragma once
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "map/WayPos.h"

class ICharacter;

// Where the connectors and corridor triggers report to a character: the player or enemy a
// body belongs to, or nullptr for any other body.
ICharacter* CharacterOf(engine::SceneObject& body);

// Logs "<name>处于:(x, y)<room or corridor>" and tells the character through SetNodePos (an
// enemy keeps it in its route record; the player ignores it).
void ReportArea(ICharacter& character, engine::Vec2i area, int exitSide, WayPos where);
