/*
 * Builds a short list of way points from the enemy's recorded area toward the player's, through
 * the connectors between areas. SetNodePos writes the record, and GetPath reads Pos and wayPos
 * from it to choose the kind of route. A changed player area starts a rebuild, which ends in
 * CheckColider; an unchanged one is only counted until the enemy is relocated. Target is stored
 * before any step that can throw, so after a failure a repeat with the same area counts instead of
 * rebuilding.
 */
#include "map/PathFinder.h"

#include <stdexcept>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "map/CreateMonsterNode.h"
#include "map/GalleryWay.h"
#include "map/ICharacter.h"
#include "map/MapDemo.h"
#include "map/NodeBase.h"
#include "map/NodeWay.h"

ENGINE_REGISTER_COMPONENT(PathFinder, "PathFinder");

namespace {

NodeBase& RequireNode(engine::Vec2i area) {
    NodeBase* node = MapDemo::FindNode(area.x, area.y);
    if (!node)
        throw std::out_of_range(
            fmt::format("PathFinder: no area ({}, {}) on this floor", area.x, area.y));
    return *node;
}

NodeWay& RequireConnector(const NodeBase& node, int side) {
    // The range test must come first, because side is used as an index into nodes right after it.
    if (side < 0 || side > 3 || !node.nodes[side])
        throw std::out_of_range(fmt::format("PathFinder: area ({}, {}) has no connector on side {}",
                                            node.pos.x, node.pos.y, side));
    return *node.nodes[side];
}

// The way point of the first connector of `from` (in side order) that leads to `to`.
bool AppendConnectorToward(const NodeBase& from, const NodeBase& to, engine::Vec2 enemy,
                           std::vector<engine::Vec2>& path) {
    for (NodeWay* way : from.nodes) {
        if (!way || !way->Next) continue;
        // Areas are compared by address, so both must be the nodes that the map itself holds. When
        // nothing matches, path is left as it was.
        if (way->Next != &to) continue;
        path.push_back(way->GetTargetPos(enemy));
        return true;
    }
    return false;
}

}  // namespace

void PathFinder::SetNodePos(engine::Vec2i nodePos, int exitSide, engine::Vec2i previous,
                            WayPos where) {
    lastNode = previous;
    if (exitSide != -1) outorder = exitSide;
    Pos = nodePos;
    wayPos = where;
}

// The player never changes its recorded exit side (0) nor leaves the room state (House).
void PathFinder::GetPath(ICharacter& player) {
    GetPath(player.GetNodePos(), 0, WayPos::House);
}

void PathFinder::GetPath(engine::Vec2i playerArea, int playerOutorder, WayPos playerWaypos) {
    if (playerArea == Target) {
        // A rebuild leaves count at 0, so the tenth repeat sees 9 and relocates. The nested call
        // from Relocate then sees 10, as later repeats see higher values, so no second relocation
        // follows until the target changes.
        const int before = count++;
        if (before == 9) Relocate(playerArea, playerOutorder, playerWaypos);
        return;
    }
    count = 0;
    // Target has to be set before the steps below: CorridorOf reads it, and the nested GetPath in
    // Relocate must find it equal to playerArea so that it counts instead of starting another
    // rebuild.
    Target = playerArea;
    Path.clear();
    OnFind = true;
    order = 0;
    const engine::Vec2 here(transform().position());

    // An enemy in a corridor gets a single way point, at the connector of the player's area on the
    // player's exit side.
    if (wayPos == WayPos::Gallery) {
        Path.push_back(RequireConnector(RequireNode(Target), playerOutorder).GetTargetPos(here));
        CheckColider();
        return;
    }
    if (playerWaypos == WayPos::House) {
        // FindNode is used here instead of RequireNode, so an unknown area leads to relocation
        // rather than an exception.
        NodeBase* target = MapDemo::FindNode(Target.x, Target.y);
        NodeBase* current = MapDemo::FindNode(Pos.x, Pos.y);
        const bool matched =
            target && current && AppendConnectorToward(*current, *target, here, Path);
        if (!matched) Relocate(playerArea, playerOutorder, playerWaypos);
        Path.push_back(CorridorOf(playerOutorder));
        // Both areas are looked up again because Relocate may have changed Pos. The enemy's
        // position is also read afresh below, since the value in here may be from before the move.
        target = MapDemo::FindNode(Target.x, Target.y);
        current = MapDemo::FindNode(Pos.x, Pos.y);
        if (target && current)
            AppendConnectorToward(*target, *current, engine::Vec2(transform().position()), Path);
        Next = Path.front();
        CheckColider();
        return;
    }
    // The enemy is in a room and the player in a corridor: go to the connector of the enemy's own
    // area on the player's exit side, then to the corridor trigger.
    Path.push_back(
        engine::Vec2(RequireConnector(RequireNode(Pos), playerOutorder).transform().position()));
    Path.push_back(CorridorOf(playerOutorder));
    CheckColider();
}

