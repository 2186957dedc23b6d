#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "map/WayPos.h"

class ICharacter;
class NodeWay;

// An enemy's record of where it is on the floor's graph of areas, and a coarse route builder
// through the connectors toward the player's area (the game itself steers by the flow field).
class PathFinder : public engine::Component {
public:
    // The area the enemy is in.
    engine::Vec2i Pos{0, 0};
    // Way points of the last route.
    std::vector<engine::Vec2> Path;
    // The player's area when the route was last built.
    engine::Vec2i Target{0, 0};
    // The first way point of the route.
    engine::Vec2 Next{0, 0};
    bool OnFind = false;
    int order = 0;
    // The area the enemy was in before Pos.
    engine::Vec2i lastNode{0, 0};
    // The side through which the enemy last entered a room connector.
    int outorder = 0;
    WayPos wayPos = WayPos::House;
    bool Calculated = false;
    // Calls of GetPath since the target last changed.
    int count = 0;

    // Records an area report; an exit side of -1 keeps the previous one.
    void SetNodePos(engine::Vec2i nodePos, int exitSide, engine::Vec2i previous, WayPos where);
    // Builds or refreshes the route toward the player; the tenth call with an unchanged target
    // moves the enemy to an off-screen spawn point near the player. Throws when a step needs
    // a connector, neighbour or corridor trigger the floor lacks.
    void GetPath(ICharacter& player);
    // The same with the player's area, exit side and room-or-corridor given directly.
    void GetPath(engine::Vec2i playerArea, int playerOutorder, WayPos playerWaypos);
    // Takes the first way point as Next and tells the connector the enemy overlaps (on the
    // layer "A*Node") that the enemy is there. Throws std::logic_error on an empty route.
    void CheckColider();

    static void Reflect(engine::Fields<PathFinder>& f);

private:
    // Moves the enemy to a spawn point near the player's area; false when there is none.
    bool Relocate(engine::Vec2i playerArea, int playerOutorder, WayPos playerWaypos);
    // The corridor trigger position on the player's exit side k of the target area.
    engine::Vec2 CorridorOf(int k) const;
};
