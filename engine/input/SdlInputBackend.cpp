// The SDL side of input: reads key, mouse, touch, focus and background events from SDL's queue
// (the window pumps it) and turns them into engine events in bottom-left pixel coordinates. Game
// pads come through SDL's game-controller API: the left stick of any pad drives the stick, its
// Start button reads as the key PadStart.
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/input/Input.h"

namespace engine {
namespace {

// Relies on Key listing A to Z and Digit1 to Digit9 in the same order as SDL's scancodes, so
// inserting a key inside those runs would shift the mapping. Scancodes without a match give
// Key::Unknown, which Translate drops.
Key KeyOfScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    // SDL places 0 after 9 while Key starts with Digit0, so 0 has its own case below.
    // SDL_SCANCODE_5 gives Digit1 + 4, which is Digit5.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
    switch (s) {
        case SDL_SCANCODE_0:
            return Key::Digit0;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        // The back button of an Android device arrives as this scancode and acts as Escape.
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        default:
            return Key::Unknown;
    }
}

// Each Poll measures the window, empties the matching part of SDL's queue and translates event by
// event. Finger slots, open pads and the stick position live on between polls, because SDL reports
// only changes.
class SdlInputBackend : public InputBackend {
public:
    explicit SdlInputBackend(SDL_Window* window) : window_(window) {
        // Without the subsystem the desktop still plays by keys and mouse.
        padsReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        // Opens the pads that are already plugged in. SDL may announce the same ones again as
        // added devices, and OpenPad skips those it already holds.
        if (padsReady_)
            for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);
    }
    ~SdlInputBackend() override {
        // Pads are closed while the subsystem is still up. SDL counts subsystem starts, so the
        // quit below must pair with a start that succeeded.
        for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
        if (padsReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // A copy would close the same controllers a second time.
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    void Poll(std::vector<InputEvent>& out) override {
        // Must come before draining, since positions are converted with the sizes measured here
        // and the window may have been resized since the last poll.
        MeasureWindow();
        // Window and input events only; SDL_QUIT stays for the window's pump.
        Drain(SDL_APP_TERMINATING, SDL_APP_DIDENTERFOREGROUND, out);
        // Event types in these ranges that Translate has no case for are taken off the queue too,
        // and are lost to later readers.
        Drain(SDL_DISPLAYEVENT, SDL_MULTIGESTURE, out);
    }

private:
    // The index of a slot in fingers_ is the engine's touch id; SDL's own finger ids can be any
    // number.
    struct Finger {
        SDL_TouchID touch = 0;
        SDL_FingerID finger = 0;
        bool used = false;
    };

    // Mouse positions come in window units, which on a high-density display differ from pixels. A
    // window of 800x600 with a renderer output of 1600x1200 gives a scale of 2 both ways. Without
    // a renderer the window size serves as the pixel size, and a side of zero length keeps a scale
    // of 1 to avoid dividing by zero.
    void MeasureWindow() {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_Renderer* r = SDL_GetRenderer(window_);
        if (!r || SDL_GetRendererOutputSize(r, &pw, &ph) != 0) {
            pw = ww;
            ph = wh;
        }
        pixelW_ = static_cast<float>(pw);
        pixelH_ = static_cast<float>(ph);
        scaleX_ = ww > 0 ? pixelW_ / static_cast<float>(ww) : 1.0f;
        scaleY_ = wh > 0 ? pixelH_ / static_cast<float>(wh) : 1.0f;
    }

    void Drain(Uint32 first, Uint32 last, std::vector<InputEvent>& out) {
        std::array<SDL_Event, 64> batch;
        int n = 0;
        // Takes up to 64 events at a time until none are left; an error returns a negative count
        // and ends the loop as well.
        while ((n = SDL_PeepEvents(batch.data(), static_cast<int>(batch.size()), SDL_GETEVENT,
                                   first, last)) > 0)
            for (int i = 0; i < n; ++i) Translate(batch[static_cast<size_t>(i)], out);
    }

    // Scales to pixels and flips y. With a scale of 2 and a height of 1200 pixels, window point
    // (100, 50) becomes (200, 1100).
    Vec2 FromWindow(int x, int y) const {
        return {static_cast<float>(x) * scaleX_, pixelH_ - static_cast<float>(y) * scaleY_};
    }
    // SDL gives finger positions as fractions of the window, so (0.25, 0.25) in 1600x1200 pixels
    // becomes (400, 900).
    Vec2 FromNormalised(float x, float y) const { return {x * pixelW_, pixelH_ - y * pixelH_}; }

    void Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
        using T = InputEvent::Type;
        switch (e.type) {
            // Going to the background can bring both events. The second Suspend finds everything
            // already released, so it adds no further key or pointer releases.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                out.push_back({T::Suspend});
                break;
            case SDL_WINDOWEVENT:
                // Key releases may go to another window once the focus is gone, which would leave
                // keys held here.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) out.push_back({T::ReleaseAll});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat sends more downs for a key that is already held.
                if (e.key.repeat) break;
                if (Key k = KeyOfScancode(e.key.keysym.scancode); k != Key::Unknown)
                    out.push_back({e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp,
                                   kMousePointerId,
                                   {0, 0},
                                   k});
                break;
            case SDL_MOUSEMOTION:
                // SDL also makes up mouse events from touches; the finger events below already
                // report those.
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                out.push_back(
                    {T::PointerMove, kMousePointerId, FromWindow(e.motion.x, e.motion.y)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                out.push_back({e.type == SDL_MOUSEBUTTONDOWN ? T::PointerDown : T::PointerUp,
                               kMousePointerId, FromWindow(e.button.x, e.button.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                TranslateFinger(e.tfinger, out);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // For an added pad `which` is a device index, but for a removed one it is an
                // instance id, so the two calls take different numbers.
                OpenPad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                ClosePad(e.cdevice.which, out);
                break;
            case SDL_CONTROLLERAXISMOTION:
                TranslateAxis(e.caxis, out);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
                    out.push_back({e.type == SDL_CONTROLLERBUTTONDOWN ? T::KeyDown : T::KeyUp,
                                   kMousePointerId,
                                   {0, 0},
                                   Key::PadStart});
                break;
            default:
                break;
        }
    }

    void TranslateFinger(const SDL_TouchFingerEvent& f, std::vector<InputEvent>& out) {
        using T = InputEvent::Type;
        // Touches SDL makes up from the mouse would press the mouse pointer twice.
        if (f.touchId == SDL_MOUSE_TOUCHID) return;
        const Vec2 at = FromNormalised(f.x, f.y);
        if (f.type == SDL_FINGERDOWN) {
            const int id = Claim(f.touchId, f.fingerId);
            // With all ten slots taken the new finger is ignored, and so are its later moves and
            // its release, because Find has no slot for it.
            if (id >= 0) out.push_back({T::PointerDown, id, at});
            return;
        }
        const int id = Find(f.touchId, f.fingerId);
        if (id < 0) return;
        if (f.type == SDL_FINGERMOTION) {
            out.push_back({T::PointerMove, id, at});
            return;
        }
        out.push_back({T::PointerUp, id, at});
        // Frees the id for the next finger, even one later in the same poll; Input::Press then
        // replaces the released touch of that id.
        fingers_[static_cast<size_t>(id)].used = false;
    }

    void OpenPad(int deviceIndex) {
        if (!padsReady_ || !SDL_IsGameController(deviceIndex)) return;
        // Device indices shift as pads come and go, while an instance id stays with a pad as long
        // as it is connected, so duplicates are recognised by the latter.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        for (SDL_GameController* pad : pads_)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
        if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) pads_.push_back(pad);
    }
    // The stick is centred only when the removed pad was one of the open ones. As all pads share
    // stick_, this also centres a stick held on another pad until its next axis event.
    void ClosePad(SDL_JoystickID id, std::vector<InputEvent>& out) {
        for (size_t i = 0; i < pads_.size(); ++i) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i])) != id) continue;
            SDL_GameControllerClose(pads_[i]);
            pads_.erase(pads_.begin() + static_cast<std::ptrdiff_t>(i));
            // A pad pulled out mid-walk must not keep the player walking.
            stick_ = {0, 0};
            out.push_back({InputEvent::Type::PadStick, kMousePointerId, stick_});
            return;
        }
    }
    void TranslateAxis(const SDL_ControllerAxisEvent& a, std::vector<InputEvent>& out) {
        // SDL's axes run -32768..32767 with y down.
        const float v = static_cast<float>(a.value) / 32767.0f;
        // The negative end reaches slightly past -1, as -32768 / 32767 is about -1.00003.
        const float clamped = v < -1 ? -1 : v > 1 ? 1 : v;
        if (a.axis == SDL_CONTROLLER_AXIS_LEFTX)
            stick_.x = clamped;
        else if (a.axis == SDL_CONTROLLER_AXIS_LEFTY)
            stick_.y = -clamped;
        else
            return;
        // SDL reports one axis per event, so stick_ supplies the latest value of the other one.
        out.push_back({InputEvent::Type::PadStick, kMousePointerId, stick_});
    }

