#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/XorShiftRandom.h"
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/TileAsset.h"
#include "engine/tilemap/Tilemap.h"
#include "map/FlowFieldTable.h"

class NodeBase;

// Area coordinates (x, y) on the floor's grid of areas.
using AreaKey = std::pair<int, int>;

// Hash of area coordinates for the floor's lookups.
struct AreaKeyHash {
    size_t operator()(const AreaKey& k) const {
        return std::hash<uint64_t>()((static_cast<uint64_t>(static_cast<uint32_t>(k.first)) << 32) |
                                     static_cast<uint32_t>(k.second));
    }
};

// The dungeon floor: grows a connected set of areas on a small grid, links neighbours whose
// facing sides are open, picks the door area, paints the areas onto the tile maps, walls them
// in, scatters spawn points and keeps the flow field toward the player. Every random draw
// comes from `random`, so one clock seed gives one floor, cell for cell.
class MapDemo : public engine::Component {
public:
    // One area of the floor (a value, copied on assignment).
    struct AreaData {
        int x = 0;
        int y = 0;
        // 1 where the side (0 up, 1 right, 2 down, 3 left) is open.
        std::array<int, 4> direction{0, 0, 0, 0};
        // The area exists on this floor.
        bool isCalculation = false;
        // Only in the generator's working array: the slot was queued for expansion.
        bool isCanArea = false;
        // The area holds the door to the next floor.
        bool nextStorey = false;
        NodeBase* nodeBase = nullptr;
    };

    // One cell of a flood fill.
    struct PathNode {
        int X = 0;
        int Y = 0;
        // Key of the cell it was reached from; 0 for the starting cell.
        int CameFromNodeID = 0;
        int Cost = 0;
    };

    // Areas by coordinates, enumerated in insertion order (the order they were created).
    class FloorDictionary {
    public:
        // Adds the record unless the key is present; false when it was.
        bool TryAdd(const AreaKey& key, const AreaData& area);
        // The record of an area, or nullptr.
        const AreaData* Find(const AreaKey& key) const;
        AreaData* Find(const AreaKey& key);
        bool Contains(const AreaKey& key) const { return index_.count(key) != 0; }
        const std::vector<AreaData>& records() const { return records_; }
        std::vector<AreaData>& records() { return records_; }
        size_t size() const { return records_.size(); }

    private:
        std::vector<AreaData> records_;
        std::unordered_map<AreaKey, size_t, AreaKeyHash> index_;
    };

    // Offsets of the four sides, indexed by side number.
    static constexpr std::array<engine::Vec2i, 4> kSideOffsets{
        engine::Vec2i{0, 1}, engine::Vec2i{1, 0}, engine::Vec2i{0, -1}, engine::Vec2i{-1, 0}};

    engine::Grid* grid = nullptr;
    engine::Tilemap* tilemap = nullptr;
    engine::Tilemap* WallMap = nullptr;
    engine::Tilemap* Item = nullptr;
    std::shared_ptr<const engine::TileAsset> tileBase;
    std::shared_ptr<const engine::TileAsset> Wall00, Wall01, Wall02, Wall03, Wall04, Wall05;
    // The wall tile.
    std::shared_ptr<const engine::TileAsset> Water01;
    // The door marker tile.
    std::shared_ptr<const engine::TileAsset> Water02;
    int Storey = 1;
    // Largest area grid side and area size in cells a template may ask for.
    static constexpr int kMaxGridSide = 64;
    static constexpr int kMaxTileNum = 255;
    int horizontal = 7;
    int release = 7;
    int tileNum = 15;
    int startX = 3;
    int startY = 3;
    // Chance that a side is drawn open; falls by 0.01 per draw during growth, down to 0.3.
    float probability = 0.95f;
    XorShiftRandom random{0u};
    // The node of every area of the current floor, shared by the whole program.
    static inline std::unordered_map<AreaKey, engine::Weak<NodeBase>, AreaKeyHash> nodes;
    // The flow field: cell key to the next cell toward the player.
    FlowFieldTable pathfindingDic;
    // Where each side's connector sits relative to the area centre; sides 2 and 3 subtract.
    int _0_x = 0, _0_y = 0, _1_x = 0, _1_y = 0, _2_x = 0, _2_y = 0, _3_x = 0, _3_y = 0;
    bool CreateMap = false;

    // Discards the current floor and generates a new one from a clock seed.
    void RandomMap();
    // Discards the current floor without generating another; Storey stays.
    void Clear();

    // The area coordinates of a world position (z = 0); throws std::logic_error when tileNum < 1.
    engine::Vec3i GetPositionArea(const engine::Vec3& position) const;
    // The node of the area of a world position; nullptr (with an error logged) when none.
    NodeBase* GetPositionNodeBase(const engine::Vec3& position) const;
    // The node of area (x, y) on the current floor, or nullptr.
    static NodeBase* FindNode(int x, int y);
    // The integer key of a cell under the floor map's current bounds; not unique for cells
    // outside the bounds or when the bounds are taller than wide.
    int GetTileID(const engine::Vec3i& cell) const;
    // Takes an area node from the pool, initialises it and files it in `nodes`.
    NodeBase* CreateWayBaseObject(int x, int y);

