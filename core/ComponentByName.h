#pragma once
#include <stdexcept>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

// The component of `object` that implements I, else a new component of the type registered as
// `typeName` (which must implement I). Lets a lower layer add a part that a higher layer
// defines (the skill system or equipment system of a character) by the name it registers.
template <class I>
I* GetOrAddComponentByName(engine::SceneObject& object, const std::string& typeName) {
    if (I* existing = object.GetComponent<I>()) return existing;
    const engine::TypeInfo* type = engine::TypeRegistry::Find(typeName);
    if (!type || !type->isComponent)
        throw std::runtime_error("\"" + typeName + "\" is not a registered component type");
    engine::Component* added = object.AddComponent(type->makeComponent());
    I* part = dynamic_cast<I*>(added);
    if (!part)
        throw std::runtime_error("the component type \"" + typeName +
                                 "\" does not provide the wanted part");
    return part;
}
