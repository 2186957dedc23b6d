/*
 * Checks the reading of templates, data assets, scene files and plain JSON records through the
 * fields that each type lists in Reflect. The tests write files into temporary assets, load them
 * by path without the ending, and compare the resulting objects or the logged errors. Registered
 * names such as TestHolder link the JSON's type member to the C++ types. Templates turn into
 * separate object trees on Instantiate, while the data assets they name are shared between the
 * copies. Bad input must give null or false together with a message, and must leave no objects in
 * the scene.
 */
#include <string>
#include <vector>

#include "engine/core/JsonUtility.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Template.h"
#include "support/SceneTest.h"

namespace {

// Angry's explicit value makes a member's number differ from its place in the list. JSON uses the
// names, so files do not depend on either.
ENGINE_ENUM(Mood, Calm, Angry = 5, Sleepy)

// A data asset record.
struct Stats {
    int hp = 1;
    float speed = 0;
    std::vector<std::string> tags;
    Mood mood = Mood::Calm;
    static void Reflect(engine::Fields<Stats>& f) {
        f.Field("hp", &Stats::hp).Field("speed", &Stats::speed).Field("tags", &Stats::tags).Field("mood", &Stats::mood);
    }
};
ENGINE_REGISTER_RECORD(Stats, "TestStats");

class Marker : public engine::Component {
public:
    int value = 0;
    static void Reflect(engine::Fields<Marker>& f) { f.Field("value", &Marker::value); }
};
ENGINE_REGISTER_COMPONENT(Marker, "TestMarker");

// Holds references into its own template and to an asset.
class Holder : public engine::Component {
public:
    Marker* target = nullptr;
    engine::Transform* socket = nullptr;
    engine::SceneObject* self = nullptr;
    std::shared_ptr<Stats> stats;
    engine::Vec3 offset{0, 0, 0};
    engine::Color tint;
    Mood mood = Mood::Calm;
    bool targetSeenAtCreate = false;
    // Records what OnCreate could see, as a check made later could not tell when the fields were
    // filled. The value 42 is the one kRig gives Hand's marker; the default 0 would mean that the
    // reference was set before the target's own fields were read.
    void OnCreate() override { targetSeenAtCreate = target != nullptr && target->value == 42; }
    static void Reflect(engine::Fields<Holder>& f) {
        f.Field("target", &Holder::target).Field("socket", &Holder::socket).Field("self", &Holder::self)
            .Field("stats", &Holder::stats).Field("offset", &Holder::offset).Field("tint", &Holder::tint)
            .Field("mood", &Holder::mood);
    }
};
ENGINE_REGISTER_COMPONENT(Holder, "TestHolder");

// Inherits the fields of Holder and adds one.
class SpecialHolder : public Holder {
public:
    int extra = 0;
    // Base adds Holder's fields to this type's list, so that JSON for a TestSpecialHolder may set
    // offset beside extra. Without it, offset would not be among the fields listed here.
    static void Reflect(engine::Fields<SpecialHolder>& f) { f.Base<Holder>().Field("extra", &SpecialHolder::extra); }
};
ENGINE_REGISTER_COMPONENT(SpecialHolder, "TestSpecialHolder");

// Mixes the accepted forms on purpose: position is an array, offset an object with only x, tint a
// hex string with alpha, mood a member's name and stats an asset path. Hand is inactive, so the
// reference to its marker also shows that inactive objects can be reached.
const char* kRig = R"({
  "name": "Rig", "tag": "Enemy", "layer": "Player", "position": [1, 2, 0],
  "components": [{"type": "TestHolder", "target": {"ref": "Arm/Hand"}, "socket": {"ref": "Arm"},
                  "self": {"ref": ""}, "stats": "data/goblin", "offset": {"x": 3}, "tint": "#FF000080",
                  "mood": "Sleepy"}],
  "children": [
    {"name": "Arm", "position": [0, 1, 0], "children": [
      {"name": "Hand", "active": false, "components": [{"type": "TestMarker", "value": 42}]}]}]
})";

const char* kGoblin = R"({"type": "TestStats", "hp": 30, "speed": 1.5, "tags": ["green"], "mood": "Angry"})";

class TemplateTest : public SceneTest {
protected:
    TempAssets assets;
};