    // Rebuilds the flow field from the player's cell (at most 400 expansions).
    void UpdatePathfinding(const engine::Vec3i& playerCell);
    // The next cell toward the player from `current`; false and (0, 0, 0) when there is none.
    bool GetPathfinding(const engine::Vec3i& current, engine::Vec3i& next) const;

    // Paints the door room: a 7 x 7 room with the door in its centre and long stubs.
    void randomStyle_0(AreaData area);
    // Paints the plain room: 11 x 11 with short stubs.
    void randomStyle_1(AreaData area);
    // Paints a cave of one-cell passages joining the open sides; a plain room after four
    // failed tries. Its draws depend on the shape grown.
    void randomStyle_2(AreaData area);
    // Places the connector of side `way` at cell (x, y) for the node.
    void CreateTestObject(int x, int y, int way, NodeBase* node);
    // Places a spawn point at cell (x, y) for the node.
    void CreateMonsterNodeObject(int x, int y, NodeBase* node);

    // The centre cell of an area.
    engine::Vec2i CenterCell(int ax, int ay) const {
        return {tileNum * (ax - startX), tileNum * (ay - startY)};
    }
    // How an area was painted.
    enum class PaintedStyle { DoorRoom, PlainRoom, Cave, CaveAsRoom };
    // The areas of the last generation in creation order (kept for tools and diagnostics).
    const std::vector<AreaData>& lastAreas() const { return lastAreas_; }
    // The style of each of those areas, in the same order.
    const std::vector<PaintedStyle>& lastStyles() const { return lastStyles_; }

    // A float draw that first throws one state away.
    float SkippingFloat();

    static void Reflect(engine::Fields<MapDemo>& f);

private:
    // Throws std::logic_error unless the grid and the three tile maps are set.
    void RequireMaps() const;
    // Throws std::invalid_argument unless the start lies in an area grid of two areas or more.
    void RequireGrid() const;
    // Returns every node and its children to the pool and empties `nodes`.
    void CollectNodes();
    // Shared by RandomMap and Clear: empties the enemy table, returns the nodes to the pool,
    // reseeds the random generator from the clock, clears the three tile maps and the flow field.
    void DiscardFloor();
    // Grows the areas; the floor dictionary holds them in creation order.
    void Grow(FloorDictionary& floor);
    void LinkNodes(FloorDictionary& floor);
    void ChooseDoor(FloorDictionary& floor);
    void Paint(FloorDictionary& floor);
    void BuildWalls(const FloorDictionary& floor);
    void PlaceSpawnPoints(const FloorDictionary& floor);

    void PaintCell(int x, int y);
    void PlaceNode(const AreaData& area);
    void PaintPlainRoom(const AreaData& area);
    // For each open side: its connector when linked, and the corridor cells from firstAlong out.
    void PaintOpenSides(const AreaData& area, engine::Vec2i centre, int firstAlong);
    engine::Vec2i ConnectorCell(int side, engine::Vec2i centre) const;
    bool InGrid(int x, int y) const { return x >= 0 && x < horizontal && y >= 0 && y < release; }

    std::vector<AreaData> lastAreas_;
    std::vector<PaintedStyle> lastStyles_;
    PaintedStyle painted_ = PaintedStyle::PlainRoom;

    // The flow field rebuild expands at most this many cells.
    static constexpr int kMaxExpansions = 400;

    // Scratch of the cave painting and the flow field rebuild, made once so that neither
    // allocates per area or per rebuild.
    //
    // The cave's cells by slot over the 17 x 17 cells around its centre; slots are the cell keys
    // folded to that window, so two cells share a slot exactly when they share a key.
    static constexpr int kCaveWindow = 17;
    std::array<uint8_t, kCaveWindow * kCaveWindow> caveHeld_{};
    std::array<uint8_t, kCaveWindow * kCaveWindow> caveVisited_{};
    // The first cell filed under each held slot, and the held slots in the order they were added.
    std::array<engine::Vec2i, kCaveWindow * kCaveWindow> caveCellOf_{};
    std::vector<int> caveOrder_;
    std::vector<int> caveWork_;
    // The cells that get walls, over the window around every area, column by column.
    std::vector<uint8_t> wallScratch_;

    // The flow field's copy of the floor map: one byte per cell over its bounds with a border of
    // one cell, column by column; remade when the floor map changes.
    void RefreshFloorCells();
    const engine::Tilemap* floorOf_ = nullptr;
    uint64_t floorVersion_ = 0;
    std::vector<uint8_t> floorCells_;
    // The steps leaving each floor cell, as bits in step order, worked out when first needed.
    std::vector<uint16_t> floorMoves_;
    // False when the bounds are too large to copy: the flood then reads the tile map.
    bool floorDense_ = true;
    // The rebuild that discovered each slot (a cell key folded to the bounds' cells).
    std::vector<uint32_t> flowSeen_;
    uint32_t flowRebuild_ = 0;
    // The discovered keys when the floor map is too large to copy.
    std::unordered_set<int> flowSeenKeys_;
    struct FlowNode {
        int x = 0, y = 0, key = 0, cost = 0;
        // The node it was reached from (-1 for the start) and the next of its cost bucket.
        int from = -1, next = -1;
    };
    std::vector<FlowNode> flowNodes_;
};
