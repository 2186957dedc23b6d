#pragma once
#include <any>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "core/Singleton.h"
#include "engine/core/Object.h"

// A callback of the event bus, bound to one receiver. Two handlers are equal when they bind
// the same method to the same receiver (or are copies of one function handler). A handler
// whose receiver has been destroyed is skipped.
class on_event_handler {
public:
    using Function = std::function<void(const std::string& name, const std::any& udata)>;

    template <class R>
    on_event_handler(R* receiver, void (R::*method)(const std::string&, const std::any&))
        : call_(std::make_shared<const Function>(
              [receiver, method](const std::string& n, const std::any& d) {
                  (receiver->*method)(n, d);
              })),
          receiver_(receiver),
          methodType_(typeid(method)) {
        static_assert(sizeof(method) <= sizeof(methodBytes_));
        std::memcpy(methodBytes_.data(), &method, sizeof(method));
        if constexpr (std::is_base_of_v<engine::Object, R>) life_ = receiver->LifeToken();
    }
    // A free function handler; equal only to its own copies.
    explicit on_event_handler(Function f)
        : call_(std::make_shared<const Function>(std::move(f))), id_(++nextId_) {}
    // A function that lives as long as its receiver (typed listeners); equal only to its copies.
    template <class R>
    on_event_handler(R* receiver, Function f)
        : call_(std::make_shared<const Function>(std::move(f))),
          receiver_(receiver),
          id_(++nextId_) {
        if constexpr (std::is_base_of_v<engine::Object, R>) life_ = receiver->LifeToken();
    }

    void operator()(const std::string& name, const std::any& udata) const { (*call_)(name, udata); }
    // False once a bound receiver has been destroyed.
    bool alive() const { return !life_ || life_->alive; }

    friend bool operator==(const on_event_handler& a, const on_event_handler& b) {
        if (a.id_ || b.id_) return a.id_ == b.id_;
        return a.receiver_ == b.receiver_ && a.methodType_ == b.methodType_ &&
               a.methodBytes_ == b.methodBytes_;
    }

private:
    // Shared by the copies, so copying a handler (as every dispatch does) allocates nothing.
    std::shared_ptr<const Function> call_;
    const void* receiver_ = nullptr;
    std::type_index methodType_ = typeid(void);
    std::array<unsigned char, 2 * sizeof(void*)> methodBytes_{};
    std::shared_ptr<engine::detail::Life> life_;
    uint64_t id_ = 0;
    static inline uint64_t nextId_ = 0;
};

// The game's bus of named events with one untyped payload each, and a table of timers that
// raise events on the game clock. Main thread only.
class event_manager : public Common::Singleton<event_manager> {
public:
    struct Timer {
        float interval = 0;
        std::string eventName;
        std::any eventData;
        bool isRepeated = false;
        float nextRunTime = 0;  // 0 until the first frame after AddTimer schedules it
    };

    std::map<std::string, Timer> timers;
    std::map<std::string, std::vector<on_event_handler>> event_listeners;

    // Appends a handler under a name (the same handler twice is called twice).
    void add_event_listener(const std::string& name, on_event_handler handler);
    // Removes the last registration of the handler; drops the name when none is left.
    void remove_event_listener(const std::string& name, const on_event_handler& handler);
    // Calls every handler of the name in registration order; an exception stops the dispatch
    // and reaches the caller.
    void dispatch_event(const std::string& name, const std::any& udata = {});

    // Stores a timer (replacing one of the same id); it fires once per frame at most.
    void AddTimer(const std::string& id, float interval, const std::string& eventName,
                  std::any eventData, bool isRepeated);
    void RemoveTimer(const std::string& id);
    void init() {}

    // Fires the timers that are due at game time `now`: a timer's first frame schedules it
    // one interval ahead; a due timer raises its event, then is removed or rescheduled.
    void UpdateTimers(double now);

private:
    // Makes sure something calls UpdateTimers every frame of the current scene.
    void EnsureTimerDriver();
    // The handlers a dispatch calls, one list per nesting level (a handler may dispatch), kept
    // so that a dispatch allocates nothing once they have grown. A deque keeps each level's
    // list in place while a deeper one is added.
    std::deque<std::vector<on_event_handler>> dispatching_;
    size_t dispatchDepth_ = 0;
};
