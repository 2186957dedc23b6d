/*
 * Reads and writes objects as JSON through lists of named fields, and keeps the registry of known
 * types. ParseJson turns text into a value, ReadFields hands each member to its field's reader,
 * and that reader uses a codec such as the colour one here. Errors do not throw on this path: they
 * gather in the ReadContext with the place being read, so one pass can report several. References
 * to scene objects are queued during the read and assigned later by ResolveReferences, once the
 * objects exist.
 */
#include "engine/core/Reflection.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <cxxabi.h>

namespace engine {

// ---- ReadContext ----

void ReadContext::Error(const std::string& message) {
    // Builds "file: place: message", leaving out the file or the place when it is empty.
    std::string text = file_.empty() ? std::string() : file_ + ": ";
    if (!where_.empty()) text += where_ + ": ";
    errors_.push_back(text + message);
}

std::string ReadContext::ErrorText() const {
    std::string all;
    for (const auto& e : errors_) {
        if (!all.empty()) all += '\n';
        all += e;
    }
    return all;
}

ReadContext::Scope::Scope(ReadContext& ctx, const std::string& part)
    : ctx_(ctx), length_(ctx.where_.size()) {
    ctx_.where_ += part;
}

// Cuts the place back to its length at construction, which is right only while scopes end in
// reverse order of their creation.
ReadContext::Scope::~Scope() { ctx_.where_.resize(length_); }

// Works in one of three modes: with pathExists it only checks the path and drops the assignment,
// with resolve it queues the assignment, and with neither the reference is an error.
void ReadContext::Reference(const std::string& path, std::function<void(SceneObject*)> assign) {
    if (pathExists) {
        if (!pathExists(path)) Error("no object at \"" + path + "\" in this file");
        return;
    }
    if (!resolve) return Error("object references are not allowed here");
    pending_.emplace_back(path, std::move(assign));
    // Kept in step with pending_, entry for entry; the place must be saved now because the scopes
    // will have ended by the time the path is resolved.
    pendingWhere_.push_back(where_);
}

void ReadContext::ResolveReferences() {
    // Both lists are moved out first, so an assignment that queues another reference adds to fresh
    // lists and does not disturb this loop. Such a reference waits for the next call.
    auto pending = std::move(pending_);
    auto places = std::move(pendingWhere_);
    pending_.clear();
    pendingWhere_.clear();
    for (size_t i = 0; i < pending.size(); ++i) {
        SceneObject* o = resolve ? resolve(pending[i].first) : nullptr;
        if (!o) {
            const std::string saved = where_;
            // Error reports the current place, so the saved one is put in for this message and
            // then taken out again.
            where_ = places[i];
            Error("no object at \"" + pending[i].first + "\"");
            where_ = saved;
            continue;
        }
        pending[i].second(o);
    }
}

// ---- enums ----

EnumInfo EnumInfo::Parse(std::string typeName, std::string_view body) {
    EnumInfo info;
    info.typeName = std::move(typeName);
    long long next = 0;
    auto trim = [](std::string_view s) {
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
        return s;
    };
    while (!body.empty()) {
        const size_t comma = body.find(',');
        std::string_view item = trim(body.substr(0, comma));
        body = comma == std::string_view::npos ? std::string_view() : body.substr(comma + 1);
        // A trailing comma leaves an empty item, which must not become a member.
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        std::string_view name = trim(item.substr(0, eq));
        if (eq != std::string_view::npos) {
            const std::string value(trim(item.substr(eq + 1)));
            // Base 0 accepts decimal, 0x and leading-zero octal forms, so "0x10" gives 16.
            next = std::strtoll(value.c_str(), nullptr, 0);
        }
        info.members.emplace_back(next, std::string(name));
        ++next;
    }
    return info;
}

// When several members share a value, the first one listed is returned; the pointer lives as long
// as this EnumInfo.
const std::string* EnumInfo::NameOf(long long value) const {
    for (const auto& [v, n] : members)
        if (v == value) return &n;
    return nullptr;
}

std::optional<long long> EnumInfo::ValueOf(std::string_view name) const {
    for (const auto& [v, n] : members)
        if (n == name) return v;
    return std::nullopt;
}

namespace {

// The first byte at which arrays and objects nest deeper than `limit`, or npos. The parser and
// the readers that walk the result recurse, so a hostile file must be refused before them.
size_t TooDeepAt(const std::string& text, int limit) {
    // One pass with no recursion. Unbalanced or mismatched brackets are left for the parser to
    // refuse.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped byte, so an escaped quote does not end the string; brackets inside
            // strings do not count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 128, the 129th open bracket is the one reported.
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

}  // namespace

Json ParseJson(const std::string& text, std::string* error) {
    if (const size_t at = TooDeepAt(text, kMaxJsonDepth); at != std::string::npos) {
        if (error)
            *error = "not valid JSON: arrays and objects nest deeper than " +
                     std::to_string(kMaxJsonDepth) + " levels (at byte " + std::to_string(at) + ")";
        // Discarded is a state of its own, distinct from JSON null: the valid text "null" parses
        // to a null value, so callers test is_discarded().
        return Json(Json::value_t::discarded);
    }
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        if (error) *error = std::string("not valid JSON: ") + e.what();
        return Json(Json::value_t::discarded);
    }
}

// ---- fields ----

const FieldInfo* FindField(const std::vector<FieldInfo>& fields, std::string_view name) {
    for (const auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

// The object must be of the type the field list was built for, because the readers cast the
// pointer without a check. The loop follows the JSON members rather than the fields, which is why
// fields not given keep their values, and an error in one member does not stop the rest.
void ReadFields(const std::vector<FieldInfo>& fields, void* object, const Json& j, ReadContext& ctx,
                bool strict, const std::set<std::string>* skip) {
    if (!j.is_object()) return ctx.Error("expected an object, got " + detail::JsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Skipped names are neither read nor reported, even in strict mode.
        if (skip && skip->count(it.key())) continue;
        const FieldInfo* f = FindField(fields, it.key());
        ReadContext::Scope scope(ctx, "." + it.key());
        if (!f) {
            if (strict) ctx.Error("unknown field");
            continue;
        }
        f->read(object, it.value(), ctx);
    }
}

Json WriteFields(const std::vector<FieldInfo>& fields, const void* object) {
    // Starts as an object so that a type without fields writes {} and not null.
    Json o = Json::object();
    for (const auto& f : fields) o[f.name] = f.write(object);
    return o;
}

// ---- registry ----

namespace {
// The vector owns the types and both maps point into it; unique_ptr keeps each address fixed while
// the vector grows.
struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::unordered_map<std::string, const TypeInfo*> byName;
    std::unordered_map<std::type_index, const TypeInfo*> byType;
};
Registry& TheRegistry() {
    // Built on first use, so a type can register during static initialisation, whatever the order
    // of the source files.
    static Registry r;
    return r;
}
}  // namespace

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = TheRegistry();
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& r = TheRegistry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

const TypeInfo& TypeRegistry::Add(TypeInfo info) {
    auto& r = TheRegistry();
    // A type registers once: a second call returns the existing entry and drops the new one, even
    // under another name.
    if (auto it = r.byType.find(info.type); it != r.byType.end()) return *it->second;
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    const TypeInfo* raw = owned.get();
    // Assignment lets a later type with the same name take over the name lookup, while the earlier
    // type is still found by its type.
    r.byName[raw->name] = raw;
    r.byType.emplace(raw->type, raw);
    r.types.push_back(std::move(owned));
    return *raw;
}

// ---- codecs ----

namespace detail {
// Prefers the registered name, then the demangled C++ name, then the raw one.
std::string ReadableTypeName(std::type_index type) {
    if (const TypeInfo* info = TypeRegistry::Find(type)) return info->name;
    int status = 0;
    char* plain = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : type.name();
    // The demangler allocates with malloc, so the buffer needs free; a null pointer is fine here.
    std::free(plain);
    return name;
}

// The articles are part of the result, so messages read "expected an object, got a list".
std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a text";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_float: return "a decimal number";
        default: return "a number";
    }
}
}  // namespace detail

