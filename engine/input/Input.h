#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace engine {

// Keys by physical position (named after a US layout), so WASD stays under the same fingers
// on any layout. PadStart is a game pad's Start button, read like a key.
ENGINE_ENUM(Key, Unknown, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y,
            Z, Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Up,
            Down, Left, Right, Space, Return, Escape, Tab, Backspace, LeftShift, RightShift,
            LeftCtrl, RightCtrl, LeftAlt, RightAlt, PadStart, Count)

// Pointer id of the mouse; touches have ids 0, 1, 2... (the lowest free one at touch-down).
inline constexpr int kMousePointerId = -1;

// One raw input event, in screen pixels with the origin at the bottom-left and y up.
struct InputEvent {
    enum class Type {
        PointerDown,
        PointerMove,
        PointerUp,
        PointerCancel,
        KeyDown,
        KeyUp,
        ReleaseAll,
        // A game pad's left stick moved: `position` holds it in [-1, 1] (x right, y up).
        PadStick,
        // The window lost the focus or the app is going to the background: everything is let
        // go, and the game may pause.
        Suspend
    };
    Type type = Type::PointerMove;
    int pointerId = kMousePointerId;
    Vec2 position{0, 0};
    Key key = Key::Unknown;
};

// The state of one pointer (the mouse or one finger) this frame.
struct Pointer {
    int id = kMousePointerId;
    Vec2 position{0, 0};
    // Movement since the previous frame.
    Vec2 delta{0, 0};
    // Where the current or last press began.
    Vec2 pressPosition{0, 0};
    bool pressed = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
    // Order of touch-down; the earliest live touch is the first touch.
    uint64_t downOrder = 0;
    bool isTouch() const { return id != kMousePointerId; }
};

// Where events come from on a platform (SDL on desktop and phone); tests and headless runs
// have none and inject events instead.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Appends the events that arrived since the last call, oldest first.
    virtual void Poll(std::vector<InputEvent>& out) = 0;
};

// The SDL backend reading SDL's event queue for the window `nativeWindow` (an SDL_Window*).
std::unique_ptr<InputBackend> MakeSdlInputBackend(void* nativeWindow);

// Touch, mouse and keyboard state, refreshed once per frame at the input stage. Events come
// from the backend and from injection (tests, the autoplay bot); both are applied in order.
class Input : public SceneSystem {
public:
    explicit Input(Scene& scene) : scene_(&scene) {}
    // Runs before the UI event system.
    int order() const override { return -100; }
    void OnInput() override;

    void SetBackend(std::unique_ptr<InputBackend> backend) { backend_ = std::move(backend); }
    // Called with every event that reaches the game (from the backend or injected), in the
    // order they are applied; a recorder of runs listens here.
    void SetObserver(std::function<void(const InputEvent&)> observer) {
        observer_ = std::move(observer);
    }

    // Queues an event for the next input stage.
    void Inject(const InputEvent& e) { injected_.push_back(e); }
    void InjectPointerDown(int id, Vec2 position) {
        Inject({InputEvent::Type::PointerDown, id, position});
    }
    void InjectPointerMove(int id, Vec2 position) {
        Inject({InputEvent::Type::PointerMove, id, position});
    }
    void InjectPointerUp(int id, Vec2 position) {
        Inject({InputEvent::Type::PointerUp, id, position});
    }
    void InjectKey(Key key, bool down) {
        Inject({down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp,
                kMousePointerId,
                {0, 0},
                key});
    }

    void InjectPadStick(Vec2 stick) {
        Inject({InputEvent::Type::PadStick, kMousePointerId, stick});
    }
    // The pointer events of this frame in arrival order (moves of one pointer in a row are
    // merged into the last one); the UI event system walks these.
    const std::vector<InputEvent>& pointerEvents() const { return frameEvents_; }

    // Live touches in touch-down order, plus touches released this frame.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Pointer& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
    // A pointer by id; nullptr when that finger is not down (the mouse always exists).
    const Pointer* FindPointer(int id) const;
    const Pointer& mouse() const { return mouse_; }
    Vec2 mousePosition() const { return mouse_.position; }
    bool GetMouseButton() const { return mouse_.pressed; }
    bool GetMouseButtonDown() const { return mouse_.pressedThisFrame; }
    bool GetMouseButtonUp() const { return mouse_.releasedThisFrame; }
    // The first live touch on a phone, otherwise the mouse.
    const Pointer& primaryPointer() const;

    bool GetKey(Key key) const { return Bit(held_, key); }
    bool GetKeyDown(Key key) const { return Bit(down_, key); }
    bool GetKeyUp(Key key) const { return Bit(up_, key); }
    // Arrows or WASD as a unit vector (x right, y up), or (0, 0) when none or opposite keys.
    Vec2 direction() const;

    // The left stick of the game pads (the last one moved), in [-1, 1] each way; (0, 0) with
    // no pad or a centred stick.
    Vec2 padStick() const { return padStick_; }
    // Lets go of every key and pointer and centres the pad stick (focus lost, app sent to the
    // background).
    void ReleaseAll();
    // A Suspend event arrived this frame.
    bool suspendedThisFrame() const { return suspended_; }

private:
    using KeyBits = std::vector<bool>;
    static bool Bit(const KeyBits& bits, Key key) {
        const auto i = static_cast<size_t>(key);
        return i < bits.size() && bits[i];
    }
    void BeginFrame();
    void Apply(const InputEvent& e);
    void Record(const InputEvent& e);
    Pointer* PointerById(int id);
    Pointer& Press(int id, Vec2 position);
    void SetKey(Key key, bool down);

    Scene* scene_;
    std::unique_ptr<InputBackend> backend_;
    std::function<void(const InputEvent&)> observer_;
    std::vector<InputEvent> injected_;
    std::vector<InputEvent> incoming_;
    std::vector<InputEvent> frameEvents_;
    std::vector<Pointer> touches_;
    Pointer mouse_;
    Vec2 padStick_{0, 0};
    bool suspended_ = false;
    uint64_t nextDownOrder_ = 1;
    KeyBits held_ = KeyBits(static_cast<size_t>(Key::Count), false);
    KeyBits down_ = KeyBits(static_cast<size_t>(Key::Count), false);
    KeyBits up_ = KeyBits(static_cast<size_t>(Key::Count), false);
};

}  // namespace engine
