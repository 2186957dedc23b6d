#pragma once
#include <string>
#include <vector>

namespace engine {

// Sorting layers by name, in drawing order (first drawn first). Read from the "sortingLayers"
// list of "settings/Layers.json" on first use; "Default" is always present (first unless the
// list places it). An unknown name sorts as "Default".
class SortingLayers {
public:
    // Drawing rank of a sorting layer name.
    static int Rank(const std::string& name);
    // Replaces the list (tests, tools).
    static void Define(std::vector<std::string> names);
    // Reads the list again from the settings.
    static void Reload();
};

}  // namespace engine
