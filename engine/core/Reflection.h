#pragma once
// The field lists of types. One description of the serialised fields of a type serves templates,
// data assets, JSON records and diagnostics. A type lists its fields in a static Reflect:
//
//     struct Bar {
//         float max = 0, now = 0;
//         static void Reflect(engine::Fields<Bar>& f) { f.Field("max", &Bar::max).Field("now",
//         &Bar::now); }
//     };
//
// A derived type starts its Reflect with f.Base<Parent>(). Enumerations serialise by member
// name once ENGINE_ENUM_NAMES lists them. Components and data-asset records register their
// type name with ENGINE_REGISTER_COMPONENT / ENGINE_REGISTER_RECORD in one source file.
// Headers that only declare a Reflect include the light engine/core/FieldsFwd.h instead.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Json.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/ReadContext.h"
#include "engine/core/SceneObject.h"

namespace engine {

// One serialised field.
struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<void(void* object, const Json& value, ReadContext& ctx)> read;
    std::function<Json(const void* object)> write;
};

// ---- codecs: one per field type ----

template <class T, class = void>
struct Codec;

template <class T>
concept HasCodec = requires(const Json& j, T& v, ReadContext& c) {
    Codec<T>::Read(j, v, c);
    { Codec<T>::Write(v) } -> std::convertible_to<Json>;
};

template <class T>
concept Reflectable = requires { &T::Reflect; };

// The field list of T, built once.
template <class T>
const std::vector<FieldInfo>& FieldsOf();

template <class T>
class Fields {
public:
    // Adds a field; M B::* may be a member of a base class of T.
    template <class M, class B>
        requires std::is_base_of_v<B, T> || std::is_same_v<B, T>
    Fields& Field(std::string name, M B::*member) {
        static_assert(HasCodec<M>, "this field type has no JSON codec");
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = typeid(M).name();
        f.read = [member](void* o, const Json& j, ReadContext& c) {
            Codec<M>::Read(j, static_cast<T*>(o)->*member, c);
        };
        f.write = [member](const void* o) -> Json { return Codec<M>::Write(static_cast<const T*>(o)->*member); };
        list_.push_back(std::move(f));
        return *this;
    }

    // Adds the fields of a base class, in front of the ones added after.
    template <class B>
        requires std::is_base_of_v<B, T>
    Fields& Base() {
        for (const FieldInfo& bf : FieldsOf<B>()) {
            FieldInfo f = bf;
            auto read = bf.read;
            auto write = bf.write;
            f.read = [read](void* o, const Json& j, ReadContext& c) {
                read(static_cast<B*>(static_cast<T*>(o)), j, c);
            };
            f.write = [write](const void* o) { return write(static_cast<const B*>(static_cast<const T*>(o))); };
            list_.push_back(std::move(f));
        }
        return *this;
    }

    std::vector<FieldInfo>& list() { return list_; }

private:
    std::vector<FieldInfo> list_;
};

namespace detail {
template <class F>
struct ReflectOwner;
template <class B>
struct ReflectOwner<void (*)(Fields<B>&)> {
    using type = B;
};
}  // namespace detail

template <class T>
const std::vector<FieldInfo>& FieldsOf() {
    static const std::vector<FieldInfo> fields = [] {
        Fields<T> f;
        if constexpr (Reflectable<T>) {
            using Owner = typename detail::ReflectOwner<decltype(&T::Reflect)>::type;
            if constexpr (std::is_same_v<Owner, T>)
                T::Reflect(f);
            else
                f.template Base<Owner>();  // T adds no fields of its own
        }
        return std::move(f.list());
    }();
    return fields;
}

// Finds a field by name in a field list.
const FieldInfo* FindField(const std::vector<FieldInfo>& fields, std::string_view name);

// Reads the members of a JSON object into a record by field name. Unknown names are errors
// when strict; members not given keep their values.
void ReadFields(const std::vector<FieldInfo>& fields, void* object, const Json& j, ReadContext& ctx,
                bool strict, const std::set<std::string>* skip = nullptr);
Json WriteFields(const std::vector<FieldInfo>& fields, const void* object);

}  // namespace engine

#include "engine/core/Codecs.h"
#include "engine/core/TypeRegistry.h"
