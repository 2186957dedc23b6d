// The generated art and sound: the committed files are what the generator writes, everything
// the game's data names exists, the controllers follow the animation naming rules, and the
// music loops without a click.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "characters/CharacterAttributes.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Files.h"
#include "engine/render/Sprite.h"
#include "tools/art/ArtSet.h"
#include "tools/art/Characters.h"
#include "tools/art/Sound.h"

namespace fs = std::filesystem;

namespace {

const fs::path kResources = fs::path(LF_SOURCE_DIR) / "assets" / "resources";

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, which is why callers that care check for existence separately.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The whole set, made once for the suite (the music takes a moment).
const art::FileSet& Generated() {
    static const art::FileSet files = art::GenerateAll();
    return files;
}

// Every string value in a JSON tree.
void Strings(const nlohmann::json& j, std::vector<std::string>& out) {
    // Walks arrays and objects depth first. Iterating an object visits its values, so keys are not
    // collected; numbers, booleans and nulls add nothing.
    if (j.is_string())
        out.push_back(j.get<std::string>());
    else if (j.is_structured())
        for (const auto& v : j) Strings(v, out);
}

// The JSON file that holds the string, relative to the resources folder, and the string as written
// there. Keeping the file lets a failed load say who asked for the asset.
struct Reference {
    std::string file;
    std::string path;
};

// Strings starting with `prefix` in every JSON file under the resources folder except the
// sprite grids themselves.
std::vector<Reference> NamesStartingWith(const std::string& prefix) {
    std::vector<Reference> out;
    for (const auto& entry : fs::recursive_directory_iterator(kResources)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || entry.path().extension() != ".json" ||
            name.find(".sprite.json") != std::string::npos)
            continue;
        // With exceptions off, a bad file parses to a discarded value. That is neither a string
        // nor structured, so it adds no references, and the scan goes on to the other files after
        // recording the failure.
        const nlohmann::json j = nlohmann::json::parse(Slurp(entry.path()), nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << entry.path() << " is not JSON";
        std::vector<std::string> strings;
        Strings(j, strings);
        for (const std::string& s : strings)
            if (s.rfind(prefix, 0) == 0)
                out.push_back({fs::relative(entry.path(), kResources).string(), s});
    }
    return out;
}

}  // namespace

// Checks in one direction: each generated file must exist with the same bytes. A leftover file
// that the generator no longer writes goes unnoticed. Stale paths are gathered first so that one
// failure reports them all as a count.
TEST(GeneratedArt, CommittedFilesAreWhatTheGeneratorWrites) {
    const art::FileSet& files = Generated();
    ASSERT_FALSE(files.empty());
    std::vector<std::string> stale;
    for (const auto& [path, bytes] : files) {
        const fs::path file = kResources / path;
        if (!fs::exists(file) || Slurp(file) != bytes) stale.push_back(path);
    }
    EXPECT_TRUE(stale.empty()) << stale.size()
                               << " generated files differ from the committed ones, first "
                               << (stale.empty() ? "" : stale.front())
                               << "; run lanternfall-art and commit what it writes";
}

// Generated() holds the pictures from an earlier run in the same process, so this catches state
// that leaks from one run into the next. Sounds are left out of the second run.
TEST(GeneratedArt, GeneratingTwiceGivesTheSameBytes) {
    const art::FileSet again = art::GenerateImages();
    for (const auto& [path, bytes] : again) {
        auto it = Generated().find(path);
        ASSERT_NE(it, Generated().end()) << path;
        // Compared inside EXPECT_TRUE rather than EXPECT_EQ, so that a mismatch prints the path
        // and not the binary contents.
        EXPECT_TRUE(it->second == bytes) << path;
    }
}

TEST(GeneratedArt, EverySpriteTheDataNamesLoads) {
    const std::vector<Reference> refs = NamesStartingWith("sprites/");
    // Without this, a wrong folder or prefix would find no names and the loop would pass without
    // testing anything.
    ASSERT_FALSE(refs.empty());
    std::set<std::string> seen;
    for (const Reference& r : refs) {
        // A sprite named by several files is loaded once, and a failure is reported against the
        // first file found.
        if (!seen.insert(r.path).second) continue;
        engine::ReadContext ctx(r.file);
        EXPECT_TRUE(engine::Sprite::Load(r.path, ctx))
            << r.file << " names \"" << r.path << "\": " << ctx.ErrorText();
    }
}

