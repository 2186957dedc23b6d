/*
 * Parses JSON into a tree of nodes, checks the tree and builds scene objects from it. Parsing
 * keeps component fields as raw JSON; they are read once into throwaway components to find errors,
 * and again into the real ones on each build. A build makes the whole tree before it reads a
 * field, because a reference may name an object made later. Fields, references and Awaken then
 * follow in that order.
 */
#include "engine/core/Template.h"

#include "engine/core/Files.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/TemplateBuild.h"

namespace engine {

namespace {

void ReadVec3(const Json& j, Vec3& v, ReadContext& ctx) { Codec<Vec3>::Read(j, v, ctx); }

}  // namespace

// Success means that this call added no errors, judged by the count before and after, since ctx
// may already hold those of a sibling. A bad member is reported and the loop goes on, so one pass
// gathers the errors of the whole node. A failed child is left out of the children, and its errors
// fail the parent too.
bool ParseTemplateNode(const Json& j, TemplateNode& node, ReadContext& ctx) {
    const size_t errorsBefore = ctx.errors().size();
    if (!j.is_object()) {
        ctx.Error("expected an object, got " + detail::JsonTypeName(j));
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        ReadContext::Scope scope(ctx, "." + key);
        if (key == "name") {
            Codec<std::string>::Read(v, node.name, ctx);
        } else if (key == "tag") {
            Codec<std::string>::Read(v, node.tag, ctx);
        } else if (key == "layer") {
            if (v.is_string()) {
                const int layer = Layers::NameToLayer(v.get<std::string>());
                if (layer < 0) ctx.Error("unknown layer \"" + v.get<std::string>() + "\"");
                else node.layer = layer;
            } else {
                Codec<int>::Read(v, node.layer, ctx);
                // The number is stored before it is checked; the error makes the whole parse fail,
                // so a layer outside 0 to kCount - 1 never reaches an object.
                if (node.layer < 0 || node.layer >= Layers::kCount) ctx.Error("layer out of range");
            }
        } else if (key == "active") {
            Codec<bool>::Read(v, node.active, ctx);
        } else if (key == "position") {
            ReadVec3(v, node.position, ctx);
        } else if (key == "rotation") {
            ReadVec3(v, node.rotation, ctx);
        } else if (key == "scale") {
            ReadVec3(v, node.scale, ctx);
        } else if (key == "components") {
            if (!v.is_array()) {
                ctx.Error("expected a list of components");
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                ReadContext::Scope item(ctx, "[" + std::to_string(i) + "]");
                const Json& c = v[i];
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    ctx.Error("a component needs a \"type\"");
                    continue;
                }
                TemplateNode::ComponentEntry entry;
                const std::string type = c["type"].get<std::string>();
                entry.type = TypeRegistry::Find(type);
                if (!entry.type || !entry.type->isComponent) {
                    ctx.Error("unknown component type \"" + type + "\"");
                    continue;
                }
                // The place is saved because the fields are read after these scopes have closed;
                // later errors can still point to this entry.
                entry.where = ctx.where();
                entry.fields = Json::object();
                for (auto f = c.begin(); f != c.end(); ++f) {
                    if (f.key() == "type") continue;
                    if (f.key() == "enabled") {
                        ReadContext::Scope s(ctx, ".enabled");
                        Codec<bool>::Read(f.value(), entry.enabled, ctx);
                        continue;
                    }
                    // What is left after "type" and "enabled" is copied unread; CheckTemplateNode
                    // is the first to match it against the type's fields.
                    entry.fields[f.key()] = f.value();
                }
                node.components.push_back(std::move(entry));
            }
        } else if (key == "children") {
            if (!v.is_array()) {
                ctx.Error("expected a list of children");
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                ReadContext::Scope item(ctx, "[" + std::to_string(i) + "]");
                TemplateNode child;
                if (ParseTemplateNode(v[i], child, ctx)) node.children.push_back(std::move(child));
            }
        } else {
            ctx.Error("unknown member");
        }
    }
    return ctx.errors().size() == errorsBefore;
}

// Follows the path from the node's children down; the node's own name is not part of it. Empty and
// "." parts stay where they are: "Arm//Hand" gives "Arm", an empty part, then "Hand", and "Arm/"
// ends at "Arm". An empty path names the node itself.
bool TemplateHasPath(const TemplateNode& node, const std::string& path) {
    const TemplateNode* at = &node;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") {
            if (slash == path.size()) break;
            continue;
        }
        const TemplateNode* next = nullptr;
        for (const auto& c : at->children)
            if (c.name == part) {
                // Names need not be unique: the first match is taken and a later twin is not
                // tried.
                next = &c;
                break;
            }
        if (!next) return false;
        at = next;
        if (slash == path.size()) break;
    }
    return true;
}

