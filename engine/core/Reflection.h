#pragma once
// One description of the serialised fields of a type (a field list per type) serves templates,
// data assets, JSON records and diagnostics. A type lists its fields in a static Reflect:
//
//     struct Bar {
//         float max = 0, now = 0;
//         static void Reflect(engine::Fields<Bar>& f) { f.Field("max", &Bar::max).Field("now", &Bar::now); }
//     };
//
// A derived type starts its Reflect with f.Base<Parent>(). Enumerations serialise by member
// name once ENGINE_ENUM_NAMES lists them. Components and data-asset records register their
// type name with ENGINE_REGISTER_COMPONENT / ENGINE_REGISTER_RECORD in one source file.
#include <nlohmann/json.hpp>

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
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace engine {

using Json = nlohmann::json;
class SceneObject;
class Transform;

// Collects errors while reading JSON into objects and resolves references to objects inside
// the same template or scene.
class ReadContext {
public:
    explicit ReadContext(std::string file = {}) : file_(std::move(file)) {}

    // Records an error at the current place.
    void Error(const std::string& message);
    bool ok() const { return errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }
    // All errors, one per line.
    std::string ErrorText() const;
    // Takes over the errors of another context.
    void AddErrors(const ReadContext& other) {
        errors_.insert(errors_.end(), other.errors_.begin(), other.errors_.end());
    }

    // The place being read ("Player/components[1].speed"); restored on scope exit.
    class Scope {
    public:
        Scope(ReadContext& ctx, const std::string& part);
        ~Scope();

    private:
        ReadContext& ctx_;
        size_t length_;
    };
    const std::string& where() const { return where_; }
    const std::string& file() const { return file_; }

    // A field names an object by a path inside the tree being built; `assign` runs once the
    // tree exists. Without a resolver (plain records) references are errors.
    void Reference(const std::string& path, std::function<void(SceneObject*)> assign);
    std::function<bool(const std::string&)> pathExists;      // checking a template at load
    std::function<SceneObject*(const std::string&)> resolve;  // building objects
    // Runs the queued assignments; unresolved paths are errors.
    void ResolveReferences();

private:
    std::string file_;
    std::string where_;
    std::vector<std::string> errors_;
    std::vector<std::pair<std::string, std::function<void(SceneObject*)>>> pending_;
    std::vector<std::string> pendingWhere_;
};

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
class Fields;

template <class T>
concept Reflectable = requires { &T::Reflect; };

// Names of the members of an enumeration, for serialising by name.
struct EnumInfo {
    std::string typeName;
    std::vector<std::pair<long long, std::string>> members;
    // Parses "A, B = 4, C" (the text of an enum body); values count up like C++ enumerators.
    static EnumInfo Parse(std::string typeName, std::string_view body);
    const std::string* NameOf(long long value) const;
    std::optional<long long> ValueOf(std::string_view name) const;
};

template <class T>
concept ReflectedEnum = std::is_enum_v<T> && requires { EngineEnumInfo(static_cast<T*>(nullptr)); };

template <ReflectedEnum T>
const EnumInfo& EnumInfoOf() {
    return EngineEnumInfo(static_cast<T*>(nullptr));
}

// Member name of an enumeration value ("" when it has none).
template <ReflectedEnum T>
std::string EnumName(T value) {
    const std::string* n = EnumInfoOf<T>().NameOf(static_cast<long long>(value));
    return n ? *n : std::string();
}

// Value of a member name; none when no member has it.
template <ReflectedEnum T>
std::optional<T> EnumParse(std::string_view name) {
    auto v = EnumInfoOf<T>().ValueOf(name);
    if (!v) return std::nullopt;
    return static_cast<T>(*v);
}

// Defines the enumeration and its member names in one go:
//     ENGINE_ENUM(HeroModel, HumanBow1, HumanSword1)
#define ENGINE_ENUM(Type, ...)                                                       \
    enum class Type { __VA_ARGS__ };                                                 \
    inline const ::engine::EnumInfo& EngineEnumInfo(Type*) {                         \
        static const ::engine::EnumInfo info = ::engine::EnumInfo::Parse(#Type, #__VA_ARGS__); \
        return info;                                                                 \
    }

// Names the members of an enumeration declared elsewhere (same namespace as the enum).
#define ENGINE_ENUM_NAMES(Type, ...)                                                 \
    inline const ::engine::EnumInfo& EngineEnumInfo(Type*) {                         \
        static const ::engine::EnumInfo info = ::engine::EnumInfo::Parse(#Type, #__VA_ARGS__); \
        return info;                                                                 \
    }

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

// Parses JSON text; a discarded value (with the parser's message, holding the place) when the
// text is not valid JSON.
// Arrays and objects may nest this deep in any JSON the engine reads.
inline constexpr int kMaxJsonDepth = 128;
Json ParseJson(const std::string& text, std::string* error);

// Finds a field by name in a field list.
const FieldInfo* FindField(const std::vector<FieldInfo>& fields, std::string_view name);

// Reads the members of a JSON object into a record by field name. Unknown names are errors
// when strict; members not given keep their values.
void ReadFields(const std::vector<FieldInfo>& fields, void* object, const Json& j, ReadContext& ctx,
                bool strict, const std::set<std::string>* skip = nullptr);
Json WriteFields(const std::vector<FieldInfo>& fields, const void* object);

// ---- the type registry ----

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
        info.makeComponent = []() -> std::unique_ptr<Component> { return ComponentFactory<T>::Make(); };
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
#define ENGINE_REGISTER_COMPONENT(Type, Name) \
    static const ::engine::TypeInfo& ENGINE_CONCAT(lf_component_, __LINE__) = \
        ::engine::TypeRegistry::RegisterComponent<Type>(Name)
// Registers a record type that data assets name in "type".
#define ENGINE_REGISTER_RECORD(Type, Name) \
    static const ::engine::TypeInfo& ENGINE_CONCAT(lf_record_, __LINE__) = \
        ::engine::TypeRegistry::RegisterRecord<Type>(Name)

}  // namespace engine

#include "engine/core/Codecs.h"
