/*
 * Delivers named events to their listeners, and raises events from timers through the same
 * dispatch. Adding a timer also asks the current scene for a system that passes the game time to
 * UpdateTimers on each update. Handlers may change listeners and timers while they run, so both
 * loops work on copies.
 */
#include "core/event_manager.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

// Advances the bus's timers once per frame on the game clock.
class EventTimerSystem : public engine::SceneSystem {
public:
    explicit EventTimerSystem(engine::Scene&) {}
    void OnUpdate() override { event_manager::Instance()->UpdateTimers(engine::Time::time()); }
};

}  // namespace

void event_manager::add_event_listener(const std::string& name, on_event_handler handler) {
    event_listeners[name].push_back(std::move(handler));
}

void event_manager::remove_event_listener(const std::string& name,
                                          const on_event_handler& handler) {
    auto it = event_listeners.find(name);
    if (it == event_listeners.end()) return;
    auto& list = it->second;
    for (auto h = list.rbegin(); h != list.rend(); ++h) {
        if (*h == handler) {
            // A reverse iterator's base() lies one element past it, so the step to next gives the
            // forward position of the match itself.
            list.erase(std::next(h).base());
            break;
        }
    }
    if (list.empty()) event_listeners.erase(it);
}

void event_manager::dispatch_event(const std::string& name, const std::any& udata) {
    auto it = event_listeners.find(name);
    if (it == event_listeners.end()) return;
    // A handler may register more handlers for the same name; those wait for the next dispatch.
    if (dispatchDepth_ == dispatching_.size()) dispatching_.emplace_back();
    std::vector<on_event_handler>& handlers = dispatching_[dispatchDepth_];
    // A handler removed during this dispatch is still called from the copy.
    handlers.assign(it->second.begin(), it->second.end());
    ++dispatchDepth_;
    // The destructor also runs when a handler throws, so the nesting depth stays right for the
    // next dispatch.
    struct Level {
        std::vector<on_event_handler>& handlers;
        size_t& depth;
        ~Level() {
            handlers.clear();
            --depth;
        }
    } level{handlers, dispatchDepth_};
    for (const auto& h : handlers) {
        // Tested just before each call, since an earlier handler may have destroyed this receiver.
        if (!h.alive()) continue;
        h(name, udata);
    }
}

void event_manager::AddTimer(const std::string& id, float interval, const std::string& eventName,
                             std::any eventData, bool isRepeated) {
    // The zero run time makes a replaced timer start its wait afresh.
    timers[id] = Timer{interval, eventName, std::move(eventData), isRepeated, 0};
    EnsureTimerDriver();
}

void event_manager::RemoveTimer(const std::string& id) {
    timers.erase(id);
}

void event_manager::EnsureTimerDriver() {
    if (engine::Scene* scene = engine::Scene::Current()) scene->GetSystem<EventTimerSystem>();
}

void event_manager::UpdateTimers(double now) {
    std::vector<std::string> ids;
    ids.reserve(timers.size());
    for (const auto& [id, t] : timers) ids.push_back(id);
    for (const auto& id : ids) {
        // Looked up again by id, because an event raised earlier in this loop may have removed the
        // timer.
        auto it = timers.find(id);
        if (it == timers.end()) continue;
        Timer& t = it->second;
        if (t.nextRunTime == 0) {
            t.nextRunTime = static_cast<float>(now) + t.interval;
            continue;
        }
        if (now < t.nextRunTime) continue;
        // Copied because the erase below, or a handler, can destroy the timer before the dispatch
        // is done with them.
        const std::string eventName = t.eventName;
        const std::any data = t.eventData;
        if (t.isRepeated) {
            t.nextRunTime += t.interval;
            // Missed runs are dropped, not caught up: with interval 2 and a run due at 10, a frame
            // at 10.5 schedules 12, but one at 15 schedules 17.
            if (t.nextRunTime <= now) t.nextRunTime = static_cast<float>(now) + t.interval;
        } else {
            // Erased before the dispatch, so a handler can add a timer under the same id and keep
            // it.
            timers.erase(it);
        }
        dispatch_event(eventName, data);
    }
}
