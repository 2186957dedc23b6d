#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine::ui {

// A run of characters with one colour and size, from the rich-text markup.
struct TextRun {
    std::u32string text;
    Color color;
    int size = 0;
    // Inside a colour tag.
    bool tagged = false;
};
// Splits text into runs; tags are read only when `rich`.
void ParseRichText(const std::string& utf8, bool rich, Color color, int size,
                   std::vector<TextRun>& out);

}  // namespace engine::ui
