#pragma once

namespace engine {

// Quitting the application, asked for by game code, honoured by the platform loop.
class Application {
public:
    static void Quit() { quit_ = true; }
    static bool quitRequested() { return quit_; }
    static void ResetQuit() { quit_ = false; }

private:
    static inline bool quit_ = false;
};

}  // namespace engine
