/*
 * Searches the transform tree by child name, attaches one transform to another and draws random
 * whole numbers. OpenLoadSceneHelper uses the same recursive search to switch on one helper
 * object. A null or missing object leads to a null result or to no action.
 */
#include "ui/HierarchyHelper.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"

namespace Quorvel {

engine::Transform* HierarchyHelper::FindTheChild(engine::SceneObject* goParent,
                                                 const std::string& childName) {
    if (!goParent) return nullptr;
    engine::Transform& parent = goParent->transform();
    // The direct lookup comes before the descent, so a near child wins over a deeper one: with
    // children A and B, where A also holds a "B", the result is the direct B and not A/B.
    if (engine::Transform* direct = parent.Find(childName)) return direct;
    for (engine::Transform* child : parent.children())
        if (engine::Transform* hit = FindTheChild(&child->sceneObject(), childName)) return hit;
    return nullptr;
}

void HierarchyHelper::AddChildToParent(engine::Transform* parentTrs, engine::Transform* childTrs) {
    if (!parentTrs || !childTrs) return;
    childTrs->SetParent(parentTrs, false);
    childTrs->SetLocalPosition({0, 0, 0});
    childTrs->SetLocalScale({1, 1, 1});
    childTrs->SetLocalEulerAngles({0, 0, 0});
}

int HierarchyHelper::GetRandom(int num1, int num2) {
    // The + 1 makes the larger argument reachable, since the upper bound of Range is exclusive:
    // GetRandom(5, 2) asks for Range(2, 6) and yields 2 to 5.
    return engine::Random::Range(std::min(num1, num2), std::max(num1, num2) + 1);
}

void HierarchyHelper::OpenLoadSceneHelper() {
    engine::Scene* scene = engine::Scene::Current();
    if (!scene) return;
    engine::SceneObject* root = scene->FindWithTag("CanvasRoot");
    if (!root) return;
    if (engine::Transform* helper = FindTheChild(root, "LoadSceneHelper"))
        if (!helper->sceneObject().activeSelf()) helper->sceneObject().SetActive(true);
}

}  // namespace Quorvel
