// The executables as scripts and CI run them: exit codes, messages, files written, the checker.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/ExecSupport.h"
#include "engine/core/Files.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped assets in a temporary folder, to break on purpose.
class AssetCopy {
public:
    // LF_SOURCE_DIR is a string supplied by the build. The old folder has to go first, because
    // fs::copy without an overwrite option fails on files that already exist. The name depends
    // only on the process id, so keep one copy alive at a time.
    AssetCopy()
        : root_((fs::temp_directory_path() / ("lanternfall-cli-" + std::to_string(::getpid())))
                    .string()) {
        fs::remove_all(root_);
        fs::copy(std::string(LF_SOURCE_DIR) + "/assets", root_, fs::copy_options::recursive);
    }
    ~AssetCopy() { fs::remove_all(root_); }
    // Replaces the whole file. Binary mode writes the bytes as given, which matters for the case
    // that starts with a byte-order mark.
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(root_ + "/" + relative, std::ios::binary | std::ios::trunc) << text;
    }
    // Adds at the very end, so when the file ends in a line break the text becomes a new last
    // line.
    void Append(const std::string& relative, const std::string& text) const {
        std::ofstream(root_ + "/" + relative, std::ios::binary | std::ios::app) << text;
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// Returns a new, empty folder that nothing removes automatically: each caller deletes it at its
// end.
std::string TempDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// A headless run of the shipped game; its exit code is 0 exactly when its log had no error.
TEST(CommandLineTest, AHeadlessRunExitsNonZeroWithTheErrorCount) {
    const std::string data = TempDir("lanternfall-cli-data");
    const Outcome clean = Exec("lanternfall", "--headless --seconds 1 --data-dir " + data);
    // The expected code is worked out from the run's own output: 0 when no "[error]" appears in
    // it, otherwise 1. The test therefore holds whether or not this run logs an error.
    EXPECT_EQ(clean.code, clean.output.find("[error]") == std::string::npos ? 0 : 1)
        << clean.output;

    // Two separate assets are broken, so the count is expected in the plural, " errors". The
    // missing folder further down is a single fault and expects exactly "1 error".
    AssetCopy broken;
    broken.Write("resources/UI/GameStart.object.json",
                 "{\"name\": \"GameStart\", \"components\": [{\"type\": \"Nope\"}]}");
    broken.Write("resources/Config/shenchadata.asset.json",
                 "{\"type\": \"shenchadata\", \"tongyi\": 3}");
    for (const std::string& mode :
         std::vector<std::string>{"--headless --seconds 1", "--screenshot " + data + "/shot.png"}) {
        // The errors count even when the console is told to show none.
        const Outcome r = Exec("lanternfall", mode + " --log-level off --assets " + broken.root() +
                                                  " --data-dir " + data);
        EXPECT_EQ(r.code, 1) << mode << "\n" << r.output;
        EXPECT_NE(r.output.find(" errors\n"), std::string::npos) << mode << "\n" << r.output;
        // With the log level off, no error line may appear, which leaves the exit code and the
        // final count as the only signs of failure.
        EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    }
    // The folder "none" is never created, so the program is pointed at an asset path that does not
    // exist.
    const Outcome missing =
        Exec("lanternfall", "--headless --assets " + data + "/none --data-dir " + data);
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("lanternfall: 1 error\n"), std::string::npos) << missing.output;
    fs::remove_all(data);
}