TEST_F(TemplateTest, InstantiatesATreeWithInternalReferences) {
    assets.Write("rig.object.json", kRig);
    // The asset must be in place before the template is loaded: a template naming an absent asset
    // does not load, as the missing_asset case below shows.
    assets.Write("data/goblin.asset.json", kGoblin);
    auto t = engine::Resources::LoadTemplate("rig");
    ASSERT_TRUE(t) << log->entries.size();
    engine::SceneObject* a = t->Instantiate();
    engine::SceneObject* b = t->Instantiate();
    ASSERT_NE(a, b);
    EXPECT_EQ(a->name(), "Rig(Clone)");
    EXPECT_EQ(a->tag(), "Enemy");
    EXPECT_EQ(a->layer(), engine::Layers::NameToLayer("Player"));

    auto* h = a->GetComponent<Holder>();
    ASSERT_TRUE(h);
    engine::Transform* hand = a->transform().Find("Arm/Hand");
    ASSERT_TRUE(hand);
    EXPECT_EQ(h->target, hand->sceneObject().GetComponent<Marker>()) << "refers into its own copy";
    EXPECT_EQ(h->socket, a->transform().Find("Arm"));
    EXPECT_EQ(h->self, a);
    EXPECT_TRUE(h->targetSeenAtCreate) << "fields and references are set before OnCreate";
    EXPECT_FALSE(hand->sceneObject().activeSelf());
    // The JSON gives only x, so y and z stay at their default of 0.
    EXPECT_EQ(h->offset, engine::Vec3(3, 0, 0));
    // The last two hex digits of the tint are the alpha: 80 in hex is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(h->mood, Mood::Sleepy);

    // Assets are shared, objects are new.
    auto* hb = b->GetComponent<Holder>();
    EXPECT_EQ(h->stats, hb->stats);
    EXPECT_EQ(h->stats->hp, 30);
    EXPECT_EQ(h->stats->mood, Mood::Angry);
    EXPECT_NE(h->target, hb->target);
    // Writing to one copy's marker must leave the other's at the 42 from the file, which shows
    // that the copies hold separate components.
    h->target->value = 1;
    EXPECT_EQ(hb->target->value, 42);
    EXPECT_EQ(engine::Resources::LoadTemplate("rig"), t) << "cached";
}

TEST_F(TemplateTest, InheritedFieldsAreRead) {
    assets.Write("special.object.json",
                 R"({"name": "S", "components": [{"type": "TestSpecialHolder", "extra": 9, "offset": [1, 2, 3]}]})");
    auto t = engine::Resources::LoadTemplate("special");
    ASSERT_TRUE(t);
    auto* s = t->Instantiate()->GetComponent<SpecialHolder>();
    EXPECT_EQ(s->extra, 9);
    // The array form sets all three parts, and the field itself comes from the base class.
    EXPECT_EQ(s->offset, engine::Vec3(1, 2, 3));
}

struct BadCase {
    // Serves as the file name under bad/ and as the label of a failed check, so it must be unique
    // among the cases.
    const char* name;
    const char* text;
    const char* expected;  // part of the error line
};

TEST_F(TemplateTest, BadFilesGiveOneClearErrorAndNothing) {
    // Errors give the place as a path from the top of the file: components[0].valu is a field of
    // the first component, and .nmae, with nothing before its dot, is a member of the root object.
    // The cases range from text that does not parse, through unknown names and wrong values, to
    // references and assets that cannot be found.
    const BadCase cases[] = {
        {"syntax", R"({"name": "x", )", "not valid JSON"},
        {"unknown_type", R"({"components": [{"type": "NoSuchThing"}]})", "components[0]: unknown component type \"NoSuchThing\""},
        {"unknown_field", R"({"components": [{"type": "TestMarker", "valu": 1}]})", "components[0].valu: unknown field"},
        {"wrong_value", R"({"components": [{"type": "TestMarker", "value": "x"}]})", "components[0].value: expected a whole number"},
        {"missing_child", R"({"components": [{"type": "TestHolder", "socket": {"ref": "Nope"}}]})", "no object at \"Nope\""},
        {"missing_asset", R"({"components": [{"type": "TestHolder", "stats": "data/none"}]})", "cannot load asset \"data/none\""},
        {"bad_enum", R"({"components": [{"type": "TestHolder", "mood": "Happy"}]})", "\"Happy\" is not a member of Mood"},
        {"unknown_member", R"({"nmae": "x"})", ".nmae: unknown member"},
        {"bad_layer", R"({"layer": "Nowhere"})", "unknown layer \"Nowhere\""},
    };
    for (const auto& c : cases) {
        assets.Write(std::string("bad/") + c.name + ".object.json", c.text);
        // Emptied for each case, so that the expected message must come from this load. The cache
        // needs no clearing here, since every case has a file name of its own.
        log->entries.clear();
        EXPECT_EQ(engine::Resources::LoadTemplate(std::string("bad/") + c.name), nullptr) << c.name;
        EXPECT_TRUE(log->Contains(c.expected, engine::LogLevel::Error)) << c.name;
        EXPECT_TRUE(log->Contains(std::string(c.name) + ".object.json")) << c.name << ": names the file";
    }
    // Nothing in this test instantiates a template, so any object found here would have been left
    // by a failed load.
    EXPECT_EQ(scene->objectCount(), 0u);
    EXPECT_EQ(engine::Resources::LoadTemplate("bad/absent"), nullptr);
}

