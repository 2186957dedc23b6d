// Fonts through fontconfig (finding a file) and SDL_ttf (rasterising glyphs).
#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"

namespace engine::ui {
namespace {

// What a search yields: the path, the face index within the file (a collection holds several
// faces) and the family name the font will report.
struct FontFile {
    std::string path;
    int index = 0;
    std::string family;
};

#ifdef __EMSCRIPTEN__
// The browser build has no fontconfig: its one font (with Chinese glyphs) is packed with the data.
bool FindFontFile(const std::string& family, FontFile& out) {
    // Succeeds for whatever family is asked, so each name passed to Named gets its own Font object
    // over the same file.
    out = {"/fonts/ui.ttf", 0, family.empty() ? "WenQuanYi Micro Hei" : family};
    return true;
}
#else
// The best font file for a family, or for Chinese text when the family is empty.
bool FindFontFile(const std::string& family, FontFile& out) {
    // Loads the configuration again for each search, since the previous one ended with FcFini.
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
    if (family.empty()) FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Returns the candidates ordered by closeness to the pattern, untrimmed, so the loop can apply
    // its own stricter test and stop at the first that passes.
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    bool found = false;
    for (int i = 0; set && i < set->nfont && !found; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* name = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetString(font, FC_FAMILY, 0, &name);
        if (family.empty()) {
            // fontconfig sorts every font in; take the first that really covers Chinese.
            FcLangSet* has = nullptr;
            if (FcPatternGetLangSet(font, FC_LANG, 0, &has) != FcResultMatch) continue;
            // Only a complete mismatch is refused; a font covering the language for another
            // territory still passes.
            if (FcLangSetHasLang(has, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangDifferentLang) continue;
        } else if (!name || strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) != 0) {
            continue;
        }
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        // The strings belong to the font set, so they are copied into the result before the set is
        // destroyed below.
        out = {reinterpret_cast<const char*>(file), index, name ? reinterpret_cast<const char*>(name) : family};
        found = true;
    }
    if (set) FcFontSetDestroy(set);
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    // Nothing else uses fontconfig; letting go of its configuration frees its caches.
    FcFini();
    return found;
}
#endif

// Keeps one open SDL_ttf font per pixel size, all from the same file and face, and closes them
// when it is destroyed.
class TtfFont : public Font {
public:
    TtfFont(const FontFile& f) : Font(f.family, f.path), index_(f.index) {}
    ~TtfFont() override {
        for (auto& [size, font] : sizes_) TTF_CloseFont(font);
    }
    // Opens the file once to see that SDL_ttf can read it.
    bool Check(std::string& error) {
        // The size opened for the test stays in the map and serves later requests for 16 pixels.
        if (At(16)) return true;
        error = TTF_GetError();
        return false;
    }

protected:
    Metrics Measure(int pixelSize) override {
        TTF_Font* f = At(pixelSize);
        // Without an open font, a line as high as the pixel size keeps the layout from collapsing
        // to zero.
        if (!f) return {pixelSize, pixelSize};
        return {TTF_FontHeight(f), TTF_FontAscent(f)};
    }

    void Rasterize(char32_t codepoint, int pixelSize, Glyph& out) override {
        TTF_Font* f = At(pixelSize);
        if (!f) return;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        // Set before the early return for blanks: a space moves the pen but keeps an empty cell,
        // for which no texture is made.
        if (TTF_GlyphMetrics32(f, codepoint, &minx, &maxx, &miny, &maxy, &advance) == 0) out.advance = advance;
        if (codepoint == U' ' || codepoint == U'\t') return;
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f, codepoint, SDL_Color{255, 255, 255, 255});
        if (!s) return;
        // This format has its bytes in the order R, G, B, A on any platform, as the cell stores
        // them.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) return;
        out.cell.width = rgba->w;
        out.cell.height = rgba->h;
        out.cell.rgba.resize(static_cast<size_t>(rgba->w * rgba->h * 4));
        SDL_LockSurface(rgba);
        // Copied row by row because a surface's pitch may be larger than width times 4, while the
        // cell is tightly packed.
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(&out.cell.rgba[static_cast<size_t>(y * rgba->w * 4)],
                        static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(rgba->w * 4));
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
    }

private:
    TTF_Font* At(int pixelSize) {
        auto it = sizes_.find(pixelSize);
        if (it != sizes_.end()) return it->second;
        TTF_Font* f = TTF_OpenFontIndex(file().c_str(), pixelSize, index_);
        // Only successful opens are remembered, so a size that failed is tried again at the next
        // call.
        if (f) sizes_[pixelSize] = f;
        return f;
    }
    long index_;
    std::unordered_map<int, TTF_Font*> sizes_;
};

// A font for a family, or null with the reason.
std::shared_ptr<Font> Open(const std::string& family, std::string& error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("SDL_ttf cannot start: ") + TTF_GetError();
        return nullptr;
    }
    FontFile file;
    if (!FindFontFile(family, file)) {
        error = family.empty() ? "fontconfig finds no font with Chinese glyphs (install fonts-wqy-microhei)"
                               : "fontconfig finds no font of the family \"" + family + "\"";
        return nullptr;
    }
    auto font = std::make_shared<TtfFont>(file);
    if (!font->Check(error)) {
        error = "cannot open font file \"" + file.path + "\": " + error;
        return nullptr;
    }
    return font;
}

// Guards the map returned by Cache; hold it for as long as the map or an iterator into it is used.
// Both are local statics, built on first use, so they do not depend on initialisation order
// between source files.
std::mutex& CacheLock() {
    static std::mutex m;
    return m;
}
std::unordered_map<std::string, std::shared_ptr<Font>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Font>> fonts;
    return fonts;
}

}  // namespace

std::shared_ptr<Font> Font::Default() {
    // The initialiser runs once even with several threads calling, so the search and its error
    // message happen a single time.
    static const std::shared_ptr<Font> font = [] {
        std::string error;
        std::shared_ptr<Font> f = Open("", error);
        if (f) return f;
        Log::Error("UI font: {}; text is drawn as boxes", error);
        return Boxes();
    }();
    return font;
}

std::shared_ptr<Font> Font::Named(const std::string& family) {
    // Default takes no lock of its own, which lets the fallback below call it while the mutex,
    // which is not recursive, is held.
    if (family.empty()) return Default();
    std::lock_guard<std::mutex> lock(CacheLock());
    auto it = Cache().find(family);
    if (it != Cache().end()) return it->second;
    std::string error;
    std::shared_ptr<Font> f = Open(family, error);
    if (!f) {
        Log::Error("UI font: {}; using the default font", error);
        f = Default();
    }
    // A failed family is stored too, with the default font under its name, so asking for it again
    // neither searches nor logs.
    return Cache()[family] = f;
}

}  // namespace engine::ui
