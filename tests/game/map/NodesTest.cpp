/*
 * Checks how enemies get into map areas and how the game then keeps track of where they are. Spawn
 * points are picked by viewport visibility, an area takes an enemy from the object pool and enters
 * it in the enemy table, and connectors, corridors and route requests then update the enemy's
 * PathFinder. Some tests build small areas by hand, while others call Generate first and look the
 * areas up with FindNode. Areas, settings, pool and event listeners are reached through static or
 * singleton state, so the order of setup matters: areas and the pooled enemy must exist before
 * CreateMonster, and a physics step must run before overlap queries.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <vector>

#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "core/event_manager.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/map/MapFixture.h"
#include "map/CreateMonsterNode.h"
#include "map/GalleryWay.h"
#include "map/InteractiveBase.h"
#include "map/NodeWay.h"
#include "map/PathFinder.h"

namespace {

using engine::Vec2i;
using engine::Vec3;

// Adds hand-built areas and two kinds of enemy to the map fixture: one that goes through the pool
// and CreateMonster, and a bare one whose PathFinder the test positions itself.
class NodesTest : public MapFixture {
protected:
    // An area node with spawn points at the given world x positions (y = 0.5).
    NodeBase* Area(int x, int y, std::vector<float> points) {
        NodeBase* node = scene->CreateObject("Area")->AddComponent<NodeBase>();
        node->Init({x, y});
        // Spawn choice is asked for by coordinates, so the node has to be in this static table to
        // be found. Assigning replaces a node already stored under the same coordinates.
        MapDemo::nodes[{x, y}] = node;
        for (float px : points) {
            engine::SceneObject* o = scene->CreateObject("Point", &node->transform());
            o->AddComponent<CreateMonsterNode>();
            o->transform().SetPosition({px, 0.5f, 0});
            node->AddCreateMonsterNode(o);
        }
        return node;
    }
    // Viewport coordinates equal to world coordinates.
    static Vec3 Identity(const Vec3& w) { return w; }

    // One free enemy under the key "EnemyUnderTest", made from a template of the test's own.
    void PoolOneEnemy() {
        engine::ReadContext ctx("enemy");
        // The child names matter to the tests: the hit test looks up "Sprite" and "Aim" by name,
        // and only "Sprite" starts with a renderer.
        enemyTemplate_ = engine::ObjectTemplate::Parse(
            engine::Json::parse(
                R"({"name": "Enemy", "components": [{"type": "TestEnemy"}, {"type": "PathFinder"},
                 {"type": "MovementController"}, {"type": "AnimationController"}],
                "children": [{"name": "Sprite", "components": [{"type": "SpriteRenderer"}]},
                             {"name": "Aim", "components": [{"type": "MoveAroundPoint"}],
                              "children": [{"name": "Gun", "children": [{"name": "firePos"}]}]}]})"),
            "Enemy", ctx);
        // A failed ASSERT leaves only this helper, not the test that called it, so callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(enemyTemplate_) << ctx.ErrorText();
        Common::ObjectPool* pool = Common::ObjectPool::Instance();
        // Creating the object and handing it straight back leaves one usable instance under the
        // key, which CreateMonster can then request by name alone.
        pool->CollectObject(
            pool->CreateObject("EnemyUnderTest", enemyTemplate_.get(), {0, 0, 0}, {0, 0, 0}), 0);
    }
    // The pool receives only a raw pointer to the template, so the fixture keeps ownership for the
    // rest of the test.
    std::shared_ptr<engine::ObjectTemplate> enemyTemplate_;

    // This enemy has no attributes and belongs to no area. Callers must give its PathFinder a
    // position with SetNodePos before they fire triggers or ask for routes.
    engine::SceneObject* Enemy(const std::string& name) {
        engine::SceneObject* o = scene->CreateObject(name);
        o->AddComponent<PathFinder>();
        o->AddComponent<engine::CircleCollider2D>();
        // Triggers and route checks need only the character and its path finder.
        o->AddComponent<TestEnemy>();
        return o;
    }
};

// The viewport runs from 0 to 1 with both edges counted as visible: 0.0, 1.0 and 0.5 are dropped,
// -0.01 and 1.01 are kept. The result keeps the order of the area's list, hence indices 2 and 3.
TEST_F(NodesTest, OffScreenMeansStrictlyOutsideTheViewport) {
    NodeBase* node = Area(3, 3, {0.0f, 1.0f, -0.01f, 1.01f, 0.5f});
    const auto off = CreateMonsterNode::GetOffScreenTransforms(node->monsters, Identity);
    ASSERT_EQ(off.size(), 2u);
    EXPECT_EQ(off[0], node->monsters[2]);
    EXPECT_EQ(off[1], node->monsters[3]);
}

// The home point at 0.5 is in view throughout, so each answer for (3, 3) has to come from a
// neighbour.
TEST_F(NodesTest, SpawnChoiceFallsBackToTheFirstLinkedNeighbourOnly) {
    // Starting from an empty table leaves just the three areas below, which is what makes (6, 6)
    // an unknown area at the end.
    MapDemo::nodes.clear();
    NodeBase* home = Area(3, 3, {0.5f});
    NodeBase* up = Area(3, 4, {0.2f});
    NodeBase* right = Area(4, 3, {2.0f});
    home->Next[0] = up;
    home->Next[1] = right;
    // The first linked side (up) has nothing off screen, so the right side is never tried.
    EXPECT_EQ(CreateMonsterNode::GetCanCreateMonsterNode({3, 3}, Identity), nullptr);
    // With side 0 unlinked, side 1 becomes the first linked one, and its point at x = 2 lies
    // outside the viewport.
    home->Next[0] = nullptr;
    EXPECT_EQ(CreateMonsterNode::GetCanCreateMonsterNode({3, 3}, Identity), right->monsters[0]);
    // Now both neighbours have a point out of view (x = -3 and x = 2), and the lower side index
    // decides.
    up->monsters[0]->transform().SetPosition({-3, 0.5f, 0});
    home->Next[0] = up;
    EXPECT_EQ(CreateMonsterNode::GetCanCreateMonsterNode({3, 3}, Identity), up->monsters[0]);
    EXPECT_EQ(CreateMonsterNode::GetCanCreateMonsterNode({6, 6}, Identity), nullptr)
        << "no such area";
}

TEST_F(NodesTest, SpawnChoiceThroughTheMainCameraPicksAPointOutOfView) {
    Generate(1);
    engine::SceneObject* camObject = scene->CreateObject("Camera");
    auto* camera = camObject->AddComponent<engine::Camera>();
    camera->orthographicSize = 0.5f;
    // This overload is given no projection, so the camera has to be in the settings before the
    // first choice.
    GlobalSetting::Instance()->MainCamera = camera;
    engine::SceneObject* playerObject = scene->CreateObject("Player");
    Player* player = playerObject->AddComponent<Player>();
    player->nodePos = {3, 3};
    // Repeated because the choice need not be the same on each call; whichever point comes back
    // must belong to the player's own area and be out of view.
    for (int i = 0; i < 20; ++i) {
        CreateMonsterNode* p = CreateMonsterNode::GetCanCreateMonsterNode(*player);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Parent, MapDemo::FindNode(3, 3));
        const Vec3 v = camera->WorldToViewportPoint(p->transform().position());
        EXPECT_TRUE(v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1);
    }
}

TEST_F(NodesTest, ConnectorsReportRoomsAndCorridorsToCharacters) {
    NodeBase* a = Area(3, 3, {});
    NodeBase* b = Area(3, 4, {});
    auto* way = scene->CreateObject("way_0", &a->transform())->AddComponent<NodeWay>();
    // The neighbour is linked before AddNode, which is not passed b: the connector can learn its
    // Next only through side 0 of a.
    a->Next[0] = b;
    a->AddNode(0, way);
    EXPECT_EQ(way->Parent, a);
    EXPECT_EQ(way->Next, b);
    auto* gallery = scene->CreateObject("Corridor")->AddComponent<GalleryWay>();
    gallery->way = way;

    engine::SceneObject* enemy = Enemy("Bat");
    PathFinder* finder = enemy->GetComponent<PathFinder>();
    // Starting in the other area makes the change visible: the trigger must move Pos from (3, 4)
    // to (3, 3), keep (3, 4) as lastNode and replace exit side 2 with the connector's side 0.
    finder->SetNodePos({3, 4}, 2, {3, 4}, WayPos::House);
    way->OnTriggerBegin(*enemy->GetComponent<engine::Collider>());
    EXPECT_EQ(finder->Pos, Vec2i(3, 3));
    EXPECT_EQ(finder->lastNode, Vec2i(3, 4));
    EXPECT_EQ(finder->outorder, 0);
    EXPECT_EQ(finder->wayPos, WayPos::House);
    EXPECT_TRUE(log->Contains("Bat处于:(3, 3)房间"));

    // The connector sits on side 0, so a 3 that survives proves that the corridor did not write
    // the side.
    finder->outorder = 3;
    gallery->OnTriggerBegin(*enemy->GetComponent<engine::Collider>());
    EXPECT_EQ(finder->outorder, 3) << "a corridor keeps the exit side";
    EXPECT_EQ(finder->wayPos, WayPos::Gallery);
    EXPECT_TRUE(log->Contains("Bat处于:(3, 3)走廊"));

    const size_t lines = log->entries.size();
    engine::SceneObject* rock = scene->CreateObject("Rock");
    way->OnTriggerBegin(*rock->AddComponent<engine::CircleCollider2D>());
    EXPECT_EQ(log->entries.size(), lines) << "bodies without a character are ignored";
}

TEST_F(NodesTest, NewEnemiesStartInARoomOfTheirSpawnArea) {
    Generate(1);
    NodeBase* area = MapDemo::FindNode(4, 3);
    ASSERT_FALSE(area->monsters.empty());
    ASSERT_NO_FATAL_FAILURE(PoolOneEnemy());
    Common::ObjectPool* pool = Common::ObjectPool::Instance();

    CreateMonsterNode* point = area->monsters.back();
    auto attributes = std::make_shared<CharacterAttributes>();
    EXPECT_EQ(area->CreateMonster(nullptr, attributes, "EnemyUnderTest"), nullptr)
        << "no spawn point: skipped";
    EXPECT_EQ(area->CreateMonster(point, attributes, "EnemyUnderTest"), nullptr)
        << "no health or speed: the enemy cannot be set up";
    // The enemy had already been taken out when its attributes were refused. Only one was pooled,
    // and the successful call below needs it again.
    EXPECT_TRUE(pool->FindUsableObject("EnemyUnderTest"))
        << "the rejected enemy is back in the pool";
    EXPECT_TRUE(GlobalSetting::Instance()->EnemyList.empty());
    attributes->MaxHealth = attributes->Health = 20;
    attributes->MoveSpeed = 0.3f;
    TestEnemy* enemy =
        dynamic_cast<TestEnemy*>(area->CreateMonster(point, attributes, "EnemyUnderTest"));
    ASSERT_NE(enemy, nullptr);
    // Passed as a shared pointer, the record itself is adopted, not copied. The overload taking
    // plain values, used in the next test, fills a record of the enemy's own instead.
    EXPECT_EQ(enemy->characterAttributes, attributes);
    EXPECT_EQ(enemy->transform().parent(), &area->transform());
    EXPECT_EQ(enemy->transform().position(), point->transform().position());
    const PathFinder* finder = enemy->GetComponent<PathFinder>();
    EXPECT_EQ(finder->Pos, Vec2i(4, 3));
    EXPECT_EQ(finder->lastNode, Vec2i(4, 3));
    EXPECT_EQ(finder->wayPos, WayPos::House);
    EXPECT_EQ(GlobalSetting::Instance()->EnemyList.at(enemy->ID()).get(),
              static_cast<ICharacter*>(enemy));
    // An enemy back in the pool can never be reached through the table, even before its entry goes.
    pool->CollectObject(&enemy->sceneObject(), 0);
    // at() throws for a missing key, so this shows that the entry is still there while its pointer
    // already reads null. Code that walks the table must expect such entries.
    EXPECT_EQ(GlobalSetting::Instance()->EnemyList.at(enemy->ID()).get(), nullptr);
    EXPECT_EQ(GlobalSetting::Instance()->LiveEnemyCount(), 0u);
    // The next floor takes the enemy back with its area and empties the table.
    Generate(2);
    EXPECT_FALSE(enemy->sceneObject().activeSelf());
    EXPECT_TRUE(GlobalSetting::Instance()->EnemyList.empty());
}

TEST_F(NodesTest, ARespawnCopiesItsAttributesIntoTheRecordTheEnemyOwnsAlone) {
    Generate(1);
    NodeBase* area = MapDemo::FindNode(4, 3);
    ASSERT_FALSE(area->monsters.empty());
    ASSERT_NO_FATAL_FAILURE(PoolOneEnemy());
    CreateMonsterNode* point = area->monsters.back();
    CharacterAttributes values;
    values.MaxHealth = values.Health = 20;
    values.MoveSpeed = 0.3f;
    values.assetName = "CharacterAttributes_12";
    auto* enemy = dynamic_cast<TestEnemy*>(area->CreateMonster(point, values, "EnemyUnderTest"));
    ASSERT_NE(enemy, nullptr);
    // A raw pointer on purpose: a shared_ptr copy would be a second owner, and the respawn below
    // would then take a new record instead of refilling this one.
    CharacterAttributes* const owned = enemy->characterAttributes.get();
    ASSERT_NE(owned, nullptr);
    EXPECT_FLOAT_EQ(owned->Health, 20);
    // Differs from both the 20 of the first spawn and the 15 of the next, so the later check can
    // pass only if the values were copied in again.
    owned->Health = 3;
    GlobalSetting* g = GlobalSetting::Instance();
    const int firstID = enemy->ID();
    // As a death sends it back (less the coin, which this floor's assets lack).
    auto sendBack = [&] {
        // Read before the enemy goes back, so that the entry removed is the one it was listed
        // under; the next spawn gives it a new identifier.
        const int id = enemy->ID();
        Common::ObjectPool::Instance()->CollectObject(&enemy->sceneObject());
        g->RemoveEnemy(id);
    };
    sendBack();
    EXPECT_EQ(g->EnemyList.count(firstID), 0u);
    // Back again: the same record, refilled, under a new identifier in the table.
    values.Health = 15;
    ASSERT_EQ(area->CreateMonster(point, values, "EnemyUnderTest"), enemy);
    EXPECT_EQ(enemy->characterAttributes.get(), owned);
    EXPECT_FLOAT_EQ(owned->Health, 15);
    EXPECT_EQ(owned->assetName, "CharacterAttributes_12");
    EXPECT_NE(enemy->ID(), firstID);
    EXPECT_EQ(g->EnemyList.at(enemy->ID()).get(), static_cast<ICharacter*>(enemy));
    EXPECT_EQ(g->LiveEnemyCount(), 1u);
    // A record someone else still holds is left as it is: the enemy takes a new one.
    const std::shared_ptr<CharacterAttributes> held = enemy->characterAttributes;
    // The copy in held makes the record shared when the enemy respawns. Refilling it with 9 would
    // change it under its other owner, so it must still read 15 afterwards.
    sendBack();
    values.Health = 9;
    ASSERT_EQ(area->CreateMonster(point, values, "EnemyUnderTest"), enemy);
    EXPECT_NE(enemy->characterAttributes, held);
    EXPECT_FLOAT_EQ(held->Health, 15);
    EXPECT_FLOAT_EQ(enemy->characterAttributes->Health, 9);
    EXPECT_EQ(g->EnemyList.size(), 1u);
}

// A hit flashes the sprite the enemy shows at that moment: a sprite destroyed (even before the
// frame ends), replaced, hidden or taken to another object since the last hit is never flashed.
TEST_F(NodesTest, AHitFlashesTheSpriteTheEnemyShowsNow) {
    Generate(1);
    NodeBase* area = MapDemo::FindNode(4, 3);
    ASSERT_FALSE(area->monsters.empty());
    ASSERT_NO_FATAL_FAILURE(PoolOneEnemy());
    CharacterAttributes values;
    // Each case costs one point of health, so with 1000 the enemy stays far from death through all
    // of them.
    values.MaxHealth = values.Health = 1000;
    values.MoveSpeed = 0.3f;
    auto* enemy = dynamic_cast<TestEnemy*>(
        area->CreateMonster(area->monsters.back(), values, "EnemyUnderTest"));
    ASSERT_NE(enemy, nullptr);
    // The objects are looked up once and kept, because the renderers on them are destroyed and
    // replaced as the cases go on.
    engine::SceneObject* spriteObject = &enemy->transform().Find("Sprite")->sceneObject();
    engine::SceneObject* aim = &enemy->transform().Find("Aim")->sceneObject();
    engine::SceneObject* outside = scene->CreateObject("Outside");
    auto newSprite = [](engine::SceneObject* o) {
        return o->AddComponent<engine::SpriteRenderer>();
    };
    engine::SpriteRenderer* shown = spriteObject->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(shown, nullptr);
    // What each case does before its hit, and which sprite the hit must then turn red.
    struct Case {
        const char* name;
        std::function<engine::SpriteRenderer*()> change;
    };
    // The cases run in order and build on each other. They capture shown by reference, so the
    // renderer made in the second case is the one destroyed in the third. The fourth leaves
    // "Sprite" inactive and a renderer on "Aim"; the fifth moves that "Aim" out of the enemy and
    // shows "Sprite" again.
    const Case cases[] = {
        {"unchanged", [&] { return shown; }},
        {"destroyed and replaced in the same frame",
         [&] {
             // Destruction is only pending at this point, so the old and the new renderer sit on
             // the same object when the hit lands.
             engine::Component::Destroy(shown);
             return shown = newSprite(spriteObject);
         }},
        {"destroyed a frame before its replacement",
         [&] {
             engine::Component::Destroy(shown);
             Frames(1);
             return shown = newSprite(spriteObject);
         }},
        {"hidden, with another child showing one",
         [&] {
             spriteObject->SetActive(false);
             return newSprite(aim);
         }},
        {"taken to an object outside the enemy",
         [&] {
             aim->transform().SetParent(&outside->transform());
             spriteObject->SetActive(true);
             return shown;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The change has to come before the renderers are gathered, or one that it adds would be
        // missing from the check.
        engine::SpriteRenderer* expected = c.change();
        std::vector<engine::SpriteRenderer*> all;
        for (engine::SceneObject* o : {spriteObject, aim, outside})
            o->GetComponents<engine::SpriteRenderer>(all);
        // Starting from black, any red seen after the hit must come from the flash.
        for (engine::SpriteRenderer* s : all) s->color = {0, 0, 0, 1};
        enemy->SetHealth(enemy->Health() - 1);
        Frames(3);
        for (engine::SpriteRenderer* s : all) {
            if (!s->destroyPending()) {
                // Checks both directions at once: the expected sprite has turned red and the
                // others have stayed black.
                EXPECT_EQ(s->color.r > 0, s == expected) << s;
            }
        }
        // The flash is over before the next case.
        Frames(15);
    }
}

TEST_F(NodesTest, TheTenthUnchangedRouteRequestRelocates) {
    Generate(1);
    engine::SceneObject* camObject = scene->CreateObject("Camera");
    auto* camera = camObject->AddComponent<engine::Camera>();
    camera->orthographicSize = 0.5f;
    GlobalSetting::Instance()->MainCamera = camera;

    engine::SceneObject* enemy = Enemy("Wolf");
    PathFinder* finder = enemy->GetComponent<PathFinder>();
    finder->SetNodePos({3, 3}, -1, {3, 3}, WayPos::Gallery);
    // Serves as a marker: as long as the enemy is still at (5, 5), no relocation has happened.
    enemy->transform().SetPosition({5, 5, 0});
    // From a corridor the route is the nearer way point of the target's connector 0.
    finder->GetPath({3, 3}, 0, WayPos::House);
    ASSERT_EQ(finder->Path.size(), 1u);
    EXPECT_EQ(finder->Target, Vec2i(3, 3));
    EXPECT_EQ(finder->count, 0);
    // The first request set the target and left count at 0. These nine repeat it unchanged and
    // must not move the enemy; the one after the loop is the tenth.
    for (int call = 1; call <= 9; ++call) {
        finder->GetPath({3, 3}, 0, WayPos::House);
        EXPECT_EQ(enemy->transform().position(), Vec3(5, 5, 0)) << "call " << call;
    }
    finder->GetPath({3, 3}, 0, WayPos::House);
    EXPECT_NE(enemy->transform().position(), Vec3(5, 5, 0));
    bool atPoint = false;
    // Pos is read after the move, so the enemy must stand exactly on a spawn point of the area its
    // PathFinder now names.
    for (CreateMonsterNode* p : MapDemo::FindNode(finder->Pos.x, finder->Pos.y)->monsters)
        atPoint = atPoint || p->transform().position() == enemy->transform().position();
    EXPECT_TRUE(atPoint);
    EXPECT_EQ(finder->count, 11) << "the relocation's repeated call counts itself";
    enemy->transform().SetPosition({5, 5, 0});
    // The count is already past ten, so repeating the same request does not relocate the enemy a
    // second time.
    for (int call = 0; call < 15; ++call) finder->GetPath({3, 3}, 0, WayPos::House);
    EXPECT_EQ(enemy->transform().position(), Vec3(5, 5, 0));
}

TEST_F(NodesTest, TheRouteCheckTellsTheConnectorTheEnemyOverlaps) {
    Generate(1);
    NodeWay* up = MapDemo::FindNode(3, 3)->nodes[0];
    ASSERT_NE(up, nullptr);
    engine::SceneObject* enemy = Enemy("Mole");
    enemy->SetLayer(engine::Layers::NameToLayer("Enemies"));
    enemy->AddComponent<engine::PolygonCollider2D>();
    enemy->transform().SetPosition(up->transform().position() + Vec3(0.08f, 0.08f, 0));
    PathFinder* finder = enemy->GetComponent<PathFinder>();
    // Queries see bodies where the last physics step put them.
    Frames(1);
    // Set after the frame, so that anything a trigger reported during it is overwritten. The
    // finder now wrongly believes it is in the corridor of (3, 4), although the enemy stands on
    // the upper connector of (3, 3).
    finder->SetNodePos({3, 4}, 2, {3, 4}, WayPos::Gallery);
    // With the log emptied, the lines expected below can come only from this GetPath call.
    log->entries.clear();
    // From a corridor toward the player in (3, 3): one way point, then the overlap check.
    finder->GetPath({3, 3}, 0, WayPos::House);
    ASSERT_EQ(finder->Path.size(), 1u);
    EXPECT_EQ(finder->Next, finder->Path.front());
    // The overlap corrects the belief: the connector's area becomes Pos, its side 0 the exit side,
    // and the former (3, 4) moves to lastNode.
    EXPECT_EQ(finder->Pos, Vec2i(3, 3));
    EXPECT_EQ(finder->wayPos, WayPos::House);
    EXPECT_EQ(finder->outorder, 0);
    EXPECT_EQ(finder->lastNode, Vec2i(3, 4));
    EXPECT_TRUE(log->Contains("Mole处于:(3, 3)房间"));
    EXPECT_TRUE(log->Contains("路径有1个点"));
    // The check needs at least one way point in Path and throws on an empty one.
    finder->Path.clear();
    EXPECT_THROW(finder->CheckColider(), std::logic_error);
}

TEST_F(NodesTest, InteractablesAnnounceEnterAndLeave) {
    std::vector<bool> seen;
    // The listener is registered before the door exists. It captures this pointer by reference, so
    // it compares against the value assigned further down.
    InteractiveBase* door = nullptr;
    event_manager::Instance()->add_event_listener(
        "InteractiveButtonActive", on_event_handler([&](const std::string&, const std::any& d) {
            auto* i = std::any_cast<InteractiveBase*>(d);
            EXPECT_EQ(i, door);
            seen.push_back(i->enter);
        }));
    engine::SceneObject* doorObject = scene->CreateObject("Door");
    door = doorObject->AddComponent<InteractiveBase>();
    auto* area = doorObject->AddComponent<engine::BoxCollider2D>();
    area->SetSize({0.32f, 0.32f});
    // As a trigger the box reports the walker without stopping it, so the walker can also leave on
    // the far side.
    area->SetTrigger(true);

    engine::SceneObject* body = scene->CreateObject("Walker");
    body->transform().SetPosition({-1, 0, 0});
    auto* rb = body->AddComponent<engine::Rigidbody2D>();
    body->AddComponent<engine::CircleCollider2D>();
    rb->SetLinearVelocity({2, 0});
    Frames(30);
    // At least one event, since the walker may already be through. After sixty more frames there
    // must be exactly two, the enter and the leave.
    ASSERT_GE(seen.size(), 1u);
    EXPECT_TRUE(seen.front());
    Frames(60);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen.back());
    EXPECT_FALSE(door->enter);
    door->OnInteractive();
    EXPECT_TRUE(log->Contains("InteractiveBase OnClick", engine::LogLevel::Info));
    // Erasing the key drops the handler, which holds references to locals of this test.
    event_manager::Instance()->event_listeners.erase("InteractiveButtonActive");
}

// A moving body on a layer, with a circle of a third of a cell.
engine::SceneObject* Walker(engine::Scene& scene, const char* name, const char* layer, Vec3 at,
                            engine::Vec2 velocity) {
    engine::SceneObject* o = scene.CreateObject(name);
    o->SetLayer(engine::Layers::NameToLayer(layer));
    o->transform().SetPosition(at);
    auto* rb = o->AddComponent<engine::Rigidbody2D>();
    // Contacts cannot turn the body, so it keeps its orientation while it moves.
    rb->SetFixedRotation(true);
    o->AddComponent<engine::CircleCollider2D>()->SetRadius(0.05f);
    rb->SetLinearVelocity(velocity);
    return o;
}

TEST_F(NodesTest, ShippedConnectorsReportAWalkUpTheCorridor) {
    Generate(1);
    ASSERT_NE(MapDemo::FindNode(3, 3)->Next[0], nullptr);
    engine::SceneObject* enemy = Walker(*scene, "Climber", "Enemies", {0.08f, 0.4f, 0}, {0, 1.5f});
    PathFinder* finder = enemy->AddComponent<PathFinder>();
    // Connectors ignore bodies without a character, so this and the PathFinder must both be
    // attached before the first frame runs.
    enemy->AddComponent<TestEnemy>();
    finder->SetNodePos({3, 3}, 0, {3, 3}, WayPos::House);
    Frames(60);
    // The limit is 9 * 0.16 = 1.44, so from its start at 0.4 the walker must have climbed more
    // than 1.04.
    EXPECT_GT(enemy->transform().position().y, 9 * 0.16f);
    EXPECT_EQ(finder->Pos, Vec2i(3, 4));
    EXPECT_EQ(finder->wayPos, WayPos::House);
    // Side 0 leads up out of (3, 3), and the same passage is side 2 when seen from (3, 4), so the
    // exit side changes from 0 to 2 on the way.
    EXPECT_EQ(finder->outorder, 2) << "entered (3, 4) through its lower connector";
    EXPECT_TRUE(log->Contains("Climber处于:(3, 3)房间"));
    EXPECT_TRUE(log->Contains("Climber处于:(3, 4)走廊"));
    EXPECT_TRUE(log->Contains("Climber处于:(3, 4)房间"));
}

TEST_F(NodesTest, TheShippedDoorIsReachedByThePlayerOnly) {
    Generate(1);
    int events = 0;
    event_manager::Instance()->add_event_listener(
        "InteractiveButtonActive",
        on_event_handler([&](const std::string&, const std::any&) { ++events; }));
    // The cell belongs to the floor generated from seed 1, so changing the seed means finding the
    // door again.
    const engine::Vec3 door =
        map->tilemap->CellToWorld({-15, -15, 0}) + engine::Vec3(0.08f, 0.08f, 0);
    // The enemy crosses the door from the left, starting 0.4 away at speed 1, the same distance
    // and speed as the player's approach from below. The missing event is therefore due to who is
    // walking, not to falling short.
    Walker(*scene, "Bat", "Enemies", door + engine::Vec3(-0.4f, 0, 0), {1, 0});
    Frames(30);
    EXPECT_EQ(events, 0);
    Walker(*scene, "Hero", "Player", door + engine::Vec3(0, -0.4f, 0), {0, 1});
    Frames(30);
    // The handler counts enter and leave alike: one event once the player has reached the door,
    // and a second after sixty more frames have carried it out.
    EXPECT_EQ(events, 1);
    Frames(60);
    EXPECT_EQ(events, 2);
    event_manager::Instance()->event_listeners.erase("InteractiveButtonActive");
}

}  // namespace
