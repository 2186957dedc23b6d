#pragma once
#include <memory>

#include "engine/render/Renderer.h"

namespace engine {

// Makes SDL renderers; the only place that knows SDL's renderer API.
class SdlRenderer {
public:
    // A renderer drawing into an offscreen surface of the given size (SDL's software renderer;
    // needs no display). Throws std::runtime_error when SDL cannot make it.
    static std::unique_ptr<Renderer> Offscreen(int width, int height);
    // Wraps the SDL_Renderer of a window (engine::Window::nativeRenderer()); the window keeps
    // owning it. Nullptr for a null handle.
    static std::unique_ptr<Renderer> ForWindow(void* sdlRenderer);
};

}  // namespace engine
