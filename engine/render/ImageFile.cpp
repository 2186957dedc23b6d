// PNG reading and writing through SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <string>

#include "engine/core/Files.h"

#include "engine/render/ImageFile.h"
#include "engine/render/Texture.h"

namespace engine {

// `out` is written after both the decode and the conversion have succeeded, so a failed load
// leaves the caller's image as it was.
bool ImageFile::Load(const std::string& file, Image& out, std::string* error) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return false;
    }
    // The conversion makes a second surface whose bytes run r, g, b, a whatever layout the file
    // had. The decoded surface is freed before the result is tested, so success and failure both
    // release it.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    // Widening before the multiplication keeps the byte count of a large image from overflowing
    // int.
    out.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Rows are copied one at a time because a surface may pad them: at a width of 3 a row takes 12
    // bytes in the image, but starts `pitch` bytes after the previous one in the surface.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

namespace {

// An SDL stream that appends what is written to a string, so that the PNG reaches the disk
// through the atomic file writer.
SDL_RWops* StringWriter(std::string& out) {
    // The stream keeps a pointer to `out`, so the string has to outlive it.
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* c) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(c->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
        const auto size =
            static_cast<Sint64>(static_cast<std::string*>(c->hidden.unknown.data1)->size());
        // Only asking where the end is can be answered; the stream never rewrites.
        if ((whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0) return size;
        return SDL_SetError("cannot seek in a PNG being written");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
        static_cast<std::string*>(c->hidden.unknown.data1)
            ->append(static_cast<const char*>(p), size * n);
        return n;
    };
    // Closing frees the stream alone; the string and its bytes stay with the caller.
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

}  // namespace

bool ImageFile::SavePng(const std::string& file, const Image& image, std::string* error) {
    // A longer buffer passes, a shorter one would be read past its end: 2 by 2 pixels need 16
    // bytes.
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        if (error) *error = "the image is empty";
        return false;
    }
    // The surface borrows the image's pixels, so freeing it later leaves them in place.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    std::string png;
    SDL_RWops* rw = StringWriter(png);
    // The final 1 makes SDL_image close the stream, hence no close here.
    const bool encoded = rw && IMG_SavePNG_RW(s, rw, 1) == 0;
    if (!encoded && error) *error = IMG_GetError();
    SDL_FreeSurface(s);
    if (!encoded) return false;
    try {
        // The file is touched once the whole PNG is in memory, so a failed encode leaves an
        // existing file alone.
        Files::WriteAtomic(file, png);
    } catch (const IoError& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

}  // namespace engine
