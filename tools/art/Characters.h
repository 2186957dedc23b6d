#pragma once
#include <array>
#include <string>
#include <vector>

namespace art {

// The layout every character sheet shares: one row per facing, the clips side by side.
struct ClipLayout {
    const char* name;
    int firstColumn;
    int frames;
    int frameRate;
    bool loop;
};
inline constexpr int kFacings = 8;
inline constexpr int kSheetColumns = 21;
inline constexpr std::array<ClipLayout, 4> kClips{{{"Idle", 0, 4, 4, true},
                                                   {"Walk", 4, 6, 10, true},
                                                   {"Run", 10, 6, 14, true},
                                                   {"Attack", 16, 5, 10, false}}};
// The attack's strike frame (the frame "Shoot" or "Hit" fires on), counted within the clip.
inline constexpr int kStrikeFrame = 2;
// Facing of each row, as the animator's (Horizontal, Vertical).
inline constexpr std::array<std::array<int, 2>, kFacings> kFacingDirections{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

struct ModelInfo {
    std::string name;  // the HeroModel member
    int cell;          // square cell size in pixels
    bool archer;       // shoots ("Shoot") rather than strikes ("Hit")
};
// The fifteen models in HeroModel order.
const std::vector<ModelInfo>& Models();

}  // namespace art
