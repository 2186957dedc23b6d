// PNG reading and writing through SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/render/ImageFile.h"
#include "engine/render/Texture.h"

namespace engine {

bool ImageFile::Load(const std::string& file, Image& out, std::string* error) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool ImageFile::SavePng(const std::string& file, const Image& image, std::string* error) {
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        if (error) *error = "the image is empty";
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    if (!ok && error) *error = IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
