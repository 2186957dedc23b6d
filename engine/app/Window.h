#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class FrameLoop;

// In a browser, Window::Run hands the frame loop to the page and unwinds its caller's stack,
// destructors included: what the loop uses is declared ENGINE_OUTLIVES_RUN (static there).
#ifdef __EMSCRIPTEN__
#define ENGINE_OUTLIVES_RUN static
#else
#define ENGINE_OUTLIVES_RUN
#endif

// The desktop or phone window and its event pump. Open fails with a readable reason when
// there is no display.
class Window {
public:
    ~Window();
    // Opens a window; none, with the reason in *error, when the video system cannot start.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height,
                                        std::string* error);

    // Handles pending events; false once the user closed the window.
    bool PumpEvents();
    // Runs the frame loop until the window closes or the game quits, with vsync pacing. In a
    // browser the page calls each frame and Run does not return (see ENGINE_OUTLIVES_RUN).
    void Run(FrameLoop& loop);
    // One frame: events, the loop's tick, presenting; false once the window closed or the game
    // quit. `last` is the performance counter of the previous frame.
    bool Frame(FrameLoop& loop, uint64_t& last);

    // Called when the window gains (true) or loses (false) the keyboard focus, e.g. to pause.
    std::function<void(bool focused)> onFocusChanged;
    // When positive, every frame advances the game by this many seconds (recorded and replayed
    // runs); otherwise by the time that passed.
    float fixedFrameTime = 0;
    // Called after each frame is presented (the browser build's status object).
    std::function<void()> afterFrame;
    // Switches between a window and the desktop-sized fullscreen (F11 does it too).
    void ToggleFullscreen();
    bool fullscreen() const { return fullscreen_; }

    int width() const { return width_; }
    int height() const { return height_; }
    // The platform window (an SDL_Window*), for the renderer.
    void* native() const { return window_; }
    // The window's SDL_Renderer* (vsync when the driver offers it), presented after each frame
    // by Run; nullptr when SDL could make none.
    void* nativeRenderer() const { return renderer_; }

private:
    Window() = default;
    void* window_ = nullptr;
    void* renderer_ = nullptr;
    bool vsync_ = false;
    bool fullscreen_ = false;
    bool focused_ = false;
    bool everFocused_ = false;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