TEST_F(TemplateTest, DataAssetsCheckTheirType) {
    assets.Write("data/goblin.asset.json", kGoblin);
    // The hp here is valid, so only the type name can make this load fail.
    assets.Write("data/wrong.asset.json", R"({"type": "Other", "hp": 1})");
    assets.Write("data/broken.asset.json", R"({"type": "TestStats", "hp": [1]})");
    EXPECT_EQ(engine::Resources::LoadData<Stats>("data/goblin")->speed, 1.5f);
    EXPECT_EQ(engine::Resources::LoadData<Stats>("data/wrong"), nullptr);
    EXPECT_TRUE(log->Contains("is a Other, not a TestStats"));
    EXPECT_EQ(engine::Resources::LoadData<Stats>("data/broken"), nullptr);
    // The field sits at the top of the record, so its path is just .hp with no component before
    // it.
    EXPECT_TRUE(log->Contains("broken.asset.json: .hp: expected a whole number"));
}

TEST_F(TemplateTest, SceneFileReferencesAcrossRoots) {
    // In a scene file the path begins with the name of a root object, so Boss can refer to a child
    // of Nodes, a different root. In a template the path begins below its single root.
    assets.Write("scenes/Test.scene.json", R"({"objects": [
        {"name": "Nodes", "children": [{"name": "Battle"}]},
        {"name": "Boss", "components": [{"type": "TestHolder", "socket": {"ref": "Nodes/Battle"}}]}]})");
    ASSERT_TRUE(engine::LoadSceneFile(*scene, "scenes/Test"));
    auto* h = scene->FindObjectOfType<Holder>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->socket, &scene->Find("Nodes/Battle")->transform());

    assets.Write("scenes/Bad.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "socket": {"ref": "B"}}]}]})");
    // The scene still holds the objects of the first file, so the count is compared with this one
    // and not with zero. A is well formed apart from its reference to B, which does not exist; an
    // equal count shows that A was not left behind.
    const size_t before = scene->objectCount();
    EXPECT_FALSE(engine::LoadSceneFile(*scene, "scenes/Bad"));
    EXPECT_EQ(scene->objectCount(), before);
}

TEST_F(TemplateTest, JsonRecordsByFieldName) {
    Stats s;
    s.hp = 3;
    s.tags = {"a", "b"};
    s.mood = Mood::Angry;
    const std::string text = engine::JsonUtility::ToJson(s);
    // The mood is written as its name, not as the number 5. The check also relies on compact
    // output, with no space after the colon.
    EXPECT_NE(text.find("\"mood\":\"Angry\""), std::string::npos);
    // Starts with the defaults (hp 1, no tags, Calm), all different from s, so each comparison
    // below proves that its field was read.
    Stats back;
    ASSERT_TRUE(engine::JsonUtility::FromJsonOverwrite(text, back));
    EXPECT_EQ(back.hp, 3);
    EXPECT_EQ(back.tags, s.tags);
    EXPECT_EQ(back.mood, Mood::Angry);
    std::string error;
    // The error argument is optional: the call above leaves it out, while this one takes the
    // message as text for the caller.
    EXPECT_FALSE(engine::JsonUtility::FromJsonOverwrite("{oops", back, &error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos);
    EXPECT_EQ(back.hp, 3) << "a failed read changes nothing it could not parse";
}

}  // namespace
