#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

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
concept ReflectedEnum = std::is_enum_v<T> && requires {
    EngineEnumInfo(static_cast<T*>(nullptr));
};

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
#define ENGINE_ENUM(Type, ...)                                                                 \
    enum class Type { __VA_ARGS__ };                                                           \
    inline const ::engine::EnumInfo& EngineEnumInfo(Type*) {                                   \
        static const ::engine::EnumInfo info = ::engine::EnumInfo::Parse(#Type, #__VA_ARGS__); \
        return info;                                                                           \
    }

// Names the members of an enumeration declared elsewhere (same namespace as the enum).
#define ENGINE_ENUM_NAMES(Type, ...)                                                           \
    inline const ::engine::EnumInfo& EngineEnumInfo(Type*) {                                   \
        static const ::engine::EnumInfo info = ::engine::EnumInfo::Parse(#Type, #__VA_ARGS__); \
        return info;                                                                           \
    }

}  // namespace engine