    // The lowest free touch id for a new finger; -1 when every slot is taken.
    int Claim(SDL_TouchID touch, SDL_FingerID finger) {
        // A second down from a finger that still holds a slot keeps its id, so Input can end the
        // earlier press under that same id.
        if (int id = Find(touch, finger); id >= 0) return id;
        // With ids 0, 1 and 2 in use and finger 1 lifted, the next new finger gets 1.
        for (size_t i = 0; i < fingers_.size(); ++i)
            if (!fingers_[i].used) {
                fingers_[i] = {touch, finger, true};
                return static_cast<int>(i);
            }
        return -1;
    }
    // A freed slot keeps its old SDL ids, so `used` has to be checked along with them.
    int Find(SDL_TouchID touch, SDL_FingerID finger) const {
        for (size_t i = 0; i < fingers_.size(); ++i)
            if (fingers_[i].used && fingers_[i].touch == touch && fingers_[i].finger == finger)
                return static_cast<int>(i);
        return -1;
    }

    // Not owned: the destructor leaves the window alone.
    SDL_Window* window_;
    // Sets the limit of ten touches at once, with ids 0 to 9.
    std::array<Finger, 10> fingers_{};
    std::vector<SDL_GameController*> pads_;
    Vec2 stick_{0, 0};
    bool padsReady_ = false;
    float pixelW_ = 0, pixelH_ = 0, scaleX_ = 1, scaleY_ = 1;
};

}  // namespace

// `nativeWindow` must really be an SDL_Window*, as the cast cannot check it, and must outlive the
// backend, because every Poll measures it.
std::unique_ptr<InputBackend> MakeSdlInputBackend(void* nativeWindow) {
    return std::make_unique<SdlInputBackend>(static_cast<SDL_Window*>(nativeWindow));
}

}  // namespace engine
