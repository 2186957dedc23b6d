/*
 * Converts C++ values to JSON and back through Codec<T>, which the compiler picks by
 * specialisation or constraint. Read reports a mismatch to the ReadContext and goes on; a scalar
 * target then keeps its value, so defaults survive bad input. Codecs for lists, maps and vectors
 * call the codec of their elements inside a ReadContext::Scope, which adds the index or key to the
 * reported place. Pointer and Weak fields are filled in later by a callback that remembers the
 * field's address, so the object being read must not move before its references are resolved.
 */
#pragma once
// JSON codecs for field types. Included by Reflection.h; add a Codec specialisation beside a
// type to make it serialisable, or an AssetLoader specialisation to make std::shared_ptr<T>
// fields load the asset named by a resource path.
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

// Loads assets of type T for std::shared_ptr<T> fields; specialised by each asset type.
template <class T>
struct AssetLoader;

// Both functions must exist with fitting results. A type that fails this can still be loaded as a
// registered record by the shared_ptr codec.
template <class T>
concept LoadableAsset = requires(const std::string& p, ReadContext& c, const T& a) {
    { AssetLoader<T>::Load(p, c) } -> std::convertible_to<std::shared_ptr<T>>;
    { AssetLoader<T>::PathOf(a) } -> std::convertible_to<std::string>;
};

namespace detail {
// Loads a data asset of a registered record type (defined with the resources).
std::shared_ptr<void> LoadRecordAsset(const std::string& path, std::type_index type, ReadContext& ctx);
std::string PathOfAsset(const void* asset);
std::string JsonTypeName(const Json& j);
// The registered name of a type, else its C++ name, for messages.
std::string ReadableTypeName(std::type_index type);
}  // namespace detail

// Strict on purpose of type: the numbers 0 and 1 are errors here, not false and true.
template <>
struct Codec<bool> {
    static void Read(const Json& j, bool& v, ReadContext& c) {
        if (j.is_boolean()) v = j.get<bool>();
        else c.Error("expected true or false, got " + detail::JsonTypeName(j));
    }
    static Json Write(bool v) { return v; }
};

// Reads whole numbers in either spelling, so 3 and 3.0 both give 3. A value that T cannot hold is
// an error and is never wrapped: 300 for a uint8_t leaves the target unchanged.
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Codec<T> {
    static void Read(const Json& j, T& v, ReadContext& c) {
        if (j.is_number_integer()) {
            // Unsigned values go first and are compared as unsigned, since one above the long long
            // maximum would turn negative in the signed path below.
            if (j.is_number_unsigned()) {
                const auto u = j.get<unsigned long long>();
                if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
                    return c.Error("number out of range");
                v = static_cast<T>(u);
                return;
            }
            const auto s = j.get<long long>();
            // For an unsigned T the minimum is 0, so -1 fails the first test. The check for s > 0
            // keeps negative numbers out of the unsigned comparison, where they would look huge.
            if (s < static_cast<long long>(std::numeric_limits<T>::min()) ||
                (s > 0 && static_cast<unsigned long long>(s) >
                              static_cast<unsigned long long>(std::numeric_limits<T>::max())))
                return c.Error("number out of range");
            v = static_cast<T>(s);
        } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>()) {
            // Bounds as doubles: min is exact, and max + 1 is the first value that does not fit.
            const double d = j.get<double>();
            // For a 32-bit int, 2147483647.0 passes and 2147483648.0 does not. For 64 bits the
            // maximum already rounds up to 2^63 as a double and adding 1 changes nothing, but >=
            // still refuses that value.
            if (d < static_cast<double>(std::numeric_limits<T>::min()) ||
                d >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0)
                return c.Error("number out of range");
            v = static_cast<T>(d);
        } else {
            c.Error("expected a whole number, got " + detail::JsonTypeName(j));
        }
    }
    static Json Write(T v) { return v; }
};

template <class T>
    requires std::is_floating_point_v<T>
struct Codec<T> {
    static void Read(const Json& j, T& v, ReadContext& c) {
        if (!j.is_number()) return c.Error("expected a number, got " + detail::JsonTypeName(j));
        const double d = j.get<double>();
        // Tested before narrowing, as a double outside the range of float has no defined
        // conversion: 1e39 is refused for a float.
        if (std::abs(d) > static_cast<double>(std::numeric_limits<T>::max())) return c.Error("number out of range");
        v = static_cast<T>(d);
    }
    static Json Write(T v) { return v; }
};

template <>
struct Codec<std::string> {
    static void Read(const Json& j, std::string& v, ReadContext& c) {
        if (j.is_string()) v = j.get<std::string>();
        else c.Error("expected a text, got " + detail::JsonTypeName(j));
    }
    static Json Write(const std::string& v) { return v; }
};