// Reads each entry into a scratch component that is attached to no object and dropped after its
// turn, so mistakes show before the scene is touched. References are tested through `exists`,
// which goes down the recursion unchanged, so paths in nested nodes still start from the top of
// the tree.
void CheckTemplateNode(const TemplateNode& node, ReadContext& ctx,
                       const std::function<bool(const std::string&)>& exists) {
    for (const auto& entry : node.components) {
        std::unique_ptr<Component> scratch = entry.type->makeComponent();
        // Each component reports from its own place in the file.
        ReadContext inner(ctx.file());
        inner.pathExists = exists;
        {
            ReadContext::Scope at(inner, entry.where);
            ReadFields(*entry.type->fields, scratch.get(), entry.fields, inner, true);
        }
        ctx.AddErrors(inner);
    }
    for (const auto& child : node.children) CheckTemplateNode(child, ctx, exists);
}

// Makes the parent before its children and appends each object to `built` with the address of its
// node, so the node tree must outlive that list. Fields are not read here and no hooks run for the
// components; the caller goes on with ReadTemplateFields and then Awaken.
SceneObject* BuildTemplateObjects(Scene& scene, const TemplateNode& node, Transform* parent,
                                  std::vector<BuiltNode>& built) {
    SceneObject* o = scene.CreateObject(node.name, parent);
    o->SetTag(node.tag);
    o->SetLayer(node.layer);
    // Inactive before anything is attached, so that no hook runs for it.
    o->SetActive(node.active);
    Transform& t = o->transform();
    t.SetLocalPosition(node.position);
    t.SetLocalEulerAngles(node.rotation);
    t.SetLocalScale(node.scale);
    for (const auto& entry : node.components) {
        std::unique_ptr<Component> c = entry.type->makeComponent();
        // Set before the component is attached, so the flag already holds when Awaken decides
        // which hooks to run.
        c->SetEnabled(entry.enabled);
        o->AddComponentDeferred(std::move(c));
    }
    built.push_back({o, &node});
    for (const auto& child : node.children) BuildTemplateObjects(scene, child, &t, built);
    return o;
}

// Pairs entry i with component i, which holds because BuildTemplateObjects attached them in that
// order to an empty object. Adding or removing components between the two calls would send fields
// to the wrong component. Callers set ctx.resolve first.
void ReadTemplateFields(const std::vector<BuiltNode>& built, ReadContext& ctx) {
    for (const BuiltNode& b : built) {
        const auto& comps = b.object->components();
        for (size_t i = 0; i < b.node->components.size() && i < comps.size(); ++i) {
            const auto& entry = b.node->components[i];
            ReadContext::Scope at(ctx, entry.where);
            ReadFields(*entry.type->fields, comps[i].get(), entry.fields, ctx, true);
        }
    }
    // Left until every component has its fields, and done once for the whole list.
    ctx.ResolveReferences();
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::Parse(const Json& j, const std::string& path,
                                                      ReadContext& ctx) {
    auto t = std::make_shared<ObjectTemplate>();
    t->path_ = path;
    if (!ParseTemplateNode(j, t->root_, ctx)) return nullptr;
    const TemplateNode& root = t->root_;
    // Needs the finished tree, since a component may refer to a child that is listed after it.
    CheckTemplateNode(root, ctx, [&root](const std::string& p) { return TemplateHasPath(root, p); });
    // This looks at all errors in ctx, so a context that arrives with some yields null even when
    // this template added none.
    if (!ctx.ok()) return nullptr;
    return t;
}

SceneObject* ObjectTemplate::Instantiate(Transform* parent) const { return Build(parent, nullptr, nullptr); }

SceneObject* ObjectTemplate::Instantiate(const Vec3& position, const Quat& rotation,
                                         Transform* parent) const {
    return Build(parent, &position, &rotation);
}

// Throws std::logic_error when there is no current scene. A null position or rotation keeps the
// node's own local value; a given one replaces it before Awaken, so hooks see the object in its
// final place.
SceneObject* ObjectTemplate::Build(Transform* parent, const Vec3* position, const Quat* rotation) const {
    Scene* scene = Scene::Current();
    if (!scene) throw std::logic_error("Instantiate: there is no scene");
    std::vector<BuiltNode> built;
    SceneObject* root = BuildTemplateObjects(*scene, root_, parent, built);
    // Renaming the root breaks no reference, because paths start below it.
    root->SetName(root_.name + "(Clone)");
    if (position) root->transform().SetPosition(*position);
    if (rotation) root->transform().SetRotation(*rotation);
    ReadContext ctx(path_);
    ctx.resolve = [root](const std::string& p) -> SceneObject* {
        Transform* t = root->transform().Find(p);
        return t ? &t->sceneObject() : nullptr;
    };
    ReadTemplateFields(built, ctx);
    // An error here does not undo the build: it is logged, and the object is still awakened and
    // returned.
    for (const auto& e : ctx.errors()) Log::Error("{}", e);
    scene->Awaken(*root);
    return root;
}

}  // namespace engine
