// lanternfall-art: writes every picture, sprite grid, tile asset, animator controller and sound
// the game loads, the same bytes every time; or checks the committed ones; or renders previews.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/art/ArtSet.h"
#include "tools/art/Preview.h"
#include "tools/art/ScenePreview.h"

namespace {

// ok reports whether the file opened, which tells a missing file from an empty one, as both return
// an empty string. Binary mode keeps line ends as they are, so the result can be compared byte for
// byte.
std::string ReadFile(const std::filesystem::path& p, bool& ok) {
    std::ifstream in(p, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An error from creating the folders is dropped on purpose of ec: the file then fails to open, the
// write leaves the stream failed, and the caller gets false.
bool WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Generates Lanternfall's art and sound into the resources folder."};
    // The default comes from a path fixed when the tool is built, so it does not depend on the
    // folder the tool is run from.
    std::string out = std::string(LF_SOURCE_DIR) + "/assets/resources";
    // An empty path means that the preview was not asked for.
    std::string contact, tiles, scenes, ui;
    bool check = false, imagesOnly = false;
    int scale = 3, first = 0, count = 0;
    cli.add_option("--out", out, "resources folder to write into")->capture_default_str();
    cli.add_flag("--check", check,
                 "compare with the files in the folder instead of writing; exit 1 on a difference");
    cli.add_flag("--images-only", imagesOnly, "leave the sounds out");
    cli.add_option("--contact-sheet", contact,
                   "also render the fifteen models side by side into this PNG");
    cli.add_option("--tiles-preview", tiles, "also render a mock room of every tile into this PNG");
    cli.add_option("--ui-preview", ui,
                   "also render the interface kit at 1920 x 1080 into this PNG");
    cli.add_option("--scenes", scenes,
                   "also render room.png, corridor.png and models.png through the engine (1920 x "
                   "1080) into this folder");
    cli.add_option("--scale", scale, "zoom of the previews")
        ->check(CLI::Range(1, 8))
        ->capture_default_str();
    cli.add_option("--first", first, "contact sheet: first model (HeroModel value)");
    cli.add_option("--count", count, "contact sheet: number of models (0: all)");
    // The macro returns from main on a bad argument or on --help, before anything is generated or
    // written.
    CLI11_PARSE(cli, argc, argv);

    // The whole set is built in memory before the first comparison. With --images-only the sounds
    // are not in it, so they are neither checked nor counted.
    const art::FileSet files = imagesOnly ? art::GenerateImages() : art::GenerateAll();
    int differences = 0, written = 0;
    for (const auto& [path, bytes] : files) {
        const std::filesystem::path file = std::filesystem::path(out) / path;
        bool exists = false;
        const std::string current = ReadFile(file, exists);
        // Equal files are left untouched, which keeps their modification times; a second run over
        // the same folder writes nothing.
        if (exists && current == bytes) continue;
        if (!ui.empty() && !WriteFile(ui, art::EncodePng(art::UiPreview(files)))) return 1;
        if (!scenes.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(scenes, ec);
            // The scenes load what was written, so they show the committed set only after a write.
            if (!art::RenderScenePreviews(std::filesystem::path(out).parent_path().string(),
                                          scenes))
                return 1;
        }
        // A check carries on after a difference so that one run lists them all, while a failed
        // write below ends the run at once.
        if (check) {
            fmt::print("{}: {}\n", path, exists ? "differs" : "missing");
            ++differences;
        } else if (!WriteFile(file, bytes)) {
            fmt::print(stderr, "lanternfall-art: cannot write {}\n", file.string());
            return 1;
        } else {
            ++written;
        }
    }
    // The contact sheet and the tile room are drawn from the set in memory, not from the folder,
    // so they also show the new pictures under --check.
    if (!contact.empty() &&
        !WriteFile(contact, art::EncodePng(art::ContactSheet(files, scale, first, count))))
        return 1;
    if (!tiles.empty() && !WriteFile(tiles, art::EncodePng(art::TilesPreview(files, scale))))
        return 1;
    if (!ui.empty() && !WriteFile(ui, art::EncodePng(art::UiPreview(files)))) return 1;
    if (!scenes.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(scenes, ec);
        // The scenes load what was written, so they show the committed set only after a write.
        if (!art::RenderScenePreviews(std::filesystem::path(out).parent_path().string(), scenes))
            return 1;
    }
    // With --check the exit code carries the result, 1 for any difference and 0 for none, so a
    // script can rely on it without reading the text.
    if (check) {
        fmt::print("lanternfall-art: {} of {} files differ\n", differences, files.size());
        return differences ? 1 : 0;
    }
    fmt::print("lanternfall-art: {} files, {} written\n", files.size(), written);
    return 0;
}
