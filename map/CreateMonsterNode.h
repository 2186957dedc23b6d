#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"

class NodeBase;
class ICharacter;

// An enemy spawn point of an area.
class CreateMonsterNode : public engine::Component {
public:
    // Converts a world position to viewport coordinates ((0, 0) to (1, 1) is on screen).
    using WorldToViewport = std::function<engine::Vec3(const engine::Vec3&)>;

    NodeBase* Parent = nullptr;

    // The spawn points of the list, in order, that lie outside the viewport; a point on the
    // viewport's border counts as visible.
    static std::vector<CreateMonsterNode*> GetOffScreenTransforms(
        const std::vector<CreateMonsterNode*>& list, const WorldToViewport& toViewport);
    // An off-screen spawn point of the player's area, or else of its first linked neighbour
    // (by side), chosen with the engine's global generator; nullptr when there is none.
    static CreateMonsterNode* GetCanCreateMonsterNode(ICharacter& player);
    // The same with an explicit area and viewport (the player's area and the main camera).
    static CreateMonsterNode* GetCanCreateMonsterNode(engine::Vec2i area,
                                                      const WorldToViewport& toViewport);
    // The viewport conversion of the registry's main camera (else the scene's main camera);
    // without a camera every point counts as on screen, with an error logged.
    static WorldToViewport MainViewport();
    // Makes the search's list hold an area of `points` spawn points, so the search grows nothing
    // once every area of the floor has been registered.
    static void MakeRoomFor(size_t points);

    static void Reflect(engine::Fields<CreateMonsterNode>&) {}
};
