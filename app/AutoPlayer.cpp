#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "characters/Coin.h"
#include "characters/Joystick.h"
#include "characters/Player.h"
#include "core/GameManager.h"
#include "core/GlobalSetting.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UISystem.h"
#include "map/Door.h"
#include "map/ICharacter.h"
#include "map/MapDemo.h"

namespace {

// The finger the bot steers with, and the one it taps buttons with.
constexpr int kStickFinger = 0;
constexpr int kTapFinger = 1;

// Half the view in cells around the player (a landscape phone shows about 24 cells up to down).
constexpr int kViewHalfWidth = 22;
constexpr int kViewHalfHeight = 12;

// Coins within this distance (world units) are worth a detour.
constexpr float kCoinReach = 1.6f;

// Enemies closer than this (world units) push the bot away.
constexpr float kKiteRadius = 0.55f;

// The screen centre of a UI rectangle.
engine::Vec2 ScreenCentre(const engine::ui::RectTransform& rect) {
    engine::Vec3 corners[4];
    rect.GetWorldCorners(corners);
    const engine::ui::Canvas* canvas =
        rect.sceneObject().GetComponentInParent<engine::ui::Canvas>();
    const engine::Camera* camera = canvas ? canvas->eventCamera() : nullptr;
    const engine::Vec3 middle = (corners[0] + corners[2]) * 0.5f;
    return engine::ui::RectTransformUtility::WorldToScreenPoint(camera, middle);
}

// The form a UI object belongs to: the name of its ancestor right under a form layer node.
std::string FormOf(const engine::SceneObject& object) {
    const engine::Transform* t = &object.transform();
    while (t && t->parent()) {
        const std::string& parentName = t->parent()->sceneObject().name();
        if (parentName == "Normal" || parentName == "Fixed" || parentName == "PopUp") {
            // Forms made from a template carry the engine's "(Clone)" mark.
            std::string name = t->sceneObject().name();
            if (const size_t mark = name.find("(Clone)"); mark != std::string::npos)
                name.erase(mark);
            return name;
        }
        t = t->parent();
    }
    return {};
}

bool NameHas(const std::string& name, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (name.find(w) != std::string::npos) return true;
    return false;
}

}  // namespace

AutoPlayer::AutoPlayer(engine::Scene& scene, uint32_t seed)
    : scene_(scene), input_(scene.GetSystem<engine::Input>()), random_(seed ? seed : 1u) {}

void AutoPlayer::Step() {
    if (releasePending_) {
        input_.InjectPointerUp(kTapFinger, releaseAt_);
        releasePending_ = false;
        cooldown_ = 20;
        return;
    }
    if (cooldown_ > 0) --cooldown_;
    if (HandleForms()) {
        Drag({0, 0});
        return;
    }
    Drag(ChooseDirection());
}

bool AutoPlayer::HandleForms() {
    std::vector<engine::ui::Button*> buttons;
    std::vector<engine::Transform*> stack(scene_.roots().rbegin(), scene_.roots().rend());
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        if (!t->sceneObject().activeInHierarchy()) continue;
        if (auto* b = t->sceneObject().GetComponent<engine::ui::Button>())
            if (b->IsInteractable()) buttons.push_back(b);
        const auto& children = t->children();
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    // The form on top decides; the HUD counts only for its interact button.
    struct Choice {
        int rank;
        engine::ui::Button* button;
    };
    Choice best{0, nullptr};
    bool pauseForms = false;
    bool formOpen = false;
    for (engine::ui::Button* b : buttons) {
        const std::string form = FormOf(b->sceneObject());
        const std::string& name = b->sceneObject().name();
        int rank = 0;
        if (form == "Over") {
            rank = 50;
        } else if (form == "LeveLUPNode") {
            rank = 40;
        } else if (form == "shencha") {
            rank = NameHas(name, {"Refuse", "Reject", "Quit", "No", "拒绝"}) ? 0 : 30;
        } else if (form == "GameStart") {
            rank = NameHas(name, {"Start", "Begin", "开始"}) ? 20 : 0;
        } else if (form == "Pause") {
            // A pause the bot did not ask for (the window lost the focus): play on.
            rank = NameHas(name, {"Resume"}) ? 45 : 0;
        } else if (form == "Settings") {
            // Above the pause form it covers.
            rank = NameHas(name, {"Back"}) ? 46 : 0;
        } else if (form == "PlayerControlNode") {
            rank = NameHas(name, {"Interactive", "Interact", "Door"}) ? 10 : 0;
        }
        if (form == "Over" || form == "LeveLUPNode" || form == "shencha" || form == "GameStart" ||
            form == "Pause" || form == "Settings")
            formOpen = true;
        if (rank > best.rank) {
            best = {rank, b};
            pauseForms = form == "Pause" || form == "Settings";
        }
    }
    // These forms may have opened this frame, before the UI laid them out; a tap at a stale
    // place could change a setting. (The other forms keep the bot's runs as they were.)
    if (best.button && cooldown_ == 0 && pauseForms)
        scene_.GetSystem<engine::ui::UISystem>().Rebuild();
    if (best.button && cooldown_ == 0) Tap(*best.button);
    return formOpen;
}

