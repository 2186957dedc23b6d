#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

// What the engine knows about a registered component or record type.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    const std::vector<FieldInfo>* fields = nullptr;
    bool isComponent = false;
    // A detached new component (components only).
    std::function<std::unique_ptr<Component>()> makeComponent;
    // A new default record (records only).
    std::function<std::shared_ptr<void>()> makeRecord;
    const FieldInfo* FindField(std::string_view n) const { return engine::FindField(*fields, n); }
};

class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);

    template <class T>
    static const TypeInfo& RegisterComponent(std::string name) {
        TypeInfo info;
        info.name = std::move(name);
        info.type = typeid(T);
        info.fields = &FieldsOf<T>();
        info.isComponent = true;
        info.makeComponent = []() -> std::unique_ptr<Component> {
            return ComponentFactory<T>::Make();
        };
        return Add(std::move(info));
    }

    template <class T>
    static const TypeInfo& RegisterRecord(std::string name) {
        TypeInfo info;
        info.name = std::move(name);
        info.type = typeid(T);
        info.fields = &FieldsOf<T>();
        info.makeRecord = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
        return Add(std::move(info));
    }

    // The registered name of T, or its C++ name when T is not registered.
    template <class T>
    static std::string NameOf() {
        const TypeInfo* info = Find(typeid(T));
        return info ? info->name : typeid(T).name();
    }

private:
    static const TypeInfo& Add(TypeInfo info);
};

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
// Registers a component type under a name that templates use in "type".
#define ENGINE_REGISTER_COMPONENT(Type, Name)                                 \
    static const ::engine::TypeInfo& ENGINE_CONCAT(lf_component_, __LINE__) = \
        ::engine::TypeRegistry::RegisterComponent<Type>(Name)
// Registers a record type that data assets name in "type".
#define ENGINE_REGISTER_RECORD(Type, Name)                                 \
    static const ::engine::TypeInfo& ENGINE_CONCAT(lf_record_, __LINE__) = \
        ::engine::TypeRegistry::RegisterRecord<Type>(Name)

}  // namespace engine
