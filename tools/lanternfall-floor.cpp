// lanternfall-floor: the floor a clock seed generates, without a window, as text, JSON or a PNG.
#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Clock.h"
#include "engine/core/ConsoleSink.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "map/CreateMonsterNode.h"
#include "map/MapDemo.h"
#include "map/NodeBase.h"
#include "map/NodeWay.h"

namespace {

// The "?" is reached only by a value outside the four listed styles.
const char* StyleName(MapDemo::PaintedStyle s) {
    switch (s) {
        case MapDemo::PaintedStyle::DoorRoom: return "door room";
        case MapDemo::PaintedStyle::PlainRoom: return "plain room";
        case MapDemo::PaintedStyle::Cave: return "cave";
        case MapDemo::PaintedStyle::CaveAsRoom: return "cave as plain room";
    }
    return "?";
}

// Returns the indices of the sides whose direction value is above zero, so {1, 0, 2, 0} gives [0,
// 2].
std::vector<int> OpenSides(const MapDemo::AreaData& a) {
    std::vector<int> open;
    for (int i = 0; i < 4; ++i)
        if (a.direction[i] > 0) open.push_back(i);
    return open;
}

// The door stays at (-1, -1) when no area is marked nextStorey.
struct Summary {
    size_t floor = 0, wall = 0, marker = 0, spawnPoints = 0;
    int doorX = -1, doorY = -1;
};

// Areas without a nodeBase add no spawn points. If several areas were marked nextStorey, the last
// one would set the door.
Summary Summarise(const MapDemo& map) {
    Summary s;
    s.floor = map.tilemap->tileCount();
    s.wall = map.WallMap->tileCount();
    s.marker = map.Item->tileCount();
    for (const MapDemo::AreaData& a : map.lastAreas()) {
        if (a.nextStorey) s.doorX = a.x, s.doorY = a.y;
        if (a.nodeBase) s.spawnPoints += a.nodeBase->monsters.size();
    }
    return s;
}

// Styles are read at the same index as areas, so lastStyles must hold an entry for each area in
// the same order. PrintJson relies on this too.
void PrintText(const MapDemo& map, uint32_t seed) {
    const Summary s = Summarise(map);
    fmt::print("floor of seed {}: {} areas in creation order\n", seed, map.lastAreas().size());
    for (size_t i = 0; i < map.lastAreas().size(); ++i) {
        const MapDemo::AreaData& a = map.lastAreas()[i];
        fmt::print("  ({}, {})  open sides [{}]  {}\n", a.x, a.y, fmt::join(OpenSides(a), " "),
                   StyleName(map.lastStyles()[i]));
    }
    fmt::print("door ({}, {})\n", s.doorX, s.doorY);
    fmt::print("cells: floor {}, wall {}, marker {}\n", s.floor, s.wall, s.marker);
    fmt::print("spawn points {}\n", s.spawnPoints);
}

void PrintJson(const MapDemo& map, uint32_t seed) {
    const Summary s = Summarise(map);
    nlohmann::json areas = nlohmann::json::array();
    for (size_t i = 0; i < map.lastAreas().size(); ++i) {
        const MapDemo::AreaData& a = map.lastAreas()[i];
        areas.push_back({{"x", a.x}, {"y", a.y}, {"sides", OpenSides(a)}, {"style", StyleName(map.lastStyles()[i])}});
    }
    const nlohmann::json out{{"seed", seed},
                             {"areas", areas},
                             {"door", {{"x", s.doorX}, {"y", s.doorY}}},
                             {"floorCells", s.floor},
                             {"wallCells", s.wall},
                             {"markerCells", s.marker},
                             {"spawnPoints", s.spawnPoints}};
    fmt::print("{}\n", out.dump());
}

// ---- a small PNG writer: RGB rows in stored (uncompressed) deflate blocks ----

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    // Built once, on the first call. Each entry is its index put through eight bit steps: 128
    // shifts down to 1 in seven steps, and the eighth turns it into 0xEDB88320.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Inverting on entry and again on return lets an earlier result be passed back as crc to
    // continue over more data.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Writes the highest byte first, as PNG and the zlib checksum need: 0x0102 becomes 00 00 01 02.
void PutBE32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts the body alone, while the checksum covers the type and the body, which is why
// the two are joined first. The type must supply four characters.
void Chunk(std::string& png, const char* type, const std::string& body) {
    PutBE32(png, static_cast<uint32_t>(body.size()));
    std::string typed = std::string(type, 4) + body;
    png += typed;
    PutBE32(png, Crc32(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()));
}

// Expects width * height * 3 bytes with the top row first. The rows are wrapped in a zlib stream
// without compression, so the image data comes out slightly larger than the pixels.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgb) {
    std::string raw;
    raw.reserve(static_cast<size_t>(height) * (1 + width * 3));
    for (int y = 0; y < height; ++y) {
        // Each row starts with its filter byte, so it takes 1 + 3 * width bytes.
        raw.push_back(0);  // no filter
        raw.append(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * width * 3]), static_cast<size_t>(width) * 3);
    }
    std::string z{'\x78', '\x01'};
    // The Adler-32 checksum that closes the zlib stream. It runs over the raw rows, not over the
    // block headers added below; a single zero byte would give a = 1, b = 1.
    uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, so it holds at most 65535 bytes: 70000 bytes become
    // blocks of 65535 and 4465, the second marked last. The at == 0 case still writes one final
    // block when there is no data.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t len = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + len >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<char>(len & 0xFF));
        z.push_back(static_cast<char>(len >> 8));
        // The length is repeated with its bits inverted, low byte first, as the format demands: a
        // length of 5 is written 05 00 FA FF.
        z.push_back(static_cast<char>(~len & 0xFF));
        z.push_back(static_cast<char>((~len >> 8) & 0xFF));
        z.append(raw, at, len);
        if (last) break;
    }
    PutBE32(z, (b << 16) | a);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBE32(header, static_cast<uint32_t>(width));
    PutBE32(header, static_cast<uint32_t>(height));
    // The explicit length is needed because the zero bytes would otherwise end the string early.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

