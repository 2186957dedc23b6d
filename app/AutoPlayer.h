#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/XorShiftRandom.h"
#include "engine/core/Math.h"

namespace engine {
class Scene;
class Input;
namespace ui {
class Button;
}
}  // namespace engine

// A bot that plays through injected input only, as a person would: it taps the buttons of the
// screen in front of it, drags the on-screen joystick toward the door the mini camera points
// at, steers around the walls it has seen and away from enemies that come too close, and picks
// upgrades by a simple preference. Deterministic for a given seed and frame time.
class AutoPlayer {
public:
    AutoPlayer(engine::Scene& scene, uint32_t seed);
    // Looks at this frame's screen and queues the input for the next input stage.
    void Step();

    // How many buttons it has pressed (for tests and diagnostics).
    int presses() const { return presses_; }

private:
    struct Cell {
        int x = 0, y = 0;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
    };
    struct CellHash {
        size_t operator()(const Cell& c) const {
            return std::hash<int64_t>()((static_cast<int64_t>(c.x) << 32) ^
                                        static_cast<uint32_t>(c.y));
        }
    };

    // Presses the best button of the form in front, if any; true when the screen is a form.
    bool HandleForms();
    // Taps a button at its centre: down this frame, up the next.
    void Tap(engine::ui::Button& button);
    // Moves the joystick thumb toward `direction` (zero lets go).
    void Drag(engine::Vec2 direction);
    engine::Vec2 ChooseDirection();
    engine::Vec2 DirectionAlongPath(const engine::Vec3& from, const engine::Vec3& goal);
    engine::Vec2 AwayFromEnemies(const engine::Vec3& from) const;
    // The nearest coin lying within reach that is not yet flying to the player, or nullptr.
    const engine::Vec3* NearestCoin(const engine::Vec3& from);
    void MarkSeen(const engine::Vec3& around);
    bool Walkable(const Cell& c) const;
    bool NearWall(const Cell& c) const;
    bool Plan(const Cell& start, const Cell& goal);

    engine::Scene& scene_;
    engine::Input& input_;
    XorShiftRandom random_;

    int presses_ = 0;
    bool releasePending_ = false;
    engine::Vec2 releaseAt_{0, 0};
    int cooldown_ = 0;

    bool stickDown_ = false;
    engine::Vec2 stickCentre_{0, 0};
    float stickRadius_ = 0;

    // What the camera has shown on this floor: cells that are floor, and cells that are wall.
    std::unordered_set<Cell, CellHash> seen_;
    std::vector<Cell> path_;
    size_t pathIndex_ = 0;
    Cell planGoal_{INT32_MIN, INT32_MIN};
    int replan_ = 0;
    int floorSeen_ = -1;

    engine::Vec3 lastPosition_{0, 0, 0};
    engine::Vec3 coinTarget_{0, 0, 0};
    int stuckFrames_ = 0;
    engine::Vec2 wander_{0, 0};
    int wanderFrames_ = 0;
};
