/*
 * Writes a JSON template to temporary assets, loads and instantiates it under the canvas, then
 * checks both the parsed fields and the behaviour of the result. A press and release must reach
 * the button through its label, and a layout pass must stretch the label to the button's width.
 */
#include "UITestSupport.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine::ui;

TEST_F(UITest, AUiTemplateWrittenInJsonBuildsAWorkingButton) {
    TempAssets assets;
    assets.Write("UI/Start.object.json", R"({
        "name": "Start",
        "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [100, 100], "sizeDelta": [300, 120]},
            {"type": "Image", "color": "#336699"},
            {"type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1]}
        ],
        "children": [
            {"name": "Label", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Text", "text": "开始", "fontSize": 48, "alignment": "MiddleCenter"}
            ]}
        ]
    })");
    auto tmpl = engine::Resources::LoadTemplate("UI/Start");
    ASSERT_TRUE(tmpl);
    // Parented to the canvas so that layout and pointer hits include it.
    engine::SceneObject* start = tmpl->Instantiate(&canvasObject->transform());
    ASSERT_TRUE(start);
    auto* button = start->GetComponent<Button>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->pressedColor.r, 0.5f);
    auto* label = start->transform().Find("Label")->sceneObject().GetComponent<Text>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "开始");
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);

    // The result is dropped; the call is there so that the scene has an event system when the
    // frame runs.
    scene->GetSystem<EventSystem>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    auto& input = scene->GetSystem<engine::Input>();
    // The button covers x 100 to 400 and y 100 to 220, so this is its centre. Press and release
    // are both queued before one frame, which must still yield exactly one click.
    input.InjectPointerDown(engine::kMousePointerId, {250, 160});  // on the label, inside the button
    input.InjectPointerUp(engine::kMousePointerId, {250, 160});
    Frames(1);
    EXPECT_EQ(clicks, 1);
    ui().Rebuild();
    // Anchors from 0 to 1 with a zero sizeDelta give the label the parent's full 300.
    EXPECT_EQ(start->transform().Find("Label")->sceneObject().GetComponent<RectTransform>()->rect().width, 300);
}

}  // namespace