// Draws the three tile maps, connectors, door and spawn points, `scale` pixels per cell.
void WritePng(const MapDemo& map, const std::string& file) {
    constexpr int scale = 4;
    // The walls frame the picture; a map without wall tiles is framed by its floor instead.
    engine::BoundsInt b = map.WallMap->cellBounds();
    if (map.WallMap->tileCount() == 0) b = map.tilemap->cellBounds();
    // At least one cell each way, so an empty map still gives a valid image.
    const int w = std::max(1, b.size.x) * scale, h = std::max(1, b.size.y) * scale;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0);
    auto fill = [&](int cx, int cy, int inset, std::array<uint8_t, 3> c) {
        // Cell y grows upwards but image rows run downwards, so y is flipped. With position.y = -2
        // and size.y = 5, cell 2 lands on pixel row 0 and cell -2 on row 16.
        const int px = (cx - b.position.x) * scale, py = (b.position.y + b.size.y - 1 - cy) * scale;
        for (int y = py + inset; y < py + scale - inset; ++y)
            for (int x = px + inset; x < px + scale - inset; ++x) {
                // Cells outside the frame are dropped, since the bounds come from one tile map
                // while the others may reach further.
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                std::copy(c.begin(), c.end(), rgb.begin() + (static_cast<size_t>(y) * w + x) * 3);
            }
    };
    auto cellOf = [&](const engine::Transform& t) { return map.tilemap->WorldToCell(t.position() + engine::Vec3(0.08f, 0.08f, 0)); };
    // Painting order matters, because later layers cover earlier ones: walls, floor, markers, then
    // connectors and spawn points.
    map.WallMap->ForEachTile([&](const engine::Vec3i& c, const engine::TileAsset&) { fill(c.x, c.y, 0, {40, 44, 56}); });
    map.tilemap->ForEachTile([&](const engine::Vec3i& c, const engine::TileAsset&) { fill(c.x, c.y, 0, {170, 170, 160}); });
    map.Item->ForEachTile([&](const engine::Vec3i& c, const engine::TileAsset&) { fill(c.x, c.y, 0, {230, 60, 40}); });
    for (const MapDemo::AreaData& a : map.lastAreas()) {
        if (!a.nodeBase) continue;
        for (const NodeWay* way : a.nodeBase->nodes)
            if (way) fill(cellOf(way->transform()).x, cellOf(way->transform()).y, 0, {60, 200, 90});
        // An inset of 1 leaves a 2 by 2 dot in the 4 by 4 cell, so the colour underneath still
        // shows around it.
        for (const CreateMonsterNode* p : a.nodeBase->monsters)
            fill(cellOf(p->transform()).x, cellOf(p->transform()).y, 1, {60, 110, 230});
    }
    engine::Files::WriteAtomic(file, EncodePng(w, h, rgb));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Generates the dungeon floor of a clock seed and prints it"};
    uint32_t seed = 0;
    bool json = false;
    std::string png, assets;
    // The option is required, so the initial 0 never serves as a silent default seed.
    app.add_option("--seed", seed,
                   "the low 32 bits of the clock ticks the floor is seeded from (1 to 4294967295)")
        ->required()
        ->check(CLI::Validator(engine::CheckSeedText, "SEED"));
    app.add_flag("--json", json, "print one JSON object instead of text");
    app.add_option("--png", png, "also draw the floor into this PNG file");
    app.add_option("--assets", assets, "folder holding streaming/ and resources/");
    CLI11_PARSE(app, argc, argv);

    engine::Log::ClearSinks();
    engine::Log::AddSink(std::make_shared<engine::ConsoleSink>());
    engine::Log::SetLevel(engine::LogLevel::Warning);
    if (!assets.empty()) engine::Paths::SetAssets(assets);
    try {
        engine::Scene scene;
        engine::Scene::SetCurrent(&scene);
        GlobalSetting::Instance()->BattleSence = &scene.CreateObject("BattleSence")->transform();
        engine::SceneObject* mapObject = Common::ObjectPool::Instance()->CreateObject("Map", {0, 0, 0}, {0, 0, 0}, nullptr);
        MapDemo* map = mapObject->GetComponent<MapDemo>();
        if (!map) throw std::runtime_error("the template \"Map\" has no MapDemo");
        // The clock has to be pinned before RandomMap, which seeds the floor from it; otherwise
        // the requested seed would have no effect.
        engine::Clock::Pin(static_cast<int64_t>(seed));
        map->RandomMap();
        if (json) PrintJson(*map, seed);
        else PrintText(*map, seed);
        // Drawn after the text or JSON is printed, so an exception while drawing still leaves that
        // output behind.
        if (!png.empty()) WritePng(*map, png);
        // The scene is destroyed at the end of this block, so it stops being the current one
        // first.
        engine::Scene::SetCurrent(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lanternfall-floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