TEST(GeneratedArt, EveryClipTheDataNamesLoads) {
    for (const Reference& r : NamesStartingWith("Audio/")) {
        // Templates under Audio/ are objects, not clips.
        if (fs::exists(kResources / (r.path + ".object.json"))) continue;
        engine::ReadContext ctx(r.file);
        EXPECT_TRUE(engine::AudioClip::Load(r.path, ctx))
            << r.file << " names \"" << r.path << "\": " << ctx.ErrorText();
    }
}

TEST(GeneratedArt, EveryControllerLoadsAndItsFramesExist) {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kResources / "animation")) {
        const std::string file = fs::relative(entry.path(), kResources).string();
        const std::string suffix = ".controller.json";
        // The size test comes first because the subtraction below it is unsigned and would wrap
        // for a name shorter than the suffix. The load path is the name without the suffix:
        // "animation/X.controller.json" becomes "animation/X".
        if (file.size() <= suffix.size() ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        engine::ReadContext ctx(file);
        EXPECT_TRUE(
            engine::AnimatorController::Load(file.substr(0, file.size() - suffix.size()), ctx))
            << ctx.ErrorText();
        ++count;
    }
    // A floor on the count, so that an emptied folder cannot pass. The next test expects 15 models
    // with a controller each.
    EXPECT_GE(count, 15);
}

// The clip names, parameters and events the characters' animation code relies on.
TEST(GeneratedArt, ModelControllersFollowTheAnimationNamingRules) {
    const auto& models = art::Models();
    ASSERT_EQ(models.size(), 15u);
    // The index doubles as the HeroModel value, so reordering either the enum or the model list
    // fails here.
    for (size_t i = 0; i < models.size(); ++i) {
        SCOPED_TRACE(models[i].name);
        EXPECT_EQ(engine::EnumName(static_cast<HeroModel>(i)), models[i].name)
            << "the sheets follow HeroModel's order";
        engine::ReadContext ctx("test");
        auto c = engine::AnimatorController::Load("animation/" + models[i].name, ctx);
        ASSERT_TRUE(c) << ctx.ErrorText();
        EXPECT_EQ(c->defaultState, "Idle");
        // Each parameter becomes its name plus a type mark, ":f" for Float and ":b" for any other
        // type. Comparing whole sets means an extra parameter fails just as a missing one does.
        std::set<std::string> params;
        for (const auto& p : c->parameters)
            params.insert(p.name +
                          (p.type == engine::AnimatorControllerParameterType::Float ? ":f" : ":b"));
        EXPECT_EQ(params, (std::set<std::string>{"Horizontal:f", "Vertical:f", "Idle:b", "Walk:b",
                                                 "Run:b", "Attack:b"}));
        for (const char* clipName : {"Idle", "Walk", "Run", "Attack"}) {
            const engine::AnimationClip* clip = c->FindClip(clipName);
            ASSERT_TRUE(clip) << clipName;
            EXPECT_EQ(clip->directions.size(), 8u);
            for (const auto& d : clip->directions)
                EXPECT_GE(d.frames.size(), std::string(clipName) == "Idle" ? 2u : 3u);
        }
        // The attack plays once and carries two events in time order: the blow or the shot, then
        // the end marker on the clip's last moment. The texts are compared exactly, so "Finsh" has
        // to keep this spelling in the controllers.
        const engine::AnimationClip* attack = c->FindClip("Attack");
        EXPECT_FALSE(attack->loop);
        EXPECT_GE(attack->length(), 0.4f);
        EXPECT_LE(attack->length(), 0.6f);
        ASSERT_EQ(attack->events.size(), 2u);
        EXPECT_EQ(attack->events[0].text, models[i].archer ? "Shoot" : "Hit");
        EXPECT_EQ(attack->events[1].text, "Finsh");
        EXPECT_LT(attack->events[0].time, attack->events[1].time);
        EXPECT_NEAR(attack->events[1].time, attack->length(), 1e-4);
        for (const auto& e : attack->events) EXPECT_EQ(e.handler, "AnimationEventHandler");
        // The looping clips must carry no events, since an event in one would come round again
        // with each pass.
        for (const char* looping : {"Idle", "Walk", "Run"}) {
            EXPECT_TRUE(c->FindClip(looping)->loop) << looping;
            EXPECT_TRUE(c->FindClip(looping)->events.empty()) << looping;
        }
    }
}

