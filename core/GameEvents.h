#pragma once
#include <any>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/Bar.h"
#include "core/event_manager.h"

class InteractiveBase;

// The game's named events with their payload types, over event_manager (which keeps its
// untyped names and behaviour). A reader and the compiler can follow "HP" from the player's
// setter to the HUD by following GameEvents::HP.
template <class Payload>
struct GameEvent {
    std::string_view name;
};

// The payload of an event raised with nothing ("Reset").
struct NoPayload {};

namespace GameEvents {
// Pause (true) and resume (false) of gameplay.
inline constexpr GameEvent<bool> Stop{"Stop"};
// Back to the start screen after game over.
inline constexpr GameEvent<NoPayload> Reset{"Reset"};
// The run clock as "hh:mm:ss".
inline constexpr GameEvent<std::string> Time{"Time"};
// "当前层数:" and the floor number.
inline constexpr GameEvent<std::string> Floor{"Floor"};
// "当前等级:" and the player's level.
inline constexpr GameEvent<std::string> Level{"Level"};
// The player's health: MaxHealth and the health after the change.
inline constexpr GameEvent<Bar> HP{"HP"};
// The experience needed for the current level and the experience collected towards it.
inline constexpr GameEvent<Bar> Exp{"Exp"};
// An interactable whose trigger area a body entered (its enter flag true) or left.
inline constexpr GameEvent<InteractiveBase*> InteractiveButtonActive{"InteractiveButtonActive"};
// Listened for by the HUD, raised by nothing in the game.
inline constexpr GameEvent<std::string> PlayerGunNum{"PlayerGunNum"};
inline constexpr GameEvent<float> PlayerGunReload{"PlayerGunReload"};
inline constexpr GameEvent<int> update_frameID{"update_frameID"};
}  // namespace GameEvents

// Raises a typed event.
template <class P>
void Dispatch(GameEvent<P> event, const P& payload) {
    event_manager::Instance()->dispatch_event(std::string(event.name), std::any(payload));
}
// Raises a typed event with a payload the caller keeps in `held` (a P), so raising a text again
// copies nothing into a new any.
template <class P>
void DispatchHeld(GameEvent<P> event, const std::any& held) {
    if (!std::any_cast<P>(&held))
        throw std::invalid_argument("event \"" + std::string(event.name) +
                                    "\" raised with a payload of another type");
    event_manager::Instance()->dispatch_event(std::string(event.name), held);
}
inline void Dispatch(GameEvent<NoPayload> event) {
    event_manager::Instance()->dispatch_event(std::string(event.name));
}

// The payload of a typed event; a payload of another type is a programming error.
template <class P>
const P& PayloadOf(GameEvent<P> event, const std::any& udata) {
    if (const P* p = std::any_cast<P>(&udata)) return *p;
    throw std::invalid_argument("event \"" + std::string(event.name) +
                                "\" carries a payload of another type");
}

// Registers receiver->method(payload) for a typed event; the call is skipped once the receiver
// has been destroyed.
template <class P, class R>
void Listen(GameEvent<P> event, R* receiver, void (R::*method)(const P&)) {
    event_manager::Instance()->add_event_listener(
        std::string(event.name),
        on_event_handler(receiver,
                         [event, receiver, method](const std::string&, const std::any& udata) {
                             (receiver->*method)(PayloadOf(event, udata));
                         }));
}
template <class R>
void Listen(GameEvent<NoPayload> event, R* receiver, void (R::*method)()) {
    event_manager::Instance()->add_event_listener(
        std::string(event.name),
        on_event_handler(receiver, [receiver, method](const std::string&, const std::any&) {
            (receiver->*method)();
        }));
}