// Vectors read from [x, y, ...] or {"x": .., "y": ..}; missing members keep their values.
template <int N, class S, glm::qualifier Q>
struct Codec<glm::vec<N, S, Q>> {
    using V = glm::vec<N, S, Q>;
    static void Read(const Json& j, V& v, ReadContext& c) {
        static const char* names[] = {"x", "y", "z", "w"};
        if (j.is_array()) {
            // A list must give all N numbers, while an object may name some: {"y": 2} read into
            // (1, 1, 1) gives (1, 2, 1).
            if (j.size() != static_cast<size_t>(N))
                return c.Error("expected " + std::to_string(N) + " numbers");
            for (int i = 0; i < N; ++i) {
                // Lives for one pass of the loop, so an error in the third number is reported at
                // [2] and the next one starts from the outer place again.
                ReadContext::Scope s(c, "[" + std::to_string(i) + "]");
                Codec<S>::Read(j[static_cast<size_t>(i)], v[i], c);
            }
        } else if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                int index = -1;
                // Compares just the first N names, so "z" is unknown to a two-component vector.
                for (int i = 0; i < N; ++i)
                    if (it.key() == names[i]) index = i;
                ReadContext::Scope s(c, "." + it.key());
                if (index < 0) c.Error("unknown vector member");
                else Codec<S>::Read(it.value(), v[index], c);
            }
        } else {
            c.Error("expected a vector, got " + detail::JsonTypeName(j));
        }
    }
    static Json Write(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};

// Colours read from [r, g, b(, a)], {"r":..} or "#RRGGBB(AA)".
template <>
struct Codec<Color> {
    static void Read(const Json& j, Color& v, ReadContext& c);
    static Json Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <ReflectedEnum T>
struct Codec<T> {
    static void Read(const Json& j, T& v, ReadContext& c) {
        if (j.is_string()) {
            if (auto parsed = EnumParse<T>(j.get<std::string>())) v = *parsed;
            else c.Error("\"" + j.get<std::string>() + "\" is not a member of " + EnumInfoOf<T>().typeName);
        } else if (j.is_number_integer()) {
            // The number is cast without looking up a member, so a value that has no name, which
            // Write stores as a number, can be read back.
            v = static_cast<T>(j.get<long long>());
        } else {
            c.Error("expected a member name of " + EnumInfoOf<T>().typeName);
        }
    }
    static Json Write(T v) {
        const std::string name = EnumName(v);
        // An empty name means that the value matches no member.
        if (name.empty()) return static_cast<long long>(v);
        return name;
    }
};

// Nested records read as objects by field name.
template <class T>
    requires(Reflectable<T> && !std::is_base_of_v<Component, T>)
struct Codec<T> {
    static void Read(const Json& j, T& v, ReadContext& c) {
        if (!j.is_object()) return c.Error("expected an object, got " + detail::JsonTypeName(j));
        ReadFields(FieldsOf<T>(), &v, j, c, true);
    }
    static Json Write(const T& v) { return WriteFields(FieldsOf<T>(), &v); }
};

template <class T, class A>
struct Codec<std::vector<T, A>> {
    static void Read(const Json& j, std::vector<T, A>& v, ReadContext& c) {
        if (!j.is_array()) return c.Error("expected a list, got " + detail::JsonTypeName(j));
        // Clearing before the resize gives default elements; otherwise members missing from the
        // JSON would keep values from the old list.
        v.clear();
        // The list gets its full size before the first element is read. Growing it step by step
        // would move elements whose addresses pending references already hold. An element that
        // fails to read stays at its default, so the later ones keep their index.
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(c, "[" + std::to_string(i) + "]");
            ReadElement(j[i], v, i, c);
        }
    }
    static Json Write(const std::vector<T, A>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(Codec<T>::Write(e));
        return a;
    }

private:
    static void ReadElement(const Json& j, std::vector<T, A>& v, size_t i, ReadContext& c) {
        if constexpr (std::is_same_v<T, bool>) {
            // A vector<bool> packs its bits and cannot hand out a bool&, so the value goes through
            // a local. A bad element becomes false.
            bool b = false;
            Codec<bool>::Read(j, b, c);
            v[i] = b;
        } else {
            // References assign later through the element's address, which stays put.
            Codec<T>::Read(j, v[i], c);
        }
    }
};

template <class Map>
struct MapCodec {
    using V = typename Map::mapped_type;
    static void Read(const Json& j, Map& m, ReadContext& c) {
        if (!j.is_object()) return c.Error("expected an object, got " + detail::JsonTypeName(j));
        m.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            ReadContext::Scope s(c, "." + it.key());
            // Indexing creates the entry before it is read, so a value that fails leaves its key
            // with a default. Both map types keep entries at a fixed address while others are
            // added, which pending references rely on.
            Codec<V>::Read(it.value(), m[it.key()], c);
        }
    }
    static Json Write(const Map& m) {
        Json o = Json::object();
        for (const auto& [k, v] : m) o[k] = Codec<V>::Write(v);
        return o;
    }
};
// The two map types share one implementation. Keys are strings because the members of a JSON
// object are named by text.
template <class V>
struct Codec<std::map<std::string, V>> : MapCodec<std::map<std::string, V>> {};
template <class V>
struct Codec<std::unordered_map<std::string, V>> : MapCodec<std::unordered_map<std::string, V>> {};

