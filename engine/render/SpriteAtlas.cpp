/*
 * Packs images into large shared textures by first fit. Place pads an image, asks each page in
 * turn for room, opens a blank page when none has any, and pastes the padded copy there. The
 * rectangle it returns leaves the padding out. Space is handed out and not taken back until Clear
 * drops the pages.
 */
#include "engine/render/SpriteAtlas.h"

#include <algorithm>

namespace engine {
namespace {

// A page filled in shelves: rows of images placed left to right, each row as tall as its
// tallest image, rows stacked top to bottom.
struct Shelf {
    // `height` is fixed by the image that opens the shelf; `used` is the width taken so far, and
    // so the x of the next image.
    int y = 0, height = 0, used = 0;
};
struct Page {
    std::shared_ptr<Texture> texture;
    std::vector<Shelf> shelves;
    int top = 0;  // first row no shelf holds

    // Takes the first shelf that is tall enough and has the width left, else opens one at `top`.
    // After a 100x40 image at (0, 0), a 50x30 one goes to (100, 0), while a 50x60 one is too tall
    // for that shelf and opens another at (0, 40). The width is not checked for a new shelf, so
    // the caller must ensure `w` fits a page.
    bool Reserve(int w, int h, Vec2i& at) {
        for (Shelf& s : shelves) {
            if (h > s.height || s.used + w > SpriteAtlas::kPageSize) continue;
            at = {s.used, s.y};
            s.used += w;
            return true;
        }
        if (top + h > SpriteAtlas::kPageSize) return false;
        shelves.push_back({top, h, w});
        at = {0, top};
        top += h;
        return true;
    }
};

std::vector<Page>& Pages() {
    static std::vector<Page> pages;
    return pages;
}

// The image with its edge texels repeated `pad` times on every side.
Image Extruded(const Image& image, int pad) {
    Image out;
    out.width = image.width + 2 * pad;
    out.height = image.height + 2 * pad;
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        // Clamping repeats the edges: with a height of 4 and a pad of 2, rows 0 to 7 read source
        // rows 0, 0, 0, 1, 2, 3, 3, 3. The image must not be empty, or the upper bound would fall
        // below the lower.
        const int sy = std::clamp(y - pad, 0, image.height - 1);
        for (int x = 0; x < out.width; ++x) {
            const int sx = std::clamp(x - pad, 0, image.width - 1);
            const uint8_t* s =
                &image.rgba[(static_cast<size_t>(sy) * static_cast<size_t>(image.width) +
                             static_cast<size_t>(sx)) *
                            4];
            std::copy(s, s + 4,
                      &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                                 static_cast<size_t>(x)) *
                                4]);
        }
    }
    return out;
}

}  // namespace

bool SpriteAtlas::Place(const Image& image, Placement& out) {
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) *
                                                 static_cast<size_t>(image.height) * 4)
        return false;
    const int w = image.width + 2 * kPadding, h = image.height + 2 * kPadding;
    // The limit includes the padding, so the largest image that fits is 2044 texels a side.
    if (w > kPageSize || h > kPageSize) return false;
    auto& pages = Pages();
    Vec2i at{0, 0};
    Page* page = nullptr;
    for (Page& p : pages)
        if (p.Reserve(w, h, at)) {
            page = &p;
            break;
        }
    if (!page) {
        Image blank;
        blank.width = blank.height = kPageSize;
        blank.rgba.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
        pages.push_back({std::make_shared<Texture>(std::move(blank)), {}, 0});
        page = &pages.back();
        // Cannot fail on an empty page, as both sizes were checked against the page size above.
        page->Reserve(w, h, at);
    }
    page->texture->Paste(Extruded(image, kPadding), at.x, at.y);
    out.page = page->texture;
    // A 16x16 image reserved at (0, 0) takes up 20x20 texels and is reported as {2, 2, 16, 16}.
    out.rect = {at.x + kPadding, at.y + kPadding, image.width, image.height};
    return true;
}

void SpriteAtlas::Clear() {
    Pages().clear();
}

size_t SpriteAtlas::pageCount() {
    return Pages().size();
}

}  // namespace engine