void AutoPlayer::Tap(engine::ui::Button& button) {
    auto* rect = button.GetComponent<engine::ui::RectTransform>();
    if (!rect) return;
    releaseAt_ = ScreenCentre(*rect);
    input_.InjectPointerDown(kTapFinger, releaseAt_);
    releasePending_ = true;
    ++presses_;
}

void AutoPlayer::Drag(engine::Vec2 direction) {
    Player* player = GlobalSetting::Instance()->PlayerInstance.get();
    const bool want = player && (direction.x != 0 || direction.y != 0);
    if (!want) {
        if (stickDown_) input_.InjectPointerUp(kStickFinger, stickCentre_);
        stickDown_ = false;
        return;
    }
    if (!stickDown_) {
        // Touch the left third of the screen, where the stick sits, as a thumb would.
        stickCentre_ = {engine::Screen::width() * 0.15f, engine::Screen::height() * 0.25f};
        // A stick moved to the right (a setting) is touched at the same place relative to it.
        if (player->joystick)
            if (auto* rect = player->joystick->GetComponent<engine::ui::RectTransform>()) {
                const float centre = ScreenCentre(*rect).x;
                if (centre > engine::Screen::width() * 0.5f)
                    stickCentre_.x += 2 * centre - engine::Screen::width();
            }
        stickRadius_ = engine::Screen::height() * 0.08f;
        input_.InjectPointerDown(kStickFinger, stickCentre_);
        stickDown_ = true;
    }
    input_.InjectPointerMove(kStickFinger, stickCentre_ + direction * stickRadius_);
}

engine::Vec2 AutoPlayer::ChooseDirection() {
    GlobalSetting* g = GlobalSetting::Instance();
    Player* player = g->PlayerInstance.get();
    MapDemo* map = g->mapDemo;
    if (!player || !map || !map->tilemap || !map->WallMap) return {0, 0};
    const GameManager* flow = GameManager::Instance();
    const int floorKey = flow ? flow->FloorNumber : 0;
    // A new floor: what was seen of the last one no longer holds.
    if (floorKey != floorSeen_) {
        seen_.clear();
        path_.clear();
        planGoal_ = {INT32_MIN, INT32_MIN};
        floorSeen_ = floorKey;
    }
    // Steer the body, not the sprite's pivot: the collider sits at the feet.
    engine::Vec3 here = player->transform().position();
    if (const auto* body = player->GetComponent<engine::CircleCollider2D>())
        here += engine::Vec3(body->offset.x, body->offset.y, 0);
    MarkSeen(here);

    // Coins close by first (they are the experience), then the door the mini camera points at.
    engine::Vec2 toGoal{0, 0};
    if (const engine::Vec3* coin = NearestCoin(here)) {
        toGoal = DirectionAlongPath(here, *coin);
    } else if (Door* door = scene_.FindObjectOfType<Door>()) {
        toGoal = DirectionAlongPath(here, door->transform().position());
    }

    // Walking into walls or a crowd for long: wander a little before trying again.
    const float moved = glm::length(engine::Vec2(here - lastPosition_));
    lastPosition_ = here;
    stuckFrames_ = moved < 0.002f ? stuckFrames_ + 1 : 0;
    if (stuckFrames_ > 45 && wanderFrames_ == 0) {
        const float angle = random_.NextFloat() * 6.2831853f;
        wander_ = {std::cos(angle), std::sin(angle)};
        wanderFrames_ = 40;
        replan_ = 0;
    }
    engine::Vec2 direction = toGoal + AwayFromEnemies(here) * 1.6f;
    if (wanderFrames_ > 0) {
        --wanderFrames_;
        direction = wander_;
    }
    const float length = glm::length(direction);
    if (length < 1e-4f) return {0, 0};
    return direction / length;
}

void AutoPlayer::MarkSeen(const engine::Vec3& around) {
    MapDemo* map = GlobalSetting::Instance()->mapDemo;
    const engine::Vec3i c = map->tilemap->WorldToCell(around);
    for (int dy = -kViewHalfHeight; dy <= kViewHalfHeight; ++dy)
        for (int dx = -kViewHalfWidth; dx <= kViewHalfWidth; ++dx)
            seen_.insert({c.x + dx, c.y + dy});
}

bool AutoPlayer::Walkable(const Cell& c) const {
    MapDemo* map = GlobalSetting::Instance()->mapDemo;
    // Nothing lies beyond the dungeon's outer walls.
    if (!map->WallMap->cellBounds().Contains({c.x, c.y, 0})) return false;
    // What has not been seen might be open: try it (the door lies somewhere that way).
    if (!seen_.count(c)) return true;
    const engine::Vec3i cell{c.x, c.y, 0};
    return map->tilemap->HasTile(cell) && !map->WallMap->HasTile(cell);
}

