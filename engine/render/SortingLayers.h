#pragma once
#include <cstdint>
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
    // Changes whenever the list is defined again; 0 before the first.
    static uint64_t version() { return version_; }
    // The drawing key of a layer and an order in it: layer rank in the high half.
    static uint64_t Key(const std::string& name, int order);

private:
    static inline uint64_t version_ = 0;
};

// A renderer's sort key, kept until its layer name, its order or the layer list change, so a
// frame compares a name instead of looking it up.
class SortKeyCache {
public:
    uint64_t Get(const std::string& layer, int order) {
        if (order == order_ && version_ == SortingLayers::version() && version_ != 0 &&
            SameName(layer, layer_))
            return key_;
        key_ = SortingLayers::Key(layer, order);
        version_ = SortingLayers::version();
        order_ = order;
        layer_ = layer;
        return key_;
    }

private:
    // Layer names are a few letters: compared in place, without a library call per renderer.
    static bool SameName(const std::string& a, const std::string& b) {
        const size_t n = a.size();
        if (n != b.size()) return false;
        const char* x = a.data();
        const char* y = b.data();
        for (size_t i = 0; i < n; ++i)
            if (x[i] != y[i]) return false;
        return true;
    }

    std::string layer_;
    int order_ = 0;
    uint64_t version_ = 0;
    uint64_t key_ = 0;
};

}  // namespace engine