void Codec<Color>::Read(const Json& j, Color& v, ReadContext& c) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // The size test comes first so that s[0] exists, and each digit is checked because strtol
        // would quietly stop at a bad one.
        const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                        std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
        if (!ok) return c.Error("expected a colour as #RRGGBB or #RRGGBBAA");
        // Each channel is two hex digits after the '#': "#FF8000" gives red 255/255 = 1, green
        // 128/255, about 0.502, blue 0 and alpha 1.
        auto channel = [&](size_t at) { return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f; };
        v = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
        return;
    }
    if (j.is_array()) {
        if (j.size() != 3 && j.size() != 4) return c.Error("expected 3 or 4 numbers for a colour");
        float* parts[] = {&v.r, &v.g, &v.b, &v.a};
        for (size_t i = 0; i < j.size(); ++i) Codec<float>::Read(j[i], *parts[i], c);
        // Three numbers mean an opaque colour, whatever alpha the field held before.
        if (j.size() == 3) v.a = 1;
        return;
    }
    if (j.is_object()) {
        // Unlike the list form, members left out keep their current values, alpha included. An
        // unknown member ends the read, but channels already read stay changed.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            float* slot = k == "r" ? &v.r : k == "g" ? &v.g : k == "b" ? &v.b : k == "a" ? &v.a : nullptr;
            if (!slot) return c.Error("unknown colour member \"" + k + "\"");
            Codec<float>::Read(it.value(), *slot, c);
        }
        return;
    }
    c.Error("expected a colour, got " + detail::JsonTypeName(j));
}

}  // namespace engine