// Characters flash by multiplying their sprite with red: a palette without red would go black.
TEST(GeneratedArt, EveryModelKeepsEnoughRedForTheHitFlash) {
    for (const art::ModelInfo& m : art::Models()) {
        art::Canvas sheet;
        ASSERT_TRUE(art::DecodePng(Generated().at("sprites/characters/" + m.name + ".png"), sheet))
            << m.name;
        double red = 0;
        long count = 0;
        // Only the top left cell of the sheet is sampled; it stands for the whole model.
        for (int y = 0; y < m.cell; ++y)
            for (int x = 0; x < m.cell; ++x) {
                const art::Rgba p = sheet.At(x, y);
                // Solid pixels brighter than the outline.
                if (p.a < 255 || p.r + p.g + p.b < 120) continue;
                red += p.r;
                ++count;
            }
        // Guards the division below against zero and keeps a handful of pixels from deciding the
        // average.
        ASSERT_GT(count, 40) << m.name;
        // Multiplying by pure red leaves only the red channel, so its average is the brightness
        // left during the flash.
        EXPECT_GE(red / static_cast<double>(count), 96.0) << m.name;
    }
}

TEST(GeneratedArt, BiggerEnemiesAreDrawnBigger) {
    // The indices follow the order of art::Models(), so a reordering there changes which models
    // are compared.
    std::vector<int> cells;
    for (const art::ModelInfo& m : art::Models()) cells.push_back(m.cell);
    // Halberdiers (weak, fast) < mace knights < sword knights < swordsmen (strong, slow).
    EXPECT_LT(cells[3], cells[6]);
    EXPECT_LT(cells[6], cells[9]);
    EXPECT_LT(cells[9], cells[12]);
}

TEST(GeneratedSound, MusicLoopsWithoutAClick) {
    art::Samples s;
    int rate = 0;
    ASSERT_TRUE(art::DecodeOgg(Generated().at("Audio/Music.ogg"), s, rate));
    ASSERT_EQ(rate, art::kSampleRate);
    // At least a minute of music, and below it the exact sample count, so that the encoder may
    // neither pad nor trim the loop.
    EXPECT_GE(static_cast<double>(s.size()) / rate, 60.0);
    EXPECT_EQ(s.size(), static_cast<size_t>(art::kMusicSeconds * art::kSampleRate));
    // The seam: the last sample leads into the first as closely as neighbouring samples do.
    EXPECT_LT(std::fabs(s.front() - s.back()), 0.02f)
        << "first " << s.front() << ", last " << s.back();
    // The loudest sample in either direction. The upper bound leaves headroom below full scale and
    // the lower one catches a track that is nearly silent.
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.98f);
    EXPECT_GT(peak, 0.3f);
    // The engine reads the same length from the file's headers.
    engine::ReadContext ctx("test");
    // Goes through the engine's loader by resource name, where the checks above decoded the
    // generated bytes directly.
    auto clip = engine::AudioClip::Load("Audio/Music", ctx);
    ASSERT_TRUE(clip) << ctx.ErrorText();
    EXPECT_NEAR(clip->length, art::kMusicSeconds, 0.01);
}

TEST(GeneratedSound, EffectsAreShortAndDoNotClip) {
    for (const std::string& name : art::EffectNames()) {
        SCOPED_TRACE(name);
        art::Samples s;
        int rate = 0;
        ASSERT_TRUE(art::DecodeOgg(Generated().at("Audio/Sfx/" + name + ".ogg"), s, rate));
        // Lengths are in samples, so rate / 20 is a twentieth of a second and rate * 2 is two
        // seconds. At a rate of 48000 that means more than 2400 and fewer than 96000.
        EXPECT_GT(s.size(), static_cast<size_t>(rate / 20));
        EXPECT_LT(s.size(), static_cast<size_t>(rate * 2));
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 0.98f);
        EXPECT_GT(peak, 0.3f);
    }
    // An unknown name must give empty samples rather than some default sound.
    EXPECT_TRUE(art::RenderEffect("no such effect").empty());
}
