#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/GlobalSetting.h"
#include "support/SceneTest.h"

namespace {

class EnemyTableTest : public SceneTest {
protected:
    EnemyTableTest() {
        registry = scene->CreateObject("GlobalSetting")->AddComponent<GlobalSetting>();
    }
    // The table's identifiers in its order, each with whether its enemy reads as live.
    std::vector<std::pair<int, bool>> Table() const {
        std::vector<std::pair<int, bool>> out;
        for (const auto& [id, enemy] : registry->EnemyList) out.emplace_back(id, enemy.get());
        return out;
    }
    LiveRef<ICharacter> Live() {
        engine::SceneObject* o = scene->CreateObject("enemy");
        // Only whether the entry reads as live matters here, so any address of the object does.
        return LiveRef<ICharacter>(reinterpret_cast<ICharacter*>(o), o);
    }
    GlobalSetting* registry = nullptr;
};

// An enemy leaving through the entry it was given must take out its own identifier and nothing
// else, whatever happened to the table since: its node parked and refiled under another
// identifier, the table cleared and filled again, the identifier refiled.
TEST_F(EnemyTableTest, AnEnemyLeavingThroughItsEntryTakesOutOnlyItsIdentifier) {
    struct Case {
        std::string name;
        std::function<void(GlobalSetting&, EnemyTableEntry&)> meanwhile;
        std::vector<int> left;
    };
    const std::vector<Case> cases = {
        {"nothing else", [](GlobalSetting&, EnemyTableEntry&) {}, {3, 9}},
        {"its node refiled under another identifier",
         [this](GlobalSetting& g, EnemyTableEntry&) {
             g.RemoveEnemy(5);
             g.AddEnemy(7, Live());
         },
         {3, 7, 9}},
        {"the table cleared and filled again",
         [this](GlobalSetting& g, EnemyTableEntry&) {
             g.ClearEnemies();
             for (int id : {9, 5, 3, 4}) g.AddEnemy(id, Live());
         },
         {3, 4, 9}},
        {"its identifier taken out by identifier",
         [](GlobalSetting& g, EnemyTableEntry&) { g.RemoveEnemy(5); },
         {3, 9}},
        {"another enemy taken out by identifier, its node refiled",
         [this](GlobalSetting& g, EnemyTableEntry&) {
             g.RemoveEnemy(9);
             g.AddEnemy(8, Live());
         },
         {3, 8}},
        {"its identifier refiled",
         [this](GlobalSetting& g, EnemyTableEntry&) { g.AddEnemy(5, Live()); },
         {3, 9}},
        {"the entry spent already, the identifier gone",
         [](GlobalSetting& g, EnemyTableEntry& entry) { g.RemoveEnemy(5, entry); },
         {3, 9}},
        {"another enemy left through its own entry",
         [this](GlobalSetting& g, EnemyTableEntry&) {
             EnemyTableEntry other = g.AddEnemy(4, Live());
             g.RemoveEnemy(4, other);
             g.AddEnemy(6, Live());
         },
         {3, 6, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry->ClearEnemies();
        registry->AddEnemy(9, Live());
        EnemyTableEntry mine = registry->AddEnemy(5, Live());
        registry->AddEnemy(3, Live());
        c.meanwhile(*registry, mine);
        registry->RemoveEnemy(5, mine);
        std::vector<int> ids;
        for (const auto& [id, live] : Table()) {
            ids.push_back(id);
            EXPECT_TRUE(live) << id;
        }
        EXPECT_EQ(ids, c.left);
    }
}

// Nodes taken out are reused: an entry filed on one reads the enemy given, not the one before.
TEST_F(EnemyTableTest, ARefiledNodeHoldsTheNewEnemy) {
    EnemyTableEntry first = registry->AddEnemy(1, Live());
    registry->RemoveEnemy(1, first);
    engine::SceneObject* gone = scene->CreateObject("gone");
    gone->SetActive(false);
    registry->AddEnemy(2, LiveRef<ICharacter>(reinterpret_cast<ICharacter*>(gone), gone));
    EXPECT_EQ(Table(), (std::vector<std::pair<int, bool>>{{2, false}}));
    registry->ClearEnemies();
    EXPECT_TRUE(registry->EnemyList.empty());
    // Even an identifier like the one parked nodes are kept under leaves as it came.
    const int lowest = std::numeric_limits<int>::min();
    EnemyTableEntry low = registry->AddEnemy(lowest, Live());
    EnemyTableEntry other = registry->AddEnemy(4, Live());
    registry->RemoveEnemy(4, other);
    registry->RemoveEnemy(lowest, low);
    EXPECT_TRUE(registry->EnemyList.empty());
    EXPECT_EQ(Table(), (std::vector<std::pair<int, bool>>{}));
}

}  // namespace
