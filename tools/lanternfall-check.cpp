// lanternfall-check: loads everything the three index files name and prints each problem with
// its file and line. The game itself ignores bad index lines without a word (its index rules);
// this is where they are reported. Exits 1 when there is any problem.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/ResourceManager.h"
#include "engine/core/CaptureSink.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/tilemap/TileAsset.h"

namespace {

namespace fs = std::filesystem;

// Returns an empty string for blank input. Past that test a non-space character exists, so the
// second search cannot fail: "  a b " gives first 2 and last 4, a length of 3, and the inner space
// is kept.
std::string Trim(const std::string& s) {
    const char* space = " \t\n\r\f\v";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// One accepted index line. It keeps its file and line so that a failure found later, while
// loading, can still be reported against the line that named the resource.
struct Entry {
    std::string file;  // index file, as shown
    int line = 0;
    std::string name, path;
};

// Call ReadIndex for each index first, because LoadAll walks only the entries those calls stored.
// CheckTileSprites scans the resource folder itself and needs no entries. All three report through
// Problem, whose count decides the exit status.
class Checker {
public:
    // Reads one index file, reporting the lines the resource index would ignore.
    void ReadIndex(const std::string& indexName) {
        const std::string shown = "streaming" + indexName;
        std::string error;
        const std::optional<std::string> text =
            engine::Files::ReadAll(engine::Paths::Streaming() + indexName, &error);
        if (!text) return Problem(shown, 0, "cannot read: " + error);
        if (text->empty()) return Problem(shown, 0, "is empty; the game skips it with an error");
        // Goes up before any early return, so blank, noted and rejected lines still count towards
        // the number printed.
        int number = 0;
        std::map<std::string, int> inThisFile;
        ResourceManager::Reader(*text, [&](const std::string& line) {
            ++number;
            // A byte-order mark becomes part of the first name, which then never matches.
            if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
                Problem(shown, number,
                        "starts with a byte-order mark; the first name would include it");
                return;
            }
            if (Trim(line).empty()) return;
            const size_t eq = line.find('=');
            // The index has no comments, but a "#" line without "=" is ignored, as a note means to
            // be.
            const bool note = Trim(line).front() == '#';
            if (eq == std::string::npos) {
                if (!note) Problem(shown, number, "no \"=\": the line is ignored");
                return;
            }
            // There is no return here: the line goes on through the checks below, so "#a=b" is
            // entered under the name "#a" and its path is loaded like any other.
            if (note)
                Problem(shown, number,
                        "a note with \"=\" is not ignored: it defines a name starting with \"#\"");
            if (line.find('=', eq + 1) != std::string::npos)
                return Problem(shown, number, "more than one \"=\": the line is ignored");
            // Both halves are trimmed, so " door = maps/door " gives the name "door" and the path
            // "maps/door".
            Entry e{shown, number, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
            // Within one file the last line wins, so the stored entry is overwritten in its slot
            // and its index stays valid. When an earlier file owns the name, the entries_ test
            // fails and that file's entry is left alone.
            if (auto it = inThisFile.find(e.name); it != inThisFile.end()) {
                Problem(shown, number,
                        fmt::format("\"{}\" is listed again (first on line {}); the last line wins",
                                    e.name, it->second));
                if (auto own = indexes_.find(e.name);
                    own != indexes_.end() && entries_[own->second].file == shown)
                    entries_[own->second] = e;
                it->second = number;
                return;
            }
            // Recorded before the check against earlier files, so a name that loses to another
            // file is still recognised if this file repeats it.
            inThisFile[e.name] = number;
            // Between files the rule is the reverse of the one above: the file read first keeps
            // the name.
            if (auto it = indexes_.find(e.name); it != indexes_.end()) {
                const Entry& first = entries_[it->second];
                return Problem(
                    shown, number,
                    fmt::format(
                        "\"{}\" is already listed in {} line {}, which wins; this line is ignored",
                        e.name, first.file, first.line));
            }
            if (e.path.empty())
                return Problem(shown, number, fmt::format("\"{}\" has an empty path", e.name));
            // The size before the push is the slot the new entry takes. An index is stored rather
            // than a pointer because growing the vector moves its elements.
            indexes_[e.name] = entries_.size();
            entries_.push_back(e);
        });
    }

    // Loads every listed resource; the loaders' error lines are the problems.
    void LoadAll() {
        // Each resource gets its own sink, attached only around its load, so every captured error
        // can be tied to the index line that named the resource.
        for (const Entry& e : entries_) {
            auto capture = std::make_shared<engine::CaptureSink>();
            engine::Log::AddSink(capture);
            // Two kinds of failure meet here: Load returns a message for what it detects itself,
            // while errors met inside the engine's loaders arrive only as captured log lines.
            const std::string missing = Load(e.path);
            engine::Log::RemoveSink(capture);
            if (!missing.empty()) Problem(e.file, e.line, fmt::format("{}: {}", e.name, missing));
            for (const engine::LogEntry& line : capture->entries)
                if (line.level == engine::LogLevel::Error)
                    Problem(e.file, e.line, fmt::format("{}: {}", e.name, line.text));
        }
    }

    // A tile names its sprite by path, read only when the tile is first drawn: load the sprite
    // of every tile asset now, wherever the tile is used.
    void CheckTileSprites() {
        const fs::path root = engine::Paths::Resources();
        std::error_code ec;
        // The error_code forms keep a missing folder or a failed step from throwing; either one
        // ends the walk.
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string file = it->path().string();
            const std::string suffix = ".asset.json";
            // The size test also keeps the subtraction in compare from wrapping below zero on a
            // short path.
            if (file.size() <= suffix.size() ||
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            // The file is parsed here only to learn its type, so that other data assets are passed
            // over without being loaded as tiles.
            const auto text = engine::Files::ReadAll(file);
            const engine::Json j = text ? engine::ParseJson(*text, nullptr) : engine::Json();
            if (!j.is_object() || j.value("type", std::string()) != "TileAsset") continue;
            // LoadData takes a path relative to the resource folder without the suffix:
            // "tiles/floor.asset.json" has 22 characters, loses the suffix's 11 and becomes
            // "tiles/floor".
            std::string path = fs::relative(it->path(), root).string();
            path.resize(path.size() - suffix.size());
            auto capture = std::make_shared<engine::CaptureSink>();
            engine::Log::AddSink(capture);
            const auto tile = engine::Resources::LoadData<engine::TileAsset>(path);
            engine::Log::RemoveSink(capture);
            const std::string shown = "resources/" + path + suffix;
            // Unlike LoadAll, this takes every captured line whatever its level.
            for (const engine::LogEntry& line : capture->entries) Problem(shown, 0, line.text);
            if (!tile || tile->sprite.empty()) continue;
            engine::ReadContext ctx(shown);
            if (!engine::Sprite::Load(tile->sprite, ctx))
                Problem(
                    shown, 0,
                    fmt::format(".sprite: cannot load \"{}\": {}", tile->sprite, ctx.ErrorText()));
        }
    }

    size_t problems() const { return problems_; }
    size_t names() const { return entries_.size(); }

private:
    // Loads the resource at a path by the kind of file found there; a message when none is.
    static std::string Load(const std::string& path) {
        const std::string base = engine::Paths::Join(engine::Paths::Resources(), path);
        std::error_code ec;
        if (fs::is_regular_file(base + ".object.json", ec)) {
            engine::Resources::LoadTemplate(path);
            return {};
        }
        if (fs::is_regular_file(base + ".asset.json", ec)) {
            std::string error;
            // A failed read is turned into a discarded value, so unreadable and malformed files
            // leave through the same return, with the reason in error.
            const auto text = engine::Files::ReadAll(base + ".asset.json", &error);
            const engine::Json j = text ? engine::ParseJson(*text, &error)
                                        : engine::Json(engine::Json::value_t::discarded);
            if (j.is_discarded()) return base + ".asset.json: " + error;
            // For a value that is not an object, type is just a placeholder. The test below checks
            // is_object first, so the placeholder is never dereferenced.
            const auto type = j.is_object() ? j.find("type") : j.end();
            if (!j.is_object() || type == j.end() || !type->is_string())
                return base + ".asset.json: a data asset is {\"type\": \"<record>\", ...fields}";
            const engine::TypeInfo* info = engine::TypeRegistry::Find(type->get<std::string>());
            // A registered type that cannot make records is refused as well, not just an unknown
            // name.
            if (!info || !info->makeRecord)
                return base + ".asset.json: .type: \"" + type->get<std::string>() +
                       "\" is not a registered record type";
            engine::Resources::LoadData(path, info->type);
            return {};
        }
        // The empty extension comes first, so a path that already carries its own extension
        // matches as it stands.
        for (const char* ext : {"", ".txt", ".csv", ".json"})
            if (fs::is_regular_file(base + ext, ec)) {
                engine::Resources::LoadText(path);
                return {};
            }
        return fmt::format("no template, data asset or table at \"{}\" under {}", path,
                           engine::Paths::Resources());
    }

    void Problem(const std::string& file, int line, const std::string& text) {
        ++problems_;
        if (line > 0)
            fmt::print("{}:{}: {}\n", file, line, text);
        else
            fmt::print("{}: {}\n", file, text);
    }

    // Entries are appended or overwritten but never removed, which keeps the positions held in
    // indexes_ valid.
    std::vector<Entry> entries_;
    std::map<std::string, size_t> indexes_;  // name to its entry
    size_t problems_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Checks the shipped assets: index lines, templates, data assets, tables and what they "
        "name"};
    std::string assets;
    app.add_option("--assets", assets,
                   "folder holding streaming/ and resources/ (default: the shipped assets)");
    CLI11_PARSE(app, argc, argv);

    // The loaders' lines are gathered per resource; only the problems are printed.
    engine::Log::ClearSinks();
    engine::Log::SetLevel(engine::LogLevel::Error);
    // Must come before the first ReadIndex, which builds its file names from these paths.
    if (!assets.empty()) engine::Paths::SetAssets(assets);
    Checker checker;
    // The order of configFiles matters, since the earlier file wins a name listed in two of them.
    for (const std::string& index : ResourceManager::configFiles) checker.ReadIndex(index);
    checker.LoadAll();
    checker.CheckTileSprites();
    // The total goes to stderr, leaving only the problem lines on stdout.
    if (checker.problems() > 0) {
        fmt::print(stderr, "lanternfall-check: {} problem{} in {}\n", checker.problems(),
                   checker.problems() == 1 ? "" : "s", engine::Paths::Assets());
        return 1;
    }
    fmt::print("lanternfall-check: {} names checked in {}, no problems\n", checker.names(),
               engine::Paths::Assets());
    return 0;
}
