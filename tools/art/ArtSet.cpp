/*
 * Collects the output of the generators into one map from path to file contents, without touching
 * the disk. Sprites pass through AddSprite, which encodes the picture and describes it in JSON
 * only when the defaults do not fit.
 */
#include "tools/art/ArtSet.h"

#include <nlohmann/json.hpp>

namespace art {

void AddSprite(FileSet& files, const std::string& path, const Canvas& picture,
               const SheetInfo& info) {
    files[path + ".png"] = EncodePng(picture);
    const bool centred = info.pivotX == 0.5f && info.pivotY == 0.5f;
    if (info.cellW == 0 && centred) return;
    // The ordered type keeps keys as inserted, so the text stays stable.
    nlohmann::ordered_json j;
    if (info.cellW > 0) j["cell"] = {info.cellW, info.cellH};
    // Pivots are stored with four decimals so the text does not depend on float printing.
    auto round4 = [](float v) {
        // Adding a half before truncating rounds non-negative values: 0.33336 becomes 3334, then
        // 0.3334.
        return static_cast<double>(static_cast<long>(v * 10000.0f + 0.5f)) / 10000.0;
    };
    j["pivot"] = {round4(info.pivotX), round4(info.pivotY)};
    j["pixelsPerUnit"] = 100;
    AddText(files, path + ".sprite.json", j.dump());
}

void AddText(FileSet& files, const std::string& path, const std::string& text) {
    files[path] = text + "\n";
}

FileSet GenerateImages() {
    FileSet files;
    GenerateTiles(files);
    GenerateCharacters(files);
    GenerateEffects(files);
    GenerateUi(files);
    return files;
}

FileSet GenerateAudio() {
    FileSet files;
    GenerateSounds(files);
    return files;
}

FileSet GenerateAll() {
    FileSet files = GenerateImages();
    FileSet sounds = GenerateAudio();
    // insert keeps the existing entry if a path is already present.
    files.insert(sounds.begin(), sounds.end());
    return files;
}

}  // namespace art
