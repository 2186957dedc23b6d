#pragma once
#include <map>
#include <string>

#include "tools/art/Canvas.h"

namespace art {

// Generated files by path under the resources folder ("sprites/tiles.png").
using FileSet = std::map<std::string, std::string>;

// How the engine cuts and places a sprite: "<path>.sprite.json".
struct SheetInfo {
    int cellW = 0, cellH = 0;  // 0: the whole picture
    float pivotX = 0.5f, pivotY = 0.5f;
};

// Adds "<path>.png" and, for a sheet or a pivot off the centre, "<path>.sprite.json".
void AddSprite(FileSet& files, const std::string& path, const Canvas& picture,
               const SheetInfo& info = {});
// Adds a text file, ending it with a newline.
void AddText(FileSet& files, const std::string& path, const std::string& text);

// Each part of the set.
void GenerateTiles(FileSet& files);
void GenerateCharacters(FileSet& files);
void GenerateEffects(FileSet& files);
void GenerateUi(FileSet& files);
void GenerateSounds(FileSet& files);

// Every picture, grid, tile asset and controller.
FileSet GenerateImages();
// Every sound.
FileSet GenerateAudio();
// Both.
FileSet GenerateAll();

}  // namespace art
