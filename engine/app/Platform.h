#pragma once

namespace engine {

// Keeps the platform libraries' own console output in the engine log.
class Platform {
public:
    // Sends SDL's log lines to the engine log at their level (debug and verbose as info).
    static void RouteLibraryMessages();
    // Whether the Wayland and PulseAudio/PipeWire clients could connect at all: they need
    // XDG_RUNTIME_DIR to name a folder (else they print "XDG_RUNTIME_DIR is invalid" to stderr
    // and fail), unless WAYLAND_SOCKET hands over a connection.
    static bool HasRuntimeDir();
    // Whether the game runs in a web browser (the WebAssembly build).
    static constexpr bool InBrowser() {
#ifdef __EMSCRIPTEN__
        return true;
#else
        return false;
#endif
    }
};

}  // namespace engine
