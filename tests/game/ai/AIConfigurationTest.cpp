/*
 * Checks how a machine's table row or text file becomes a TransitionMap, the ordered list of
 * sections with their trigger-to-target entries. Row fills an FsmStatesMap by hand, GetMap turns
 * it into a map, and Describe flattens that map into strings, so one comparison covers both
 * content and order. Text files go through AIConfigurationReader, or through its factory, which
 * keeps what it has read. Bad input must raise an FSMConfigurationError whose message points at
 * the faulty piece. The last test reads the shipped table instead of text written by the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ai/AIConfigurationReader.h"
#include "ai/FsmStatesMap.h"
#include "ai/StateFactory.h"
#include "config/GameConfigDataBase.h"
#include "config/ResourceManager.h"
#include "game/ai/ExpectError.h"
#include "support/SceneTest.h"

namespace {

using AI::SFM::FSMConfigurationError;
using AI::SFM::FsmStatesMap;
using AI::SFM::TransitionMap;

// The map as "Section: trigger>target, ..." lines, in map order.
std::vector<std::string> Describe(const TransitionMap& map) {
    std::vector<std::string> lines;
    for (const auto& [section, entries] : map) {
        // A section without entries still gives a line, just "TestFindPlayer:" with no trailing
        // space, so an empty section can be told from a missing one.
        std::string line = section + ":";
        for (const auto& [trigger, target] : entries) line += " " + trigger + ">" + target;
        lines.push_back(line);
    }
    return lines;
}

// Takes the columns in the order States, TriggerIDs, StateIDs, Common. All four are strings, so
// swapped arguments would compile and only show up as odd expectations.
FsmStatesMap Row(std::string states, std::string triggers, std::string targets,
                 std::string common) {
    FsmStatesMap row;
    row.States = std::move(states);
    row.TriggerIDs = std::move(triggers);
    row.StateIDs = std::move(targets);
    row.Common = std::move(common);
    return row;
}

// "|" splits a row into one group per state and "*" splits a group into pieces that pair up by
// position. With States "S|T", TriggerIDs "A|B" and StateIDs "T|S", S gets A>T and T gets B>S. In
// Common the "|" separates items, each a trigger, a star and a target, so "C*S|D*T" ends up as the
// section "common: C>S D>T".
TEST(FsmStatesMapTest, RowsBecomeSectionsInOrderWithCommonLast) {
    struct Case {
        const char* what;
        FsmStatesMap row;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"the shipped melee and shooting row",
         Row("TestFindPlayer|TestAttackPlayer|TestAttackPlayerBollet",
             "InAttackDistance*CanShootBollet|WithOutAttackDistance|WithOutAttackDistance",
             "TestAttackPlayer*TestAttackPlayerBollet|TestFindPlayer|TestFindPlayer", "Null"),
         {"TestFindPlayer: InAttackDistance>TestAttackPlayer CanShootBollet>TestAttackPlayerBollet",
          "TestAttackPlayer: WithOutAttackDistance>TestFindPlayer",
          "TestAttackPlayerBollet: WithOutAttackDistance>TestFindPlayer"}},
        {"one state without transitions",
         Row("TestFindPlayer", "Null", "Null", "Null"),
         {"TestFindPlayer:"}},
        {"a Null trigger drops its target",
         Row("TestFindPlayer", "A*Null*B", "X*Y*Z", "null"),
         {"TestFindPlayer: A>X B>Z"}},
        {"a lower-case null is kept for the machine to skip",
         Row("S", "null*A", "X*Y", "Null"),
         {"S: null>X A>Y"}},
        {"common items after the states",
         Row("S|T", "A|B", "T|S", "C*S|D*T"),
         {"S: A>T", "T: B>S", "common: C>S D>T"}},
        {"common parts after a second star are ignored",
         Row("S", "Null", "Null", "C*S*extra"),
         {"S:", "common: C>S"}},
    };
    // The vectors are compared element by element, so a section or an entry in the wrong place
    // fails just like a missing one.
    for (const Case& c : cases) EXPECT_EQ(Describe(c.row.GetMap()), c.expected) << c.what;
}

// Group counts must equal the state count, and piece counts must match between TriggerIDs and
// StateIDs. Names may not repeat within their section or map. "Null" stands for none in Common and
// "null" does too, as the cases above show, but "NULL" and the empty string are read as items and
// fail for want of a star.
TEST(FsmStatesMapTest, MalformedRowsNameThePiece) {
    struct Case {
        const char* what;
        FsmStatesMap row;
        const char* message;
    };
    const Case cases[] = {
        {"a trigger group short", Row("S|T", "A", "T|S", "Null"),
         "TriggerIDs \"A\" has 1 groups for the 2 States"},
        {"a target group short", Row("S|T", "A|B", "T", "Null"),
         "StateIDs \"T\" has 1 groups for the 2 States"},
        {"a surplus group", Row("S", "A|B", "T|S", "Null"),
         "TriggerIDs \"A|B\" has 2 groups for the 1 States"},
        {"a missing star piece", Row("S", "A*B", "T", "Null"),
         "state \"S\": StateIDs group \"T\" has 1 pieces for the 2 of TriggerIDs group \"A*B\""},
        {"a state twice", Row("S|S", "A|B", "S|S", "Null"), "the state \"S\" appears twice"},
        {"a trigger twice", Row("S", "A*A", "S*S", "Null"),
         "the trigger \"A\" appears twice in TriggerIDs group \"A*A\""},
        {"null twice", Row("S", "null*null", "S*S", "Null"), "the trigger \"null\" appears twice"},
        {"NULL is no none", Row("S", "Null", "Null", "NULL"), "the item \"NULL\" has no \"*\""},
        {"an empty Common", Row("S", "Null", "Null", ""), "the item \"\" has no \"*\""},
        {"common beside a common section", Row("common|S", "Null|Null", "Null|Null", "A*S"),
         "holds \"common\" beside a Common list"},
        {"a common trigger twice", Row("S", "Null", "Null", "A*S|A*S"),
         "the trigger \"A\" appears twice"},
    };
    // Messages are matched as substrings, so a case may quote just the part that identifies the
    // faulty piece.
    for (const Case& c : cases)
        ExpectConfigurationError([&] { c.row.GetMap(); }, c.message, c.what);
}

// Runs the reader on files the test writes itself. The member assets is built before the
// constructor body and destroyed after the destructor body, so both resets happen while the
// temporary files are in place.
class AIConfigurationReaderTest : public SceneTest {
protected:
    AIConfigurationReaderTest() { ResourceManager::Reset(); }
    ~AIConfigurationReaderTest() override { ResourceManager::Reset(); }
    TempAssets assets;
};

TEST_F(AIConfigurationReaderTest, SectionsAndEntriesKeepFileOrder) {
    // The text packs several tolerances together: blank lines, spaces around a header or an entry,
    // and a second ">" whose tail is dropped. The header "[Another" has no closing bracket and
    // still loses its last character, giving "Anothe". Spaces next to the ">" stay part of the
    // names, so the last entry is "A " leading to " B".
    assets.Write(
        "streaming/Enemy.txt",
        "[TestFindPlayer]\nInAttackDistance>TestAttackPlayer\nCanShootBollet>"
        "TestAttackPlayerBollet\n"
        "\n   [common]   \n  WithOutAttackDistance>TestFindPlayer>ignored  \n[Another\nA > B\n");
    const AI::SFM::AIConfigurationReader reader("/Enemy.txt");
    EXPECT_EQ(Describe(reader.Map),
              (std::vector<std::string>{"TestFindPlayer: InAttackDistance>TestAttackPlayer "
                                        "CanShootBollet>TestAttackPlayerBollet",
                                        "common: WithOutAttackDistance>TestFindPlayer",
                                        "Anothe: A > B"}));
}

TEST_F(AIConfigurationReaderTest, MalformedFilesNameTheFileAndLine) {
    // Messages quote the path as it was passed to the reader, without the streaming folder, and
    // count lines from 1. In the third case the repeated header is the error even though both
    // sections are empty.
    const std::pair<const char*, const char*> cases[] = {
        {"A>B\n", "/Bad.txt, line 1: an entry before the first section"},
        {"[S]\nAB\n", "/Bad.txt, line 2: an entry without \">\""},
        {"[S]\n[S]\n", "the section \"S\" appears twice"},
        {"[S]\nA>B\nA>C\n", "/Bad.txt, line 3: the trigger \"A\" appears twice in [S]"},
        {"[\n", "a section header needs a name"},
    };
    for (const auto& [text, message] : cases) {
        // The same path is rewritten on each pass, which works because constructing a reader
        // directly reads the file again, unlike going through the factory.
        assets.Write("streaming/Bad.txt", text);
        ExpectConfigurationError([] { AI::SFM::AIConfigurationReader reader("/Bad.txt"); }, message,
                                 text);
    }
    EXPECT_THROW(AI::SFM::AIConfigurationReader("/Missing.txt"), FSMConfigurationError);
}

// The file changes between the two calls, yet the second returns the same object with the old
// content. Callers may therefore hold the reference across later calls for that path, but an
// edited file goes unnoticed.
TEST_F(AIConfigurationReaderTest, TheFactoryReadsAFileOnce) {
    assets.Write("streaming/Once.txt", "[TestFindPlayer]\nInAttackDistance>TestAttackPlayer\n");
    const TransitionMap& first = AI::SFM::AIConfigurationReaderFactory::GetMap("/Once.txt");
    assets.Write("streaming/Once.txt", "[Changed]\n");
    const TransitionMap& second = AI::SFM::AIConfigurationReaderFactory::GetMap("/Once.txt");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(Describe(second),
              std::vector<std::string>{"TestFindPlayer: InAttackDistance>TestAttackPlayer"});
}

// Writes no assets of its own, so the rows come from the tables shipped with the game. Clearing
// the config data on both sides keeps rows cached by other tests out of this one, and these rows
// out of the next.
class ShippedTableTest : public SceneTest {
protected:
    ShippedTableTest() {
        ResourceManager::Reset();
        GameConfigDataBase::ClearAll();
    }
    ~ShippedTableTest() override { GameConfigDataBase::ClearAll(); }
};

TEST_F(ShippedTableTest, HoldsAMeleeAndShootingRowAndAMeleeRow) {
    const auto shooting = GameConfigDataBase::GetConfigData<FsmStatesMap>("1");
    EXPECT_EQ(shooting->States, "TestFindPlayer|TestAttackPlayer|TestAttackPlayerBollet");
    // Three states and three lines mean that no "common" section was added.
    EXPECT_EQ(Describe(shooting->GetMap()).size(), 3u);
    const auto melee = GameConfigDataBase::GetConfigData<FsmStatesMap>("2");
    EXPECT_EQ(Describe(melee->GetMap()),
              (std::vector<std::string>{"TestFindPlayer: InAttackDistance>TestAttackPlayer",
                                        "TestAttackPlayer: WithOutAttackDistance>TestFindPlayer"}));
}

}  // namespace