// Assets by resource path: a data asset of a registered record type, or any type with an
// AssetLoader. null leaves the field empty.
template <class T>
    requires(LoadableAsset<std::remove_const_t<T>> || Reflectable<std::remove_const_t<T>>)
struct Codec<std::shared_ptr<T>> {
    using U = std::remove_const_t<T>;
    static void Read(const Json& j, std::shared_ptr<T>& v, ReadContext& c) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) return c.Error("expected a resource path, got " + detail::JsonTypeName(j));
        const std::string path = j.get<std::string>();
        // A type with an AssetLoader uses it even if it is reflectable as well.
        if constexpr (LoadableAsset<U>) {
            v = AssetLoader<U>::Load(path, c);
        } else {
            // The cast checks nothing at run time. It relies on the loader returning an object of
            // the type passed as typeid(U).
            v = std::static_pointer_cast<U>(detail::LoadRecordAsset(path, typeid(U), c));
        }
        // The loader may have given its own reason already, as AudioClip::Load does. The field is
        // empty now, since the failed result has replaced its former value.
        if (!v) c.Error("cannot load asset \"" + path + "\"");
    }
    static Json Write(const std::shared_ptr<T>& v) {
        // Becomes JSON null, which Read accepts as an empty field.
        if (!v) return nullptr;
        if constexpr (LoadableAsset<U>) return AssetLoader<U>::PathOf(*v);
        else return detail::PathOfAsset(v.get());
    }
};

namespace detail {
// Scene objects and transforms are not looked up as components; for any other T, interfaces
// included, GetComponent does the search.
template <class T>
T* FromObject(SceneObject* o) {
    if (!o) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) return o;
    else if constexpr (std::is_same_v<T, Transform>) return &o->transform();
    else return o->GetComponent<T>();
}
// An interface need not derive from Component, so the dynamic_cast looks for the Component part of
// the actual object. It needs a polymorphic T, as the pointer codec requires. An object without
// such a part has no owner to name.
template <class T>
const SceneObject* OwnerOf(const T* v) {
    if (!v) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) return v;
    else if constexpr (std::is_same_v<T, Transform>) return &v->sceneObject();
    else if (auto* c = dynamic_cast<const Component*>(v)) return &c->sceneObject();
    else return nullptr;
}
}  // namespace detail

// References to objects of the same template or scene: {"ref": "child/path"} ("" is the
// root); T* may be SceneObject, Transform, a component type or an interface.
template <class T>
    requires(std::is_same_v<T, SceneObject> || std::is_same_v<T, Transform> ||
             std::is_polymorphic_v<T>)
struct Codec<T*> {
    static void Read(const Json& j, T*& v, ReadContext& c) {
        // Cleared first, so a malformed or unresolved reference leaves null and not an old
        // pointer.
        v = nullptr;
        if (j.is_null()) return;
        // The order matters: "ref" may be indexed only once it is known to exist, because j is
        // const and cannot create it.
        if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
            return c.Error("expected {\"ref\": \"path\"} or null");
        const std::string path = j["ref"].get<std::string>();
        T** slot = &v;
        // Copied now because the enclosing scopes have ended by the time the callback runs. The
        // context is captured by reference, so it must live until then.
        const std::string where = c.where();
        c.Reference(path, [slot, &c, path, where](SceneObject* o) {
            *slot = detail::FromObject<T>(o);
            // Reached both for a null object and for one that lacks the wanted component.
            if (!*slot) c.Error(where + ": \"" + path + "\" has no " + detail::ReadableTypeName(typeid(T)));
        });
    }
    // Written as the object's name: enough for diagnostics, not a path to read back.
    static Json Write(T* v) {
        const SceneObject* o = detail::OwnerOf<T>(v);
        if (!o) return nullptr;
        return Json{{"ref", o->name()}};
    }
};

template <class T>
struct Codec<Weak<T>> {
    static void Read(const Json& j, Weak<T>& v, ReadContext& c) {
        // Follows the same steps as the pointer codec, but the callback stores a Weak built from
        // the pointer it found.
        v.reset();
        if (j.is_null()) return;
        if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
            return c.Error("expected {\"ref\": \"path\"} or null");
        const std::string path = j["ref"].get<std::string>();
        Weak<T>* slot = &v;
        const std::string where = c.where();
        c.Reference(path, [slot, &c, path, where](SceneObject* o) {
            T* t = detail::FromObject<T>(o);
            *slot = Weak<T>(t);
            if (!t) c.Error(where + ": \"" + path + "\" has no " + detail::ReadableTypeName(typeid(T)));
        });
    }
    // Sharing the pointer codec's Write gives both kinds of reference the same form in the output.
    static Json Write(const Weak<T>& v) { return Codec<T*>::Write(v.get()); }
};

}  // namespace engine