bool AutoPlayer::NearWall(const Cell& c) const {
    MapDemo* map = GlobalSetting::Instance()->mapDemo;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Cell n{c.x + dx, c.y + dy};
            if (seen_.count(n) && map->WallMap->HasTile({n.x, n.y, 0})) return true;
        }
    return false;
}

bool AutoPlayer::Plan(const Cell& start, const Cell& goal) {
    struct Open {
        int f;
        int order;
        Cell cell;
        bool operator>(const Open& o) const { return f != o.f ? f > o.f : order > o.order; }
    };
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    std::unordered_map<Cell, Cell, CellHash> cameFrom;
    std::unordered_map<Cell, int, CellHash> cost;
    auto h = [&](const Cell& c) { return (std::abs(c.x - goal.x) + std::abs(c.y - goal.y)) * 10; };
    int order = 0;
    open.push({h(start), order++, start});
    cost[start] = 0;
    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int expansions = 0;
    while (!open.empty() && expansions < 40000) {
        const Open top = open.top();
        open.pop();
        if (top.cell == goal) break;
        ++expansions;
        const int base = cost[top.cell];
        for (const auto& s : kSteps) {
            const Cell next{top.cell.x + s[0], top.cell.y + s[1]};
            if (!Walkable(next) && !(next == goal)) continue;
            // Known floor is cheap, guesses are dear, so it keeps to what it has seen; cells
            // beside a wall cost more, so the body does not catch on corners.
            const int step = (seen_.count(next) ? 10 : 30) + (NearWall(next) ? 25 : 0);
            auto it = cost.find(next);
            if (it != cost.end() && it->second <= base + step) continue;
            cost[next] = base + step;
            cameFrom[next] = top.cell;
            open.push({base + step + h(next), order++, next});
        }
    }
    if (!cameFrom.count(goal)) return false;
    path_.clear();
    for (Cell c = goal; !(c == start); c = cameFrom[c]) path_.push_back(c);
    std::reverse(path_.begin(), path_.end());
    pathIndex_ = 0;
    return true;
}

engine::Vec2 AutoPlayer::DirectionAlongPath(const engine::Vec3& from, const engine::Vec3& goal) {
    MapDemo* map = GlobalSetting::Instance()->mapDemo;
    const engine::Vec3i fromCell = map->tilemap->WorldToCell(from);
    const engine::Vec3i goalCell3 = map->tilemap->WorldToCell(goal);
    const Cell start{fromCell.x, fromCell.y}, target{goalCell3.x, goalCell3.y};
    if (start == target) return {0, 0};
    // Plan again now and then, as new parts of the floor come into view.
    if (--replan_ <= 0 || !(planGoal_ == target) || pathIndex_ >= path_.size()) {
        planGoal_ = target;
        replan_ = 30;
        if (!Plan(start, target)) path_.clear();
    }
    if (path_.empty()) return engine::Vec2(goal - from);
    // Skip the steps already behind.
    for (size_t i = pathIndex_; i < std::min(path_.size(), pathIndex_ + 6); ++i)
        if (path_[i] == start) pathIndex_ = i + 1;
    const Cell next = path_[std::min(pathIndex_, path_.size() - 1)];
    const engine::Vec3 centre = map->tilemap->GetCellCenterWorld({next.x, next.y, 0});
    return engine::Vec2(centre - from);
}

const engine::Vec3* AutoPlayer::NearestCoin(const engine::Vec3& from) {
    engine::Transform* coins = GlobalSetting::Instance()->CoinNode;
    if (!coins) return nullptr;
    float best = kCoinReach;
    const engine::Vec3* found = nullptr;
    for (engine::Transform* t : coins->children()) {
        if (!t->sceneObject().activeInHierarchy()) continue;
        const Coin* coin = t->sceneObject().GetComponent<Coin>();
        if (!coin || coin->flyToPlayer) continue;
        const float d = glm::length(engine::Vec2(t->position() - from));
        if (d >= best) continue;
        best = d;
        coinTarget_ = t->position();
        found = &coinTarget_;
    }
    return found;
}

engine::Vec2 AutoPlayer::AwayFromEnemies(const engine::Vec3& from) const {
    engine::Vec2 push{0, 0};
    for (const auto& [id, enemy] : GlobalSetting::Instance()->EnemyList) {
        ICharacter* e = enemy.get();
        if (!e) continue;
        const engine::Vec2 d = engine::Vec2(from - e->GetSceneObject().transform().position());
        const float distance = glm::length(d);
        if (distance < 1e-4f || distance > kKiteRadius) continue;
        push += d / distance * ((kKiteRadius - distance) / kKiteRadius);
    }
    return push;
}
