#include "engine/app/Window.h"

#include <SDL.h>

#include <array>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/app/Application.h"
#include "engine/app/FrameLoop.h"
#include "engine/app/Platform.h"

namespace engine {

Window::~Window() {
    if (renderer_) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(renderer_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height,
                                     std::string* error) {
    // Without a runtime folder the Wayland client can only fail, and says so on stderr: skip it.
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_SOCKET") &&
        !Platform::HasRuntimeDir() && !Platform::InBrowser())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // SDL falls back to drivers that show nothing when there is no display; say so instead.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool invisible =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                   SDL_strcmp(driver, "evdev") == 0);
    if (invisible && !(asked && SDL_strcmp(asked, driver) == 0)) {
        if (error) *error = std::string("no display (the only video driver is \"") + driver + "\")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Window* w =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window());
    window->window_ = w;
    window->width_ = width;
    window->height_ = height;
    // A vsynced accelerated renderer, else whatever SDL can give (its software renderer).
    SDL_Renderer* r =
        SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(w, -1, 0);
    if (r) {
        SDL_RendererInfo info;
        window->vsync_ =
            SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    }
    window->renderer_ = r;
    return window;
}

bool Window::PumpEvents() {
    SDL_Event e;
    bool open = true;
    // Input systems read the events they need through SDL's own queue state; here only the
    // window's life is handled.
    SDL_PumpEvents();
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) open = false;
    // F11 is the window's own key: look at the key presses without taking them from the input.
    std::array<SDL_Event, 32> keys;
    const int n = SDL_PeepEvents(keys.data(), static_cast<int>(keys.size()), SDL_PEEKEVENT,
                                 SDL_KEYDOWN, SDL_KEYDOWN);
    for (int i = 0; i < n; ++i)
        if (keys[static_cast<size_t>(i)].key.keysym.scancode == SDL_SCANCODE_F11 &&
            !keys[static_cast<size_t>(i)].key.repeat)
            ToggleFullscreen();
    SDL_Window* w = static_cast<SDL_Window*>(window_);
    SDL_GetWindowSize(w, &width_, &height_);
    const bool focused = (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) != 0;
    // A window that never had the focus (a display without a window manager) is not paused.
    everFocused_ = everFocused_ || focused;
    if (everFocused_ && focused != focused_) {
        focused_ = focused;
        if (onFocusChanged) onFocusChanged(focused);
    }
    return open;
}

void Window::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_),
                            fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::Frame(FrameLoop& loop, uint64_t& last) {
    if (!PumpEvents() || Application::quitRequested()) return false;
    const Uint64 now = SDL_GetPerformanceCounter();
    const float dt =
        static_cast<float>((now - last) / static_cast<double>(SDL_GetPerformanceFrequency()));
    last = now;
    loop.Tick(fixedFrameTime > 0 ? fixedFrameTime : dt);
    if (renderer_) SDL_RenderPresent(static_cast<SDL_Renderer*>(renderer_));
    if (afterFrame) afterFrame();
    return true;
}

#ifdef __EMSCRIPTEN__
namespace {

struct PageLoop {
    Window* window;
    FrameLoop* loop;
    uint64_t last;
};

void PageFrame(void* arg) {
    auto* page = static_cast<PageLoop*>(arg);
    if (page->window->Frame(*page->loop, page->last)) return;
    emscripten_cancel_main_loop();
    // A game that quit (its consent refused) leaves a note on the page instead of a still frame.
    EM_ASM(if (Module.lfClosed) Module.lfClosed(););
}

}  // namespace

void Window::Run(FrameLoop& loop) {
    static PageLoop page{this, &loop, SDL_GetPerformanceCounter()};
    // The page's display refresh calls each frame.
    emscripten_set_main_loop_arg(PageFrame, &page, 0, 1);
}
#else
void Window::Run(FrameLoop& loop) {
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    while (true) {
        const Uint64 start = SDL_GetPerformanceCounter();
        if (!Frame(loop, last)) break;
        if (vsync_) continue;
        // Without vsync from a renderer, pace at about 60 frames per second.
        const double spent = (SDL_GetPerformanceCounter() - start) / freq;
        if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
    }
}
#endif

}  // namespace engine
