#pragma once
#include <string>

#include "engine/render/Image.h"

namespace engine {

// PNG files through SDL_image.
class ImageFile {
public:
    // Reads a PNG (or another format SDL_image knows) as RGBA; false with the reason in *error.
    static bool Load(const std::string& file, Image& out, std::string* error = nullptr);
    // Writes RGBA pixels as a PNG; false with the reason in *error.
    static bool SavePng(const std::string& file, const Image& image, std::string* error = nullptr);
};

}  // namespace engine