TEST(CommandLineTest, ValuesOutOfRangeGetAShortMessage) {
    struct Case {
        std::string program, args, message;
    };
    // Each odd number has its reason: nan compares false with both bounds, so a check for "too
    // small or too large" alone would let it pass; inf and 1e300 lie above the limit; 4294967296
    // is 2 to the power 32, one more than the largest 32-bit seed. The quotes in the seed cases
    // make an empty argument, not a missing one.
    const std::vector<Case> cases = {
        {"lanternfall", "--headless --seconds -1",
         "--seconds: must be a number of seconds from 0 to 1000000"},
        {"lanternfall", "--headless --seconds nan",
         "--seconds: must be a number of seconds from 0 to 1000000"},
        {"lanternfall", "--headless --seconds inf",
         "--seconds: must be a number of seconds from 0 to 1000000"},
        {"lanternfall", "--headless --seconds 1e300",
         "--seconds: must be a number of seconds from 0 to 1000000"},
        {"lanternfall", "--headless --seed 0", "fixed point of the xorshift generator"},
        {"lanternfall", "--headless --seed ''", "--seed: is empty"},
        {"lanternfall-floor", "--seed 0", "fixed point of the xorshift generator"},
        {"lanternfall-floor", "--seed ''", "--seed: is empty"},
        {"lanternfall-floor", "--seed 4294967296", "1 to 4294967295"},
    };
    for (const Case& c : cases) {
        const Outcome r = Exec(c.program, c.args);
        EXPECT_NE(r.code, 0) << c.program << " " << c.args;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.program << " " << c.args << "\n"
                                                               << r.output;
        // The limit keeps the answer to a short message, leaving no room for a long help text.
        EXPECT_LT(r.output.size(), 400u) << c.program << " " << c.args << "\n" << r.output;
    }
}

// Every writer goes through the atomic writer: links, devices and folders are refused with the
// OS's or our reason, and nothing else is left in the folder.
TEST(CommandLineTest, PicturesAreWrittenSafely) {
    const std::string dir = TempDir("lanternfall-cli-out");
    const std::string data = TempDir("lanternfall-cli-data2");
    fs::create_directories(dir + "/folder");
    // The link points at this file, so its content shows later whether a writer followed the link.
    engine::Files::WriteAtomic(dir + "/victim.txt", "keep");
    fs::create_symlink(dir + "/victim.txt", dir + "/link.png");
    struct Case {
        std::string target, reason;
    };
    // Four kinds of refusal: a link, a folder, a device, and a path whose parent cannot be made
    // because /proc does not let programs create folders.
    const std::vector<Case> cases = {{dir + "/link.png", "symbolic link"},
                                     {dir + "/folder", "is a directory"},
                                     {"/dev/null", "not a regular file"},
                                     {"/proc/nowhere/floor.png", "cannot create the folder"}};
    for (const Case& c : cases) {
        // Both programs get every target, as each has its own option for writing a picture.
        const Outcome floor = Exec("lanternfall-floor", "--seed 1 --png " + c.target);
        EXPECT_EQ(floor.code, 1) << floor.output;
        EXPECT_NE(floor.output.find(c.reason), std::string::npos) << c.target << "\n"
                                                                  << floor.output;
        const Outcome shot =
            Exec("lanternfall", "--screenshot " + c.target + " --data-dir " + data);
        EXPECT_EQ(shot.code, 1) << shot.output;
        EXPECT_NE(shot.output.find(c.reason), std::string::npos) << c.target << "\n" << shot.output;
    }
    EXPECT_EQ(engine::Files::ReadAll(dir + "/victim.txt").value_or(""), "keep");
    // Renaming a finished file over a link replaces the link itself and leaves its target intact,
    // so the content check above would miss that; this one catches it.
    EXPECT_TRUE(fs::is_symlink(dir + "/link.png"));

    // Neither "new" nor "sub" exists yet, so success also shows that missing parent folders are
    // created.
    EXPECT_EQ(Exec("lanternfall-floor", "--seed 1 --png " + dir + "/new/sub/floor.png").code, 0);
    EXPECT_EQ(Exec("lanternfall",
                   "--screenshot " + dir + "/new/sub/shot.png --seconds 0 --data-dir " + data)
                  .code,
              0);
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(dir + "/new/sub"))
        written.push_back(e.path().filename().string());
    // Directory iteration has no fixed order. The comparison after it is for the exact list, so a
    // temporary file left by a writer would show as a third name.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"floor.png", "shot.png"}));
    fs::remove_all(dir);
    fs::remove_all(data);
}

