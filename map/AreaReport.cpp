#include "map/AreaReport.h"

#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "engine/core/Log.h"
#include "map/PathFinder.h"

engine::SceneObject* CharacterObjectOf(engine::SceneObject& body) {
    if (auto* p = body.GetComponentInParent<Player>()) return &p->sceneObject();
    if (auto* e = body.GetComponentInParent<TestEnemy>()) return &e->sceneObject();
    return nullptr;
}

void ReportArea(engine::SceneObject& character, engine::Vec2i area, int exitSide, WayPos where) {
    engine::Log::Info("{}处于:({}, {}){}", character.name(), area.x, area.y, where == WayPos::House ? "房间" : "走廊");
    if (character.GetComponent<Player>()) return;
    if (auto* finder = character.GetComponent<PathFinder>()) finder->SetNodePos(area, exitSide, finder->Pos, where);
}
