#pragma once
#include "tools/art/ArtSet.h"

namespace art {

// The fifteen models side by side on the room floor, one row per look (idle, walk, back,
// strike, red hit flash, in the dark), scaled up for viewing.
// `first` and `count` pick a run of models (count 0: to the last).
Canvas ContactSheet(const FileSet& files, int scale, int first = 0, int count = 0);
// A mock room of every tile: walls, the three floors, a corridor, the door and its marker.
Canvas TilesPreview(const FileSet& files, int scale);

// The interface kit over the start backdrop at 1920 x 1080: a dialog with buttons in their three
// states, a level-up card per upgrade icon, the bars, the joystick and the equipment icons.
Canvas UiPreview(const FileSet& files);

}  // namespace art