// Both runs use one data folder, which is not emptied in between, so anything the first run saves
// must not change the second run's output. The whole output is compared, not just a summary.
TEST(CommandLineTest, SeededHeadlessRunsReplayExactly) {
    const std::string data = TempDir("lanternfall-cli-data3");
    const Outcome a = Exec("lanternfall", "--headless --seconds 2 --seed 5 --data-dir " + data);
    const Outcome b = Exec("lanternfall", "--headless --seconds 2 --seed 5 --data-dir " + data);
    EXPECT_EQ(a.output, b.output);
    EXPECT_EQ(a.code, b.code);
    fs::remove_all(data);
}

TEST(AssetCheckerTest, TheShippedAssetsPass) {
    // No --assets option is passed, so the checker uses the assets it finds by default.
    const Outcome r = Exec("lanternfall-check", "");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("no problems"), std::string::npos) << r.output;
}

// Each broken asset is reported with its index file and line, and the checker exits 1.
TEST(AssetCheckerTest, ReportsEveryBrokenLineAndAssetWithFileAndLine) {
    // `append` chooses between adding `text` to the end of the shipped file and replacing the file
    // with it.
    struct Case {
        std::string file, text;
        bool append;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"streaming/ConfigMap.txt", "Coin\n", true,
         "streaming/ConfigMap.txt:9: no \"=\": the line is ignored"},
        {"streaming/ConfigMap.txt", "a = b = c\n", true,
         "streaming/ConfigMap.txt:9: more than one \"=\""},
        {"streaming/ConfigMap.txt", "Map = Map/Map\n", true,
         "streaming/ConfigMap.txt:9: \"Map\" is listed again (first on line 1)"},
        {"streaming/ConfigAssets.txt", "Map = Map/Map\n", true,
         "streaming/ConfigAssets.txt:101: \"Map\" is already listed in streaming/ConfigMap.txt "
         "line "
         "1"},
        {"streaming/ConfigCsv.txt", "\xEF\xBB\xBFTable = Tables/Table\n", false,
         "streaming/ConfigCsv.txt:1: starts with a byte-order mark"},
        {"streaming/ConfigCsv.txt", "# a note = not one\n", true,
         "streaming/ConfigCsv.txt:3: a note with \"=\""},
        {"streaming/ConfigMap.txt", "Ghost = Nowhere/Ghost\n", true,
         "streaming/ConfigMap.txt:9: Ghost: no template, data asset or table"},
        {"resources/Map/Door.object.json",
         "{\"name\": \"Door\", \"components\": [{\"type\": \"Nope\"}]}", false,
         "streaming/ConfigMap.txt:7: Door: "},
        {"resources/Map/Door.object.json", "[[[[", false, "Door.object.json: not valid JSON"},
        {"resources/Config/shenchadata.asset.json", "{\"type\": \"Nope\"}", false,
         "streaming/ConfigAssets.txt:7: shenchadata: "},
        {"resources/Map/Tiles/Floor.asset.json",
         "{\"type\": \"TileAsset\", \"sprite\": \"sprites/none\"}", false,
         "resources/Map/Tiles/Floor.asset.json: .sprite: cannot load \"sprites/none\""},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps one broken asset from showing up in the next report. It
        // is destroyed at the end of each pass, so the next can use the same path.
        AssetCopy assets;
        if (c.append)
            assets.Append(c.file, c.text);
        else
            assets.Write(c.file, c.text);
        const Outcome r = Exec("lanternfall-check", "--assets " + assets.root());
        EXPECT_EQ(r.code, 1) << c.file << ": " << c.text << "\n" << r.output;
        // Looks for the message anywhere in the output, since one broken asset may cause further
        // reports.
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.file << ": " << c.text << "\n"
                                                                << r.output;
    }
}

}  // namespace
