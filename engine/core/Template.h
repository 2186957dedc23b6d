#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class Scene;
class SceneObject;
class Transform;

// One object of a template: its settings, its components (type and field values) and its
// children, as read from JSON:
//   {"name": "Coin", "tag": "Untagged", "layer": "Coin", "active": true,
//    "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//    "components": [{"type": "Coin", "enabled": true, "value": 3, "sprite": {"ref": "Body"}}],
//    "children": [ ... ]}
struct TemplateNode {
    // One component of the object: its type, whether it starts enabled and its field values.
    struct ComponentEntry {
        const TypeInfo* type = nullptr;
        bool enabled = true;
        Json fields;          // the members other than "type" and "enabled"
        std::string where;    // place in the file, for messages
    };
    std::string name = "Object";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};  // Euler degrees
    Vec3 scale{1, 1, 1};
    std::vector<ComponentEntry> components;
    std::vector<TemplateNode> children;
};

// A checked description of an object tree; every Instantiate builds the tree anew. Loaded
// from "<path>.object.json" under the resources folder (see Resources::LoadTemplate).
class ObjectTemplate {
public:
    // Reads and checks a template (component types, field names and values, references,
    // assets); none when anything is wrong, with every error in ctx.
    static std::shared_ptr<ObjectTemplate> Parse(const Json& j, const std::string& path, ReadContext& ctx);

    const std::string& name() const { return root_.name; }
    const std::string& path() const { return path_; }
    const TemplateNode& root() const { return root_; }

    // A new copy, named "<name>(Clone)", with its creation hooks run. Placed at the template's
    // local values under `parent` (a root when null).
    SceneObject* Instantiate(Transform* parent = nullptr) const;
    // A new copy at a world position and rotation.
    SceneObject* Instantiate(const Vec3& position, const Quat& rotation, Transform* parent = nullptr) const;

private:
    SceneObject* Build(Transform* parent, const Vec3* position, const Quat* rotation) const;
    TemplateNode root_;
    std::string path_;
};

}  // namespace engine
