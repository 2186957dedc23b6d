#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class SceneObject;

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
    std::function<bool(const std::string&)> pathExists;       // checking a template at load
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

}  // namespace engine
