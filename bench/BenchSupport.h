#pragma once
#include <string>

#include "config/ResourceManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

// What one benchmark may change of the process: the assets folder and everything read from it
// (resource caches, the index, layers, sorting layers, the collision matrix), the log level and
// the clock. Each benchmark holds one, so the whole suite in one process measures what each
// benchmark measures alone.
class BenchState {
public:
    // Keeps the shipped assets; `assets` points the folder elsewhere until the end of the scope.
    explicit BenchState(const std::string& assets = {},
                        engine::LogLevel level = engine::LogLevel::Warning)
        : previousAssets_(engine::Paths::Assets()), previousLevel_(engine::Log::Level()) {
        engine::Log::SetLevel(level);
        if (!assets.empty()) UseAssets(assets);
    }
    ~BenchState() {
        engine::Clock::Unpin();
        if (changedAssets_) UseAssets(previousAssets_);
        engine::Log::SetLevel(previousLevel_);
    }
    BenchState(const BenchState&) = delete;
    BenchState& operator=(const BenchState&) = delete;

private:
    void UseAssets(const std::string& root) {
        changedAssets_ = true;
        engine::Paths::SetAssets(root);
        engine::Resources::ClearCache();
        ResourceManager::Reset();
        engine::Layers::Reload();
        engine::SortingLayers::Reload();
        engine::Physics2D::ReloadCollisionMatrix();
    }

    std::string previousAssets_;
    engine::LogLevel previousLevel_;
    bool changedAssets_ = false;
};
