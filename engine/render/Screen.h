#pragma once
namespace engine {

// The size of the window or offscreen surface the game draws into, in pixels; set by the
// render system each frame it has a renderer (1280 x 720 until then).
class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static void SetSize(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
    }

private:
    static inline int width_ = 1280, height_ = 720;
};

}  // namespace engine
