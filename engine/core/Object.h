#pragma once
#include <memory>
#include <type_traits>

namespace engine {

namespace detail {
// Shared by an object and every weak handle to it; outlives the object.
struct Life {
    bool alive = true;
};
}  // namespace detail

// Base of everything that weak handles can point at (scene objects and components).
class Object {
public:
    Object() : life_(std::make_shared<detail::Life>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    // False once the object has been destroyed.
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<detail::Life>& LifeToken() const { return life_; }

protected:
    void MarkDestroyed() { life_->alive = false; }

private:
    std::shared_ptr<detail::Life> life_;
};

// A reference that reports a destroyed object as absent. T may be an interface as long as
// the pointed-at object is an engine Object.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* p) : ptr_(p) {
        if (!p) return;
        if constexpr (std::is_base_of_v<Object, T>) {
            life_ = p->LifeToken();
        } else {
            if (auto* o = dynamic_cast<const Object*>(p)) life_ = o->LifeToken();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Weak(const Weak<U>& other) : ptr_(other.get()), life_(other.get() ? other.token() : nullptr) {}

    // The object, or nullptr once it has been destroyed.
    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    const std::shared_ptr<detail::Life>& token() const { return life_; }

    friend bool operator==(const Weak& a, const Weak& b) { return a.get() == b.get(); }
    friend bool operator==(const Weak& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<detail::Life> life_;
};

}  // namespace engine
