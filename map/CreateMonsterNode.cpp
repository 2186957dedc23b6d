#include "map/CreateMonsterNode.h"

#include <algorithm>

#include "core/GlobalSetting.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "map/ICharacter.h"
#include "map/MapDemo.h"
#include "map/NodeBase.h"

ENGINE_REGISTER_COMPONENT(CreateMonsterNode, "CreateMonsterNode");

namespace {

// Appends the points of the list outside the viewport to `off`.
void AddOffScreen(const std::vector<CreateMonsterNode*>& list,
                  const CreateMonsterNode::WorldToViewport& toViewport,
                  std::vector<CreateMonsterNode*>& off) {
    for (CreateMonsterNode* point : list) {
        const engine::Vec3 v = toViewport(point->transform().position());
        if (v.y > 1 || v.y < 0 || v.x < 0 || v.x > 1) off.push_back(point);
    }
}

// One list for every search (all on the main thread): enemies out of the field's reach ask for
// a spawn point every tick.
std::vector<CreateMonsterNode*>& Candidates() {
    static std::vector<CreateMonsterNode*> candidates;
    return candidates;
}

}  // namespace

void CreateMonsterNode::MakeRoomFor(size_t points) {
    std::vector<CreateMonsterNode*>& candidates = Candidates();
    if (points > candidates.capacity())
        candidates.reserve(std::max(points, 2 * candidates.capacity()));
}

std::vector<CreateMonsterNode*> CreateMonsterNode::GetOffScreenTransforms(
    const std::vector<CreateMonsterNode*>& list, const WorldToViewport& toViewport) {
    std::vector<CreateMonsterNode*> off;
    AddOffScreen(list, toViewport, off);
    return off;
}

CreateMonsterNode* CreateMonsterNode::GetCanCreateMonsterNode(engine::Vec2i area,
                                                              const WorldToViewport& toViewport) {
    NodeBase* node = MapDemo::FindNode(area.x, area.y);
    if (!node) return nullptr;
    std::vector<CreateMonsterNode*>& candidates = Candidates();
    candidates.clear();
    // Room for the bigger of the two lists looked at, in one step instead of growing by halves
    // (areas registered through NodeBase have made theirs already).
    size_t room = node->monsters.size();
    for (NodeBase* next : node->Next)
        if (next) {
            room = std::max(room, next->monsters.size());
            break;
        }
    candidates.reserve(room);
    AddOffScreen(node->monsters, toViewport, candidates);
    if (candidates.empty()) {
        for (NodeBase* next : node->Next) {
            if (!next) continue;
            AddOffScreen(next->monsters, toViewport, candidates);
            break;
        }
    }
    if (candidates.empty()) return nullptr;
    return candidates[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

CreateMonsterNode::WorldToViewport CreateMonsterNode::MainViewport() {
    engine::Camera* camera = GlobalSetting::Instance()->MainCamera;
    if (!camera) camera = engine::Camera::main();
    if (!camera) {
        engine::Log::Error(
            "CreateMonsterNode: there is no main camera; every spawn point counts as on screen");
        return [](const engine::Vec3&) { return engine::Vec3(0.5f, 0.5f, 0); };
    }
    engine::Weak<engine::Camera> weak(camera);
    return [weak](const engine::Vec3& world) {
        return weak ? weak->WorldToViewportPoint(world) : engine::Vec3(0.5f, 0.5f, 0);
    };
}

CreateMonsterNode* CreateMonsterNode::GetCanCreateMonsterNode(ICharacter& player) {
    engine::Camera* camera = GlobalSetting::Instance()->MainCamera;
    if (!camera) camera = engine::Camera::main();
    if (!camera) return GetCanCreateMonsterNode(player.GetNodePos(), MainViewport());
    // Used at once, so the camera needs no weak handle and the conversion no heap block.
    return GetCanCreateMonsterNode(player.GetNodePos(), [camera](const engine::Vec3& world) {
        return camera->WorldToViewportPoint(world);
    });
}