bool PathFinder::Relocate(engine::Vec2i playerArea, int playerOutorder, WayPos playerWaypos) {
    CreateMonsterNode* point =
        CreateMonsterNode::GetCanCreateMonsterNode(playerArea, CreateMonsterNode::MainViewport());
    if (!point || !point->Parent) return false;
    transform().SetPosition(point->transform().position());
    // Pos changes together with the position, so the recorded area matches the place the enemy was
    // moved to.
    Pos = point->Parent->pos;
    try {
        GetPath(playerArea, playerOutorder, playerWaypos);
    } catch (const std::exception&) {
        // The repeated call only counts itself; its failures do not matter here.
    }
    return true;
}

engine::Vec2 PathFinder::CorridorOf(int k) const {
    const NodeBase& target = RequireNode(Target);
    const NodeWay* way = nullptr;
    // Sides 0 and 1 use the neighbour's connector on side k + 2, so k = 1 reads connector 3 of
    // target.Next[1]. Sides 2 and 3 use the target's own connector; other values also take that
    // branch and are rejected by RequireConnector.
    if (k == 0 || k == 1) {
        const NodeBase* beyond = target.Next[k];
        if (!beyond)
            throw std::out_of_range(fmt::format(
                "PathFinder: area ({}, {}) has no neighbour on side {}", Target.x, Target.y, k));
        way = &RequireConnector(*beyond, k + 2);
    } else {
        way = &RequireConnector(target, k);
    }
    if (!way->galleryWay)
        throw std::out_of_range(
            fmt::format("PathFinder: the connector on side {} has no corridor trigger", k));
    return engine::Vec2(way->galleryWay->transform().position());
}

void PathFinder::CheckColider() {
    if (Path.empty()) throw std::logic_error("PathFinder::CheckColider: the route is empty");
    Next = Path.front();
    // Next is already set here, so a missing collider or an empty overlap skips only the area
    // report. Of several overlaps, only the first is considered.
    if (auto* body = GetComponent<engine::PolygonCollider2D>()) {
        const std::vector<engine::Collider*> hits =
            engine::Physics2D::OverlapCollider(*body, engine::Layers::GetMask({"A*Node"}));
        if (!hits.empty())
            if (NodeWay* way = hits.front()->GetComponentInParent<NodeWay>())
                if (ICharacter* self = GetComponentInParent<ICharacter>()) way->SetNextNode(*self);
    }
    engine::Log::Info("路径有{}个点", Path.size());
}

void PathFinder::Reflect(engine::Fields<PathFinder>& f) {
    f.Field("Pos", &PathFinder::Pos)
        .Field("Path", &PathFinder::Path)
        .Field("Target", &PathFinder::Target)
        .Field("Next", &PathFinder::Next)
        .Field("OnFind", &PathFinder::OnFind)
        .Field("order", &PathFinder::order)
        .Field("lastNode", &PathFinder::lastNode)
        .Field("outorder", &PathFinder::outorder)
        .Field("wayPos", &PathFinder::wayPos)
        .Field("Calculated", &PathFinder::Calculated)
        .Field("count", &PathFinder::count);
}
