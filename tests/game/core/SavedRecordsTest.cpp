// The player's settings and the best run, kept as small JSON files in the data folder.
#include <filesystem>
#include <string>

#include "core/BestRun.h"
#include "core/PlayerSettings.h"
#include "core/SoundEffects.h"
#include "core/SoundManager.h"
#include "engine/core/Files.h"
#include "engine/core/JsonUtility.h"
#include "support/SceneTest.h"

namespace {

// Gives every test an empty data folder of its own and default settings, so that records written
// by one test, or by a real player, cannot leak into another.
class SavedRecordsTest : public SceneTest {
protected:
    SavedRecordsTest() {
        previous = engine::Paths::PersistentData();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lanternfall-records-XXXXXX").string();
        // mkdtemp replaces the six X characters in place and returns the same buffer, which is why
        // it gets the mutable data of a local string.
        data = mkdtemp(pattern.data());
        engine::Paths::SetPersistentData(data);
        PlayerSettings::Current() = PlayerSettings{};
    }
    ~SavedRecordsTest() override {
        PlayerSettings::Current() = PlayerSettings{};
        // The former folder is put back before the temporary one is deleted, so the path setting
        // does not point at a removed folder.
        engine::Paths::SetPersistentData(previous);
        // The error code overload keeps a failed cleanup from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    std::string Path(const std::string& name) const { return data + "/" + name; }
    std::string Read(const std::string& name) const {
        // The marker text makes an absent file differ from an empty one, which matters for the
        // broken case that is an empty string.
        return engine::Files::ReadAll(Path(name)).value_or("<missing>");
    }

    std::string data, previous;
};

TEST_F(SavedRecordsTest, SettingsSurviveARestartAndAreAppliedAtOnce) {
    PlayerSettings::LoadCurrent();
    EXPECT_TRUE(log->Contains("settings.json: not there yet; using the defaults",
                              engine::LogLevel::Warning));
    auto* music = scene->CreateObject("Soundmanager")->AddComponent<SoundManager>();
    music->Init();
    PlayerSettings& s = PlayerSettings::Current();
    s.musicVolume = 0.3f;
    s.effectsVolume = 0.2f;
    s.flashes = false;
    s.joystickLeft = false;
    ASSERT_TRUE(PlayerSettings::SaveCurrent());
    // Saving and applying are separate steps: this one carries the values to the music source and
    // the effects player that already exist.
    PlayerSettings::Apply();
    EXPECT_FLOAT_EQ(music->audioSource->volume, 0.3f);
    EXPECT_FLOAT_EQ(SoundEffects::Instance()->volume, 0.2f);

    // The next launch.
    PlayerSettings::Current() = PlayerSettings{};
    PlayerSettings::LoadCurrent();
    const PlayerSettings& again = PlayerSettings::Current();
    EXPECT_FLOAT_EQ(again.musicVolume, 0.3f);
    EXPECT_FLOAT_EQ(again.effectsVolume, 0.2f);
    EXPECT_FALSE(again.flashes);
    EXPECT_FALSE(again.joystickLeft);
    // A music source made later starts at the saved volume.
    auto* later = scene->CreateObject("Later")->AddComponent<SoundManager>();
    later->Init();
    EXPECT_FLOAT_EQ(later->audioSource->volume, 0.3f);
    // The fixture resets the settings but not the volume of the shared effects player, so the test
    // restores it by hand.
    SoundEffects::Instance()->volume = PlayerSettings{}.effectsVolume;
}

TEST_F(SavedRecordsTest, ABrokenSettingsFileIsKeptAsBadAndReplacedByTheDefaults) {
    // Five ways to be unusable: cut off in the middle, no JSON, an array in place of an object, a
    // text where a number belongs, and an empty file.
    for (const std::string broken : {"{\"musicVolume\": 0.5,", "not json at all", "[1, 2, 3]",
                                     "{\"musicVolume\": \"loud\"}", ""}) {
        SCOPED_TRACE(broken);
        engine::Files::WriteAtomic(Path("settings.json"), broken);
        // Removes the copy made by the previous case, so the comparison below sees the one made
        // from this input.
        std::filesystem::remove(Path("settings.json.bad"));
        // A leftover value from before the load must give way to the default and not survive the
        // failed read.
        PlayerSettings::Current().musicVolume = 0.1f;
        PlayerSettings::LoadCurrent();
        EXPECT_FLOAT_EQ(PlayerSettings::Current().musicVolume, PlayerSettings{}.musicVolume);
        EXPECT_EQ(Read("settings.json.bad"), broken);
        EXPECT_TRUE(log->Contains("the old file is kept as", engine::LogLevel::Warning));
        // The defaults took its place and read back cleanly.
        PlayerSettings back;
        back.musicVolume = 0;
        EXPECT_TRUE(engine::JsonUtility::FromJsonOverwrite(Read("settings.json"), back));
        EXPECT_FLOAT_EQ(back.musicVolume, PlayerSettings{}.musicVolume);
    }
}

TEST_F(SavedRecordsTest, WithoutRoomForTheCopyTheBrokenFileStaysAsItIs) {
    engine::Files::WriteAtomic(Path("settings.json"), "{broken");
    // A directory that occupies the backup name blocks the copy. Without a copy the defaults must
    // not overwrite the one remaining version of the file.
    std::filesystem::create_directory(Path("settings.json.bad"));
    PlayerSettings::LoadCurrent();
    EXPECT_EQ(Read("settings.json"), "{broken");
    EXPECT_TRUE(log->Contains("the file stays as it is", engine::LogLevel::Warning));
    EXPECT_FLOAT_EQ(PlayerSettings::Current().effectsVolume, PlayerSettings{}.effectsVolume);
}

TEST_F(SavedRecordsTest, VolumesOutOfRangeAreClamped) {
    // Both values parse as numbers, so the file is accepted and each is pulled to the nearest end
    // of 0 to 1: 7 becomes 1 and -2 becomes 0.
    engine::Files::WriteAtomic(Path("settings.json"),
                               "{\"musicVolume\": 7, \"effectsVolume\": -2}");
    PlayerSettings::LoadCurrent();
    EXPECT_FLOAT_EQ(PlayerSettings::Current().musicVolume, 1.0f);
    EXPECT_FLOAT_EQ(PlayerSettings::Current().effectsVolume, 0.0f);
    SoundEffects::Instance()->volume = PlayerSettings{}.effectsVolume;
}

// One comparison of a stored run with a new one. In the records the seconds come first and the
// floor second, so {900, 2, ...} is a long run that ended on floor 2.
struct BestCase {
    const char* name;
    RunRecord stored, run;
    bool runWins;
};

TEST_F(SavedRecordsTest, TheBestRunIsTheDeepestThenTheLongest) {
    const BestCase cases[] = {
        {"first run", {}, {12, 1, 1, 0, 0}, true},
        {"deeper wins over longer", {900, 2, 5, 40, 40}, {60, 3, 2, 3, 3}, true},
        {"shallower loses", {60, 3, 2, 3, 3}, {900, 2, 9, 90, 90}, false},
        {"same floor, longer wins", {100, 2, 3, 5, 5}, {101, 2, 1, 1, 1}, true},
        {"a tie keeps the stored one", {100, 2, 3, 5, 5}, {100, 2, 8, 9, 9}, false},
    };
    for (const BestCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Path("best-run.json"));
        // A floor of 0 stands for no stored record, so the first case starts without a file.
        if (c.stored.floor > 0) RunRecord::KeepBest(c.stored);
        const RunRecord best = RunRecord::KeepBest(c.run);
        const RunRecord expected = c.runWins ? c.run : c.stored;
        EXPECT_EQ(best.floor, expected.floor);
        EXPECT_FLOAT_EQ(best.seconds, expected.seconds);
        // The tie case needs this check: floor and seconds are equal there, and the kills, 5
        // against 9, tell which record was kept.
        EXPECT_EQ(best.kills, expected.kills);
        // What the next launch reads.
        const RunRecord stored = RunRecord::LoadBest();
        EXPECT_EQ(stored.floor, expected.floor);
        EXPECT_EQ(stored.level, expected.level);
        EXPECT_EQ(stored.coins, expected.coins);
    }
}

TEST_F(SavedRecordsTest, ABrokenBestRunFileIsKeptAsBad) {
    engine::Files::WriteAtomic(Path("best-run.json"), "{\"floor\": \"deep\"}");
    const RunRecord best = RunRecord::KeepBest({30, 1, 1, 2, 2});
    // The unreadable record counts as none, so even a run that reached floor 1 becomes the best.
    EXPECT_EQ(best.floor, 1);
    EXPECT_EQ(Read("best-run.json.bad"), "{\"floor\": \"deep\"}");
    EXPECT_EQ(RunRecord::LoadBest().kills, 2);
}

}  // namespace
