#pragma once
// The steps shared by object templates and scene files: reading and checking node trees,
// building their objects, then reading their component fields.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Template.h"

namespace engine {

// Reads template nodes; shared by templates and scene files.
bool ParseTemplateNode(const Json& j, TemplateNode& node, ReadContext& ctx);
// Checks every component of a node tree by reading it into a scratch copy; `exists` answers
// whether a reference path names an object of the tree.
void CheckTemplateNode(const TemplateNode& node, ReadContext& ctx,
                       const std::function<bool(const std::string&)>& exists);
// True when `path` ("a/b", "" for the node itself) names a node below `node`.
bool TemplateHasPath(const TemplateNode& node, const std::string& path);
// Builds the objects of a node tree without running hooks; fields are read afterwards.
struct BuiltNode {
    SceneObject* object;
    const TemplateNode* node;
};
SceneObject* BuildTemplateObjects(Scene& scene, const TemplateNode& node, Transform* parent,
                                  std::vector<BuiltNode>& built);
// Reads the component fields of built objects, resolving references with `resolve`.
void ReadTemplateFields(const std::vector<BuiltNode>& built, ReadContext& ctx);

}  // namespace engine
