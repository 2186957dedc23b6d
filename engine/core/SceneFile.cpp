/*
 * Turns scene JSON into live objects. The data is first parsed into template nodes and their
 * fields checked, and nothing is built while an error stands. Objects are then built with their
 * hooks deferred, fields and references are read into them, and Awaken comes last, so hooks see
 * filled components.
 */
#include "engine/core/SceneFile.h"

#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/detail/TemplateBuild.h"

namespace engine {

bool LoadSceneJson(Scene& scene, const Json& j, const std::string& file) {
    ReadContext ctx(file);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        ctx.Error("a scene is {\"objects\": [ ... ]}");
        Log::Error("{}", ctx.ErrorText());
        return false;
    }
    // A virtual root holds the scene's roots so that paths start with a root's name.
    TemplateNode sceneRoot;
    const Json& objects = j["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        ReadContext::Scope at(ctx, "objects[" + std::to_string(i) + "]");
        TemplateNode node;
        if (ParseTemplateNode(objects[i], node, ctx)) sceneRoot.children.push_back(std::move(node));
    }
    // Skipped after a parse error: failed nodes were left out of the tree, so paths to them would
    // be reported as missing too.
    if (ctx.ok())
        CheckTemplateNode(sceneRoot, ctx,
                          [&](const std::string& p) { return TemplateHasPath(sceneRoot, p); });
    if (!ctx.ok()) {
        Log::Error("{}", ctx.ErrorText());
        return false;
    }
    // One list for all roots, so a reference may cross from one root to another. Its entries point
    // into sceneRoot, which must stay unchanged until the fields are read.
    std::vector<BuiltNode> built;
    std::vector<SceneObject*> roots;
    for (const auto& node : sceneRoot.children) {
        roots.push_back(BuildTemplateObjects(scene, node, nullptr, built));
    }
    ReadContext live(file);
    // For "/Town/Gate/Lamp" the leading slash goes, the root name is "Town" and "Gate/Lamp" is
    // looked up below it. When that fails, a later root of the same name is tried.
    live.resolve = [&roots](const std::string& p) -> SceneObject* {
        std::string rest = p;
        if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        const size_t slash = rest.find('/');
        const std::string rootName = rest.substr(0, slash);
        for (SceneObject* r : roots) {
            if (r->name() != rootName) continue;
            if (slash == std::string::npos) return r;
            if (Transform* t = r->transform().Find(rest.substr(slash + 1)))
                return &t->sceneObject();
        }
        return nullptr;
    };
    ReadTemplateFields(built, live);
    // The objects exist by now, so errors at this point are logged and the load still returns
    // true.
    for (const auto& e : live.errors()) Log::Error("{}", e);
    for (SceneObject* r : roots) scene.Awaken(*r);
    return true;
}

bool LoadSceneFile(Scene& scene, const std::string& resourcePath) {
    const std::string file = Paths::Join(Paths::Resources(), resourcePath + ".scene.json");
    std::string error;
    auto text = Files::ReadAll(file, &error);
    if (!text) {
        Log::Error("{}: cannot read the scene: {}", file, error);
        return false;
    }
    std::string parseError;
    Json j = ParseJson(*text, &parseError);
    if (j.is_discarded()) {
        Log::Error("{}: {}", file, parseError);
        return false;
    }
    return LoadSceneJson(scene, j, file);
}

}  // namespace engine
