/*
 * Turns the events of a frame into key, pointer and pad state that the rest of the game queries.
 * OnInput first clears what lasted one frame, then applies backend events followed by injected
 * ones. Apply updates the state and passes pointer events to Record, which builds the list behind
 * pointerEvents(). A release is kept as a flag until the next BeginFrame, so readers later in the
 * frame can still see it.
 */
#include "engine/input/Input.h"

#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Input::OnInput() {
    BeginFrame();
    incoming_.clear();
    if (backend_) backend_->Poll(incoming_);
    // The injected queue is emptied before anything is applied, so an event that the observer
    // injects waits for the next frame.
    incoming_.insert(incoming_.end(), injected_.begin(), injected_.end());
    injected_.clear();
    for (const InputEvent& e : incoming_) {
        if (observer_) observer_(e);
        Apply(e);
    }
}

void Input::BeginFrame() {
    frameEvents_.clear();
    suspended_ = false;
    std::fill(down_.begin(), down_.end(), false);
    std::fill(up_.begin(), up_.end(), false);
    // Touches released last frame go only now, which gives readers one frame to see
    // releasedThisFrame.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Pointer& p) { return !p.pressed; }),
                   touches_.end());
    auto reset = [](Pointer& p) {
        p.delta = {0, 0};
        p.pressedThisFrame = false;
        p.releasedThisFrame = false;
    };
    for (Pointer& t : touches_) reset(t);
    reset(mouse_);
}

void Input::Apply(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::KeyDown:
            return SetKey(e.key, true);
        case T::KeyUp:
            return SetKey(e.key, false);
        case T::ReleaseAll:
            return ReleaseAll();
        case T::Suspend:
            suspended_ = true;
            return ReleaseAll();
        case T::PadStick:
            padStick_ = e.position;
            return;
        case T::PointerDown: {
            Pointer* p = PointerById(e.pointerId);
            // A second down without an up (a lost event) ends the first press.
            if (p && p->pressed) Apply({T::PointerUp, e.pointerId, p->position});
            Press(e.pointerId, e.position);
            break;
        }
        case T::PointerMove: {
            Pointer* p = PointerById(e.pointerId);
            if (!p) return;
            // Movement adds up over the frame: moves from x 10 to 14 and then to 20 leave a delta
            // of 4 + 6 = 10.
            p->delta += e.position - p->position;
            p->position = e.position;
            break;
        }
        case T::PointerUp:
        case T::PointerCancel: {
            Pointer* p = PointerById(e.pointerId);
            // A release without a live press is dropped and never reaches frameEvents_.
            if (!p || !p->pressed) return;
            p->delta += e.position - p->position;
            p->position = e.position;
            p->pressed = false;
            p->releasedThisFrame = true;
            break;
        }
    }
    // The key, stick and release-all cases have returned by now, so only pointer events are
    // recorded.
    Record(e);
}

void Input::Record(const InputEvent& e) {
    if (e.type == InputEvent::Type::PointerMove && !frameEvents_.empty()) {
        // Only a directly preceding move is merged; a move, a press and another move stay three
        // events, which keeps the press at its place in the order.
        InputEvent& last = frameEvents_.back();
        if (last.type == InputEvent::Type::PointerMove && last.pointerId == e.pointerId) {
            last.position = e.position;
            return;
        }
    }
    frameEvents_.push_back(e);
}

Pointer* Input::PointerById(int id) {
    if (id == kMousePointerId) return &mouse_;
    for (Pointer& t : touches_)
        if (t.id == id && (t.pressed || t.releasedThisFrame)) return &t;
    return nullptr;
}

const Pointer* Input::FindPointer(int id) const {
    return const_cast<Input*>(this)->PointerById(id);
}

Pointer& Input::Press(int id, Vec2 position) {
    Pointer* p = id == kMousePointerId ? &mouse_ : nullptr;
    if (!p) {
        // A finger lifted and put down again within one frame becomes a fresh touch.
        touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                      [id](const Pointer& t) { return t.id == id; }),
                       touches_.end());
        touches_.push_back(Pointer{id});
        p = &touches_.back();
    } else {
        // The mouse may jump to the place of the press, and that jump counts as movement; a new
        // touch starts with a zero delta.
        p->delta += position - p->position;
    }
    p->position = position;
    p->pressPosition = position;
    p->pressed = true;
    p->pressedThisFrame = true;
    p->downOrder = nextDownOrder_++;
    return *p;
}

void Input::SetKey(Key key, bool down) {
    const auto i = static_cast<size_t>(key);
    if (key == Key::Unknown || i >= held_.size()) return;
    // Only a change sets a flag, so a repeated down is ignored. A key tapped within one frame ends
    // with both its down and up flags set and held_ false.
    if (held_[i] == down) return;
    held_[i] = down;
    (down ? down_ : up_)[i] = true;
}

const Pointer& Input::primaryPointer() const {
    for (const Pointer& t : touches_)
        if (t.pressed) return t;
    return mouse_;
}

Vec2 Input::direction() const {
    Vec2 d{0, 0};
    if (GetKey(Key::Right) || GetKey(Key::D)) d.x += 1;
    if (GetKey(Key::Left) || GetKey(Key::A)) d.x -= 1;
    if (GetKey(Key::Up) || GetKey(Key::W)) d.y += 1;
    if (GetKey(Key::Down) || GetKey(Key::S)) d.y -= 1;
    if (d.x == 0 && d.y == 0) return d;
    // Scales diagonals to length 1: Up with Right gives (1, 1) / 1.414, about (0.707, 0.707).
    return d / std::sqrt(d.x * d.x + d.y * d.y);
}

// Goes through SetKey and Apply so that up flags and cancel events appear as for ordinary
// releases. The cancels made here bypass the observer. Applying a cancel does not erase from
// touches_, which the loop over it relies on.
void Input::ReleaseAll() {
    padStick_ = {0, 0};
    for (size_t i = 0; i < held_.size(); ++i)
        if (held_[i]) SetKey(static_cast<Key>(i), false);
    for (Pointer& t : touches_)
        if (t.pressed) Apply({InputEvent::Type::PointerCancel, t.id, t.position});
    if (mouse_.pressed) Apply({InputEvent::Type::PointerCancel, kMousePointerId, mouse_.position});
}

}  // namespace engine
