/*
 * Checks how references and numbers in JSON templates reach the fields of components. Each test
 * writes a template through the fixture's assets, loads it by its name without the .object.json
 * ending, and then reads the new components or the log. The components register under the type
 * names the JSON uses, and their Reflect methods tie its keys to members. A reference to an object
 * that lacks the wanted component still lets the template load and shows as an error in the log,
 * while a number out of range makes the load itself return null.
 */
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "support/SceneTest.h"

namespace {

class Part : public engine::Component {
public:
    int id = 0;
    static void Reflect(engine::Fields<Part>& f) { f.Field("id", &Part::id); }
};
ENGINE_REGISTER_COMPONENT(Part, "RefTestPart");

// Lists of references, held by a component deep in its template.
class Assembly : public engine::Component {
public:
    std::vector<Part*> parts;
    std::vector<engine::Weak<Part>> weakParts;
    std::vector<engine::Transform*> sockets;
    engine::Weak<Part> deepest;
    static void Reflect(engine::Fields<Assembly>& f) {
        f.Field("parts", &Assembly::parts).Field("weakParts", &Assembly::weakParts)
            .Field("sockets", &Assembly::sockets).Field("deepest", &Assembly::deepest);
    }
};
ENGINE_REGISTER_COMPONENT(Assembly, "RefTestAssembly");

// Whole numbers and decimals out of the field's range.
class Sizes : public engine::Component {
public:
    int count = 0;
    short small = 0;
    float ratio = 0;
    static void Reflect(engine::Fields<Sizes>& f) {
        f.Field("count", &Sizes::count).Field("small", &Sizes::small).Field("ratio", &Sizes::ratio);
    }
};
ENGINE_REGISTER_COMPONENT(Sizes, "RefTestSizes");

// Paths start below the template's root, not at the component that holds them: Core reaches its
// own child as Frame/Core/Gear. Wheel stands after Core in the text, so the references to it point
// forward to an object not yet described.
const char* kMachine = R"({
  "name": "Machine",
  "children": [
    {"name": "Frame", "children": [
      {"name": "Core", "components": [{"type": "RefTestAssembly",
        "parts": [{"ref": "Frame/Core/Gear"}, {"ref": "Wheel"}, null],
        "weakParts": [{"ref": "Wheel"}, {"ref": "Frame/Core/Gear"}],
        "sockets": [{"ref": ""}, {"ref": "Frame"}],
        "deepest": {"ref": "Frame/Core/Gear"}}],
       "children": [{"name": "Gear", "components": [{"type": "RefTestPart", "id": 2}]}]}]},
    {"name": "Wheel", "components": [{"type": "RefTestPart", "id": 1}]}]
})";

class TemplateReferenceTest : public SceneTest {
protected:
    TempAssets assets;
};

TEST_F(TemplateReferenceTest, ListsOfReferencesFromANestedChildReachEachCopy) {
    assets.Write("machine.object.json", kMachine);
    auto t = engine::Resources::LoadTemplate("machine");
    ASSERT_NE(t, nullptr) << log->entries.back().text;
    // One template gives two copies, so the second must point at its own gear and wheel, not at
    // those of the first.
    for (int copy = 0; copy < 2; ++copy) {
        engine::SceneObject* root = t->Instantiate();
        auto* core = root->transform().Find("Frame/Core");
        ASSERT_NE(core, nullptr);
        auto* a = core->sceneObject().GetComponent<Assembly>();
        ASSERT_NE(a, nullptr);
        auto* gear = core->Find("Gear")->sceneObject().GetComponent<Part>();
        auto* wheel = root->transform().Find("Wheel")->sceneObject().GetComponent<Part>();
        // The JSON null keeps its place as a null pointer instead of being dropped, so the list
        // still has three entries.
        EXPECT_EQ(a->parts, (std::vector<Part*>{gear, wheel, nullptr}));
        ASSERT_EQ(a->weakParts.size(), 2u);
        EXPECT_EQ(a->weakParts[0].get(), wheel);
        EXPECT_EQ(a->weakParts[1].get(), gear);
        EXPECT_EQ(a->sockets, (std::vector<engine::Transform*>{&root->transform(), root->transform().Find("Frame")}));
        EXPECT_EQ(a->deepest.get(), gear);
    }
    EXPECT_FALSE(log->Contains("", engine::LogLevel::Error));
}

TEST_F(TemplateReferenceTest, AReferenceToAnObjectWithoutTheComponentNamesTheType) {
    assets.Write("loose.object.json", R"({"name": "Loose", "children": [{"name": "Empty"}],
        "components": [{"type": "RefTestAssembly", "deepest": {"ref": "Empty"}}]})");
    auto t = engine::Resources::LoadTemplate("loose");
    ASSERT_NE(t, nullptr);
    t->Instantiate();
    EXPECT_TRUE(log->Contains("components[0].deepest: \"Empty\" has no RefTestPart", engine::LogLevel::Error))
        << (log->entries.empty() ? "" : log->entries.back().text);
}

TEST_F(TemplateReferenceTest, NumbersOutOfTheFieldRangeAreErrors) {
    // Each number lies just or far outside its member's type: -3e9 is below the lowest 32-bit int
    // (-2147483648), 40000 is above the largest short (32767), and 1e300 fits a double but not a
    // float (about 3.4e38). 40000.0 repeats the short case written as a decimal.
    const struct {
        const char* json;
        const char* field;
    } cases[] = {
        {R"("count": 1e30)", "count"},
        {R"("count": -3e9)", "count"},
        {R"("small": 40000)", "small"},
        {R"("small": 40000.0)", "small"},
        {R"("ratio": 1e300)", "ratio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        assets.Write("sizes.object.json", std::string(R"({"components": [{"type": "RefTestSizes", )") + c.json + "}]}");
        // All cases reuse the name "sizes", so nothing kept from an earlier one may answer the
        // load. The log is emptied for the same reason: two cases in a row name the same field,
        // and the older error would satisfy the check.
        engine::Resources::ClearCache();
        log->entries.clear();
        EXPECT_EQ(engine::Resources::LoadTemplate("sizes"), nullptr);
        EXPECT_TRUE(log->Contains(std::string("components[0].") + c.field + ": number out of range",
                                  engine::LogLevel::Error));
    }
}

}  // namespace
