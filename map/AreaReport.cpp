/*
 * Links bodies to characters through the parent chain and hands them area changes.
 */
#include "map/AreaReport.h"

#include "engine/core/Log.h"
#include "map/ICharacter.h"

ICharacter* CharacterOf(engine::SceneObject& body) {
    return body.GetComponentInParent<ICharacter>();
}

void ReportArea(ICharacter& character, engine::Vec2i area, int exitSide, WayPos where) {
    engine::Log::Info("{}处于:({}, {}){}", character.GetSceneObject().name(), area.x, area.y,
                      where == WayPos::House ? "房间" : "走廊");
    // GetNodePos is evaluated before SetNodePos runs, so the old position travels with the new
    // one.
    character.SetNodePos(area, exitSide, character.GetNodePos(), where);
}
