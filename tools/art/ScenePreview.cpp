/*
 * Builds small engine scenes in memory, lights them and writes each one as a PNG. A Stage owns one
 * scene with its grid, three tilemaps, camera and global light. Each scene function lays its floor
 * first, has the walls derived from that floor, adds sprites and point lights, aims the camera and
 * saves last. The entry point sets the asset folder and screen size before the first Stage exists,
 * runs the scenes in turn until one fails, and then clears the resource cache.
 */
#include "tools/art/ScenePreview.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/TileAsset.h"
#include "engine/tilemap/Tilemap.h"
#include "tools/art/Canvas.h"
#include "tools/art/Characters.h"

namespace art {
namespace {

using engine::Color;
using engine::Vec3;

// Edge of a tile in world units. The grid and C() both use it, so positions given in cells keep
// the scale of the tiles.
constexpr float kCell = 0.16f;

// Maps 0..255 channels to the engine's 0..1 floats: the 8C in "#8C9AC8" is 140, so red becomes 140
// / 255, about 0.55.
Color FromHex(const char* hex) {
    const Rgba c = Hex(hex);
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// The catalogue's lighting, so the preview shows what it recommends.
struct Lights {
    static constexpr float kAmbient = 0.35f;
    static constexpr const char* kAmbientColour = "#8C9AC8";
};

// A scene with its standing objects. It registers itself as the engine's current scene, so one
// Stage must be gone before the next is made; each scene function keeps its own as a local.
class Stage {
public:
    // The scene becomes current before objects are created in it. The map orders 0, 1 and 2 stack
    // floor, walls and items, and the sprites placed later use orders from 5 up.
    Stage() {
        engine::Scene::SetCurrent(&scene_);
        auto* grid = scene_.CreateObject("Grid");
        grid->AddComponent<engine::Grid>()->cellSize = {kCell, kCell};
        floor_ = Map(grid, "Floor", 0);
        walls_ = Map(grid, "Walls", 1);
        items_ = Map(grid, "Items", 2);
        auto* cam = scene_.CreateObject("Camera");
        cam->transform().SetPosition({0, 0, -10});
        camera_ = cam->AddComponent<engine::Camera>();
        camera_->orthographicSize = 1.92f;
        camera_->backgroundColor = Color::Black();
        Light(Lights::kAmbientColour, 0, Lights::kAmbient, {0, 0}, engine::Light2DType::Global);
    }
    // The destructor body runs before scene_ is destroyed, so the engine does not keep a current
    // scene that is gone.
    ~Stage() { engine::Scene::SetCurrent(nullptr); }

    // Moves the camera in the plane and keeps the z of -10 that the constructor gave it.
    void LookAt(float x, float y) { camera_->sceneObject().transform().SetPosition({x, y, -10}); }

    // x and y are cell coordinates, not world units. The asset names are those that GenerateTiles
    // writes under Map/Tiles/.
    void Tile(engine::Tilemap* map, int x, int y, const std::string& asset) {
        map->SetTile({x, y, 0},
                     engine::Resources::LoadData<engine::TileAsset>("Map/Tiles/" + asset));
    }
    engine::Tilemap* floor() { return floor_; }
    engine::Tilemap* walls() { return walls_; }
    engine::Tilemap* items() { return items_; }

    // Walls around every floor cell that has no floor beside it; the inner cap where a wall
    // has wall below it.
    void WallIn(int x0, int y0, int x1, int y1) {
        auto isFloor = [&](int x, int y) { return floor_->HasTile({x, y, 0}); };
        // Bounds are inclusive, and each cell without floor gets a wall tile, however far it is
        // from the floor. The floor must be complete before this runs, since floor laid later
        // would lie under wall tiles.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (isFloor(x, y)) continue;
                // The brick face shows where floor lies directly below. In Room the floor ends at
                // y = 9, so (0, 10) becomes "Wall" and (0, 11), with no floor under it,
                // "WallInner".
                Tile(walls_, x, y, isFloor(x, y - 1) ? "Wall" : "WallInner");
            }
    }

    // `path` may end in "#n" to pick a frame. A sprite that fails to load is logged with its
    // reason, and its object stays in the scene without a picture. The returned component belongs
    // to the scene.
    engine::SpriteRenderer* Sprite(const std::string& path, float x, float y, int order = 10,
                                   float angle = 0) {
        auto* o = scene_.CreateObject(path);
        o->transform().SetPosition({x, y, 0});
        if (angle != 0) o->transform().SetEulerAngles({0, 0, angle});
        auto* s = o->AddComponent<engine::SpriteRenderer>();
        engine::ReadContext ctx(path);
        s->sprite = engine::Sprite::Load(path, ctx);
        if (!s->sprite) engine::Log::Error("preview: {}", ctx.ErrorText());
        s->sortingOrder = order;
        return s;
    }

    // A character frame: model, facing row, sheet column.
    engine::SpriteRenderer* Character(int model, int row, int column, float x, float y) {
        // Frames are numbered row by row across the sheet. The sorting order falls as y rises, so
        // a figure lower on the screen overlaps one behind it: y = 1.05 gives 10, y = -0.8 gives
        // 28. `model` indexes Models() unchecked and must be in range.
        return Sprite("sprites/characters/" + Models()[static_cast<size_t>(model)].name + "#" +
                          std::to_string(row * kSheetColumns + column),
                      x, y, 20 - static_cast<int>(y * 10));
    }

    void Light(const char* colour, float size, float intensity, engine::Vec2 at,
               engine::Light2DType type = engine::Light2DType::Point) {
        auto* o = scene_.CreateObject("Light");
        o->transform().SetPosition({at.x, at.y, 0});
        auto* l = o->AddComponent<engine::Light2D>();
        l->lightType = type;
        l->color = FromHex(colour);
        l->size = size;
        l->intensity = intensity;
    }

    // Draws the scene as it stands at the call, so everything must be placed before. The renderer
    // lives just for this call.
    bool Save(const std::string& file, int width, int height) {
        std::unique_ptr<engine::Renderer> renderer;
        try {
            // A failure to create the renderer arrives as an exception; it is turned into a log
            // line and a false result, like the later failures.
            renderer = engine::SdlRenderer::Offscreen(width, height);
        } catch (const std::exception& e) {
            engine::Log::Error("preview: {}", e.what());
            return false;
        }
        auto& system = scene_.GetSystem<engine::RenderSystem>();
        system.SetRenderer(renderer.get());
        scene_.RunRender();
        // The scene outlives this local renderer, so the system must let go of it before the
        // function returns and destroys it.
        system.SetRenderer(nullptr);
        // Selects target 0 for the read-back, whatever target the rendering left selected.
        renderer->SetTarget(0);
        engine::Image image;
        std::string error;
        // SavePng is skipped when the pixels cannot be read, so no file is written from an empty
        // image.
        if (!renderer->ReadPixels(image) || !engine::ImageFile::SavePng(file, image, &error)) {
            engine::Log::Error("preview: cannot write {}: {}", file, error);
            return false;
        }
        return true;
    }

private:
    // Puts the map under the grid object, which carries the cell size, and gives it its own
    // renderer so that each layer has a separate order.
    engine::Tilemap* Map(engine::SceneObject* grid, const char* name, int order) {
        auto* o = scene_.CreateObject(name, &grid->transform());
        auto* map = o->AddComponent<engine::Tilemap>();
        o->AddComponent<engine::TilemapRenderer>()->sortingOrder = order;
        return map;
    }

    engine::Scene scene_;
    // These point at components that live in scene_; they are not owned here and are valid as long
    // as the scene is.
    engine::Tilemap *floor_ = nullptr, *walls_ = nullptr, *items_ = nullptr;
    engine::Camera* camera_ = nullptr;
};

// Cells to world units: C(18) is 2.88.
float C(int cells) {
    return cells * kCell;
}

// A plain room with the player and its lantern, enemies of four kinds at the edge of the light,
// coins, bolts, fireflies, a campfire and an enemy shot; a door room through the east opening.
bool Room(const std::string& file) {
    Stage s;
    // The sum picks one cell in nine for the variant, scattered rather than in rows: (2, 1) gives
    // 27 and is "FloorAlt". Negative cells work too, as only a remainder of zero counts.
    for (int y = -9; y <= 9; ++y)
        for (int x = -13; x <= 8; ++x)
            s.Tile(s.floor(), x, y, (x * 7 + y * 13) % 9 == 0 ? "FloorAlt" : "Floor");
    // Columns 9 to 12 join the room, which ends at 8, to the door room, which starts at 13.
    for (int y = -1; y <= 1; ++y)
        for (int x = 9; x <= 12; ++x) s.Tile(s.floor(), x, y, "FloorCorridor");
    for (int y = -5; y <= 5; ++y)
        for (int x = 13; x <= 23; ++x)
            s.Tile(s.floor(), x, y, (x + y) % 7 == 0 ? "FloorDoorRoomAlt" : "FloorDoorRoom");
    s.Tile(s.items(), 18, 0, "DoorMarker");
    s.Tile(s.items(), -10, 6, "SpawnMarker");
    // The rectangle reaches three cells past the floor on each side.
    s.WallIn(-16, -12, 26, 12);
    s.Sprite("sprites/Door#1", C(18) - 0.08f + 0.08f, C(0), 5);
    s.Light("#F6D77A", 0.6f, 0.8f, {C(18) + 0.08f, C(0) + 0.08f});

    // The player in the middle with its lantern.
    s.Character(0, 1, 5, 0, 0);
    s.Light("#FFC864", 1.5f, 1.1f, {0, 0});
    // Fireflies orbiting.
    for (int k = 0; k < 3; ++k) {
        // 2.0944 radians is a third of a turn, so the three sit evenly on a circle of radius 0.42.
        const float a = k * 2.0944f + 0.4f;
        const float x = std::cos(a) * 0.42f, y = std::sin(a) * 0.42f;
        s.Sprite("sprites/fx#" + std::to_string(6 + k), x, y, 30);
        s.Light("#B4FF78", 0.4f, 0.9f, {x, y});
    }
    // Bolts flying east-north-east.
    for (int k = 0; k < 3; ++k) {
        // Each bolt is 0.42 right of and 0.16 above the last, a slope of about 21 degrees, which
        // is the angle given to the sprite.
        const float x = 0.45f + k * 0.42f, y = 0.12f + k * 0.16f;
        s.Sprite("sprites/fx#" + std::to_string(k), x, y, 30, 21);
        s.Light("#7FE8FF", 0.35f, 0.9f, {x, y});
    }
    // Enemies: a halberdier coming fast, a mace knight, a sword knight and a swordsman.
    s.Character(3, 2, 6, -1.15f, 0.3f);
    s.Character(6, 0, 4, -0.55f, 1.05f);
    s.Character(9, 7, 5, 0.95f, 0.95f);
    s.Character(12, 6, 18, 1.3f, -0.55f);
    s.Character(4, 3, 7, -1.6f, -0.8f);
    s.Character(14, 0, 0, -2.3f, 1.4f);
    s.Sprite("sprites/fx#4", 0.95f, 0.55f, 30);
    s.Light("#FF4FA0", 0.3f, 0.8f, {0.95f, 0.55f});
    // Coins where enemies fell, a campfire left behind.
    s.Sprite("sprites/items#0", -0.7f, -0.45f, 8);
    s.Sprite("sprites/items#1", -0.5f, -0.6f, 8);
    s.Sprite("sprites/items#2", 0.45f, -0.7f, 8);
    s.Sprite("sprites/items#2", -1.9f, 0.2f, 8);
    s.Sprite("sprites/Campfire#1", -1.4f, -1.3f, 9);
    s.Light("#FF8A3C", 1.0f, 1.1f, {-1.4f, -1.25f});
    s.LookAt(0, 0);
    return s.Save(file, 1920, 1080);
}

// A corridor opening into a cave, the player with the flashlight's fan.
bool Corridor(const std::string& file) {
    Stage s;
    for (int y = -1; y <= 1; ++y)
        for (int x = -18; x <= 0; ++x) s.Tile(s.floor(), x, y, "FloorCorridor");
    // A cave of one-cell passages and pockets.
    const int cave[][4] = {{1, -1, 4, 1},    {4, -6, 5, 6},  {5, 4, 12, 5}, {5, -6, 10, -5},
                           {10, -9, 11, -5}, {12, 1, 13, 7}, {6, -1, 9, 0}};
    // Each entry is x0, y0, x1, y1, inclusive. Rectangles may overlap, as at (10, -5): the tile
    // depends on x and y alone, so laying it twice gives the same one.
    for (auto& r : cave)
        for (int y = r[1]; y <= r[3]; ++y)
            for (int x = r[0]; x <= r[2]; ++x)
                s.Tile(s.floor(), x, y, (x * 5 + y * 3) % 4 == 0 ? "FloorCaveAlt" : "FloorCave");
    for (int y = -4; y <= 4; ++y)
        for (int x = -30; x <= -19; ++x) s.Tile(s.floor(), x, y, "Floor");
    s.WallIn(-32, -13, 18, 13);
    s.Character(1, 2, 12, C(-3), C(0));
    // Order 25 puts the fan above the player, whose order at y = 0 is 20.
    s.Sprite("sprites/FlashlightFan", C(-3) + 0.06f, C(0) + 0.02f, 25);
    s.Light("#E6F0FF", 1.6f, 0.9f, {C(-3) + 0.8f, 0});
    s.Light("#FFC864", 1.5f, 1.1f, {C(-3), 0});
    s.Character(5, 6, 0, C(5), C(2));
    s.Character(8, 0, 4, C(4) + 0.05f, C(-4));
    s.Character(11, 6, 7, C(9), C(-1));
    s.Sprite("sprites/fx#3", C(7), C(0), 30);
    s.Light("#FF4FA0", 0.3f, 0.8f, {C(7), C(0)});
    // Centres the view two cells to the right of the player, towards the cave.
    s.LookAt(C(-1), 0);
    return s.Save(file, 1920, 1080);
}

// The fifteen models side by side in a lit hall: idle, walking, from behind, striking.
bool ModelsHall(const std::string& file) {
    Stage s;
    for (int y = -12; y <= 12; ++y)
        for (int x = -22; x <= 22; ++x) s.Tile(s.floor(), x, y, "Floor");
    // Facing row and sheet column for each of the four rows of figures, from the top down.
    const int looks[4][2] = {{0, 0}, {2, 5}, {4, 0}, {1, 16 + kStrikeFrame}};
    for (int m = 0; m < 15; ++m) {
        // Fifteen columns 0.45 apart run from -3.15 to 3.15, centred on the camera.
        const float x = -3.15f + m * 0.45f;
        for (int r = 0; r < 4; ++r) s.Character(m, looks[r][0], looks[r][1], x, 1.25f - r * 0.8f);
    }
    for (int k = 0; k < 5; ++k) s.Light("#FFC864", 2.2f, 1.0f, {-2.8f + k * 1.4f, 0});
    s.LookAt(0, 0);
    return s.Save(file, 1920, 1080);
}

}  // namespace

bool RenderScenePreviews(const std::string& assets, const std::string& folder) {
    engine::Paths::SetAssets(assets);
    engine::Screen::SetSize(1920, 1080);
    // An empty folder means the current one; without this the path would start at "/" and point to
    // the root.
    const std::string base = folder.empty() ? std::string(".") : folder;
    const bool ok = Room(base + "/room.png") && Corridor(base + "/corridor.png") &&
                    ModelsHall(base + "/models.png");
    // Runs after a failure too. By now each Stage has been destroyed with its function, so no
    // scene is left that uses the cached assets.
    engine::Resources::ClearCache();
    return ok;
}

}  // namespace art
