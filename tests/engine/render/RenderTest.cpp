#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light2D.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/tilemap/Tilemap.h"
#include "heap/AllocationCounter.h"
#include "support/SceneTest.h"

using namespace engine;

namespace {

Image Solid(int w, int h, Color c) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w * h) * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = static_cast<uint8_t>(c.r * 255);
        img.rgba[i + 1] = static_cast<uint8_t>(c.g * 255);
        img.rgba[i + 2] = static_cast<uint8_t>(c.b * 255);
        img.rgba[i + 3] = static_cast<uint8_t>(c.a * 255);
    }
    return img;
}

std::shared_ptr<Sprite> SolidSprite(int w, int h, Color c) {
    return Sprite::Create(std::make_shared<Texture>(Solid(w, h, c)));
}

bool Near(const Color& a, const Color& b, float tolerance = 0.02f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

::testing::AssertionResult PixelIs(const Image& img, int x, int y, Color expected,
                                   float tolerance = 0.02f) {
    const Color c = img.At(x, y);
    if (Near(c, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is (" << c.r << ", " << c.g << ", " << c.b
           << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};

// A 200 x 200 offscreen surface and a camera at the origin showing 2 x 2 world units, so one
// world unit is 100 pixels and world (0, 0) is pixel (100, 100).
class RenderTest : public SceneTest {
protected:
    RenderTest() : renderer(SdlRenderer::Offscreen(200, 200)) {
        system().SetRenderer(renderer.get());
        SceneObject* o = scene->CreateObject("Main Camera");
        o->SetTag("MainCamera");
        o->transform().SetPosition({0, 0, -10});
        camera = o->AddComponent<Camera>();
        camera->orthographicSize = 1;
        camera->backgroundColor = Color::Black();
    }

    RenderSystem& system() { return scene->GetSystem<RenderSystem>(); }

    SpriteRenderer* AddSprite(Vec3 at, std::shared_ptr<Sprite> sprite, int order = 0,
                              int layer = 0) {
        SceneObject* o = scene->CreateObject("Sprite");
        o->SetLayer(layer);
        o->transform().SetPosition(at);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = std::move(sprite);
        r->sortingOrder = order;
        return r;
    }

    Image Render() {
        scene->RunRender();
        renderer->SetTarget(0);
        Image img;
        EXPECT_TRUE(renderer->ReadPixels(img));
        return img;
    }

    // Changes made one after another, each followed by a frame whose centre pixel shows the
    // colour of the sprite that must be on top.
    struct SortingStep {
        const char* what;
        std::function<void()> change;
        Color onTop;
    };
    void ExpectOnTopAfterEach(const std::vector<SortingStep>& steps) {
        for (const SortingStep& s : steps) {
            SCOPED_TRACE(s.what);
            s.change();
            EXPECT_TRUE(PixelIs(Render(), 100, 100, s.onTop));
        }
    }

    std::unique_ptr<Renderer> renderer;
    Camera* camera = nullptr;
};

TEST_F(RenderTest, SpriteLandsOnThePixelsOfItsWorldPosition) {
    AddSprite({0.5f, 0.5f, 0}, SolidSprite(16, 16, Color::Red()));
    const Image img = Render();
    ASSERT_EQ(img.width, 200);
    // 16 texels at 100 per unit are 0.16 units, 16 pixels, centred on pixel (150, 50).
    EXPECT_TRUE(PixelIs(img, 150, 50, Color::Red()));
    EXPECT_TRUE(PixelIs(img, 143, 43, Color::Red()));
    EXPECT_TRUE(PixelIs(img, 156, 56, Color::Red()));
    EXPECT_TRUE(PixelIs(img, 140, 50, Color::Black()));
    EXPECT_TRUE(PixelIs(img, 160, 50, Color::Black()));
    EXPECT_TRUE(PixelIs(img, 150, 40, Color::Black()));
    EXPECT_TRUE(PixelIs(img, 150, 60, Color::Black()));
    EXPECT_TRUE(PixelIs(img, 100, 100, Color::Black()));
}

TEST_F(RenderTest, CameraPositionScaleAndTintMoveTheSprite) {
    camera->transform().SetPosition({1, 0, -10});
    SpriteRenderer* s = AddSprite({1, 0, 0}, SolidSprite(16, 16, Color::White()));
    s->transform().SetLocalScale({2, 1, 1});
    s->color = kGreen;
    const Image img = Render();
    EXPECT_TRUE(PixelIs(img, 100, 100, kGreen));
    EXPECT_TRUE(PixelIs(img, 85, 100, kGreen));
    EXPECT_TRUE(PixelIs(img, 114, 100, kGreen));
    EXPECT_TRUE(PixelIs(img, 80, 100, Color::Black()));
    EXPECT_TRUE(PixelIs(img, 100, 90, Color::Black()));
}

TEST_F(RenderTest, FlipMirrorsTheTexture) {
    Image half = Solid(16, 16, Color::Red());
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x) {
            uint8_t* p = &half.rgba[static_cast<size_t>(y * 16 + x) * 4];
            p[0] = 0;
            p[2] = 255;
        }
    auto sprite = Sprite::Create(std::make_shared<Texture>(half));
    SpriteRenderer* left = AddSprite({-0.5f, 0, 0}, sprite);
    SpriteRenderer* right = AddSprite({0.5f, 0, 0}, sprite);
    right->flipX = true;
    (void)left;
    const Image img = Render();
    EXPECT_TRUE(PixelIs(img, 50 - 4, 100, Color::Red()));
    EXPECT_TRUE(PixelIs(img, 50 + 4, 100, kBlue));
    EXPECT_TRUE(PixelIs(img, 150 - 4, 100, kBlue));
    EXPECT_TRUE(PixelIs(img, 150 + 4, 100, Color::Red()));
}

TEST_F(RenderTest, SortingLayerThenOrderThenCreationDecideWhatIsOnTop) {
    SortingLayers::Define({"Floor", "Default", "Top"});
    struct Case {
        const char* name;
        const char* firstLayer;
        int firstOrder;
        const char* secondLayer;
        int secondOrder;
        bool firstOnTop;
    };
    const Case cases[] = {
        {"higher order wins", "Default", 5, "Default", 1, true},
        {"lower order loses", "Default", -3, "Default", 2, false},
        {"later layer wins over order", "Top", -100, "Default", 100, true},
        {"earlier layer loses", "Floor", 100, "Default", 0, false},
        {"unknown layer sorts as Default", "Nowhere", 1, "Default", 0, true},
        {"tie: the later created is on top", "Default", 0, "Default", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteRenderer* a = AddSprite({0, 0, 0}, SolidSprite(40, 40, Color::Red()), c.firstOrder);
        a->sortingLayerName = c.firstLayer;
        SpriteRenderer* b = AddSprite({0, 0, 0}, SolidSprite(40, 40, kBlue), c.secondOrder);
        b->sortingLayerName = c.secondLayer;
        const Image img = Render();
        EXPECT_TRUE(PixelIs(img, 100, 100, c.firstOnTop ? Color::Red() : kBlue));
        SceneObject::Destroy(&a->sceneObject());
        SceneObject::Destroy(&b->sceneObject());
        scene->FlushDestroys();
    }
    SortingLayers::Reload();
}

TEST_F(RenderTest, OverlayCameraDrawsOverItsBaseCamera) {
    camera->cullingMask = 1u << 0;
    SceneObject* o = scene->CreateObject("Overlay");
    o->transform().SetPosition({0, 0, -10});
    Camera* overlay = o->AddComponent<Camera>();
    overlay->renderType = CameraRenderType::Overlay;
    overlay->orthographicSize = 2;  // twice the view: sprites look half as big
    overlay->cullingMask = 1u << 8;
    camera->cameraStack.push_back(overlay);

    AddSprite({0, 0, 0}, SolidSprite(40, 40, Color::Red()), 100, 0);
    AddSprite({0, 0, 0}, SolidSprite(40, 40, kBlue), -100, 8);
    Image img = Render();
    // The overlay's sprite is 20 pixels wide and on top of the base camera's 40-pixel one.
    EXPECT_TRUE(PixelIs(img, 100, 100, kBlue));
    EXPECT_TRUE(PixelIs(img, 88, 100, Color::Red()));
    EXPECT_TRUE(PixelIs(img, 75, 100, Color::Black()));

    // An overlay not in any stack draws nothing of its own.
    camera->cameraStack.clear();
    img = Render();
    EXPECT_TRUE(PixelIs(img, 100, 100, Color::Red()));

    // A disabled base camera draws nothing, and the screen is cleared to black.
    camera->SetEnabled(false);
    img = Render();
    EXPECT_TRUE(PixelIs(img, 100, 100, Color::Black()));
}

TEST_F(RenderTest, BaseCamerasDrawInDepthOrder) {
    SceneObject* o = scene->CreateObject("Second");
    o->transform().SetPosition({0, 0, -10});
    Camera* second = o->AddComponent<Camera>();
    second->orthographicSize = 1;
    second->clearFlags = CameraClearFlags::Nothing;
    second->cullingMask = 1u << 8;
    camera->cullingMask = 1u << 0;
    AddSprite({0, 0, 0}, SolidSprite(40, 40, Color::Red()), 0, 0);
    AddSprite({0, 0, 0}, SolidSprite(20, 20, kBlue), 0, 8);

    camera->depth = -1;
    second->depth = 0;
    EXPECT_TRUE(PixelIs(Render(), 100, 100, kBlue));
    camera->depth = 1;
    camera->clearFlags = CameraClearFlags::Nothing;
    EXPECT_TRUE(PixelIs(Render(), 100, 100, Color::Red()));
}

TEST_F(RenderTest, RenderTextureIsShownElsewhere) {
    // A second camera films a green sprite far away into a 32 x 32 texture.
    SceneObject* o = scene->CreateObject("Mini");
    o->transform().SetPosition({100, 0, -10});
    Camera* mini = o->AddComponent<Camera>();
    mini->orthographicSize = 0.16f;
    mini->backgroundColor = kBlue;
    auto texture = std::make_shared<RenderTexture>(32, 32, 16, "MiniCameraRenderTexture");
    mini->targetTexture = texture;
    EXPECT_EQ(mini->pixelWidth(), 32);
    AddSprite({100, 0, 0}, SolidSprite(16, 16, kGreen));

    // The picture is shown at the top-left 64 x 64 pixels of the screen.
    system().AddOverlay([&](Renderer& r) {
        Quad q;
        q.texture = texture->Target(r);
        q.dest = {0, 0, 64, 64};
        r.Draw(q);
    });
    const Image img = Render();
    EXPECT_TRUE(PixelIs(img, 32, 32, kGreen));            // the sprite in the middle of the picture
    EXPECT_TRUE(PixelIs(img, 4, 4, kBlue));               // the mini camera's background
    EXPECT_TRUE(PixelIs(img, 100, 100, Color::Black()));  // the main camera sees nothing
}

TEST_F(RenderTest, OutsideEveryLightIsDarkInsideIsLit) {
    AddSprite({0, 0, 0}, SolidSprite(200, 200, Color::White()));
    Image img = Render();
    EXPECT_TRUE(PixelIs(img, 20, 20, Color::White()));  // no light anywhere: unlit

    SceneObject* lamp = scene->CreateObject("Lamp");
    lamp->transform().SetPosition({0.5f, 0.5f, 0});
    Light2D* light = lamp->AddComponent<Light2D>();
    light->size = 0.3f;
    img = Render();
    EXPECT_TRUE(PixelIs(img, 150, 50, Color::White(), 0.05f));       // the light's centre
    EXPECT_GT(img.At(150 + 15, 50).r, 0.3f);                         // half way out, still lit
    EXPECT_TRUE(PixelIs(img, 150 + 31, 50, Color::Black(), 0.03f));  // just past its radius
    EXPECT_TRUE(PixelIs(img, 50, 150, Color::Black()));              // far away

    light->color = Color::Red();
    img = Render();
    EXPECT_TRUE(PixelIs(img, 150, 50, Color::Red(), 0.05f));

    // A global light sets the ambient level.
    SceneObject* ambient = scene->CreateObject("Ambient");
    Light2D* global = ambient->AddComponent<Light2D>();
    global->lightType = Light2DType::Global;
    global->intensity = 0.25f;
    img = Render();
    EXPECT_TRUE(PixelIs(img, 50, 150, {0.25f, 0.25f, 0.25f, 1}, 0.03f));

    // A camera without lighting shows the world as it is.
    camera->lighting = false;
    img = Render();
    EXPECT_TRUE(PixelIs(img, 50, 150, Color::White()));
}

TEST_F(RenderTest, CameraConversionsAtTheViewportEdges) {
    Screen::SetSize(400, 200);  // conversions before a render use the screen size
    camera->transform().SetPosition({3, -2, -10});
    struct Case {
        Vec3 world;
        Vec3 viewport;
    };
    // Aspect 2: the view spans x 3 +- 2 and y -2 +- 1.
    const Case cases[] = {
        {{1, -3, 0}, {0, 0, 10}},
        {{5, -1, 0}, {1, 1, 10}},
        {{3, -2, 0}, {0.5f, 0.5f, 10}},
        {{1, -1, 0}, {0, 1, 10}},
        {{5, -3, 0}, {1, 0, 10}},
        {{3, -1, 0}, {0.5f, 1, 10}},
        {{3, -0.98f, 0}, {0.5f, 1.01f, 10}},
        {{0, -2, 5}, {-0.25f, 0.5f, 15}},
    };
    for (const Case& c : cases) {
        const Vec3 v = camera->WorldToViewportPoint(c.world);
        EXPECT_NEAR(v.x, c.viewport.x, 1e-5f);
        EXPECT_NEAR(v.y, c.viewport.y, 1e-5f);
        EXPECT_NEAR(v.z, c.viewport.z, 1e-5f);
        const Vec3 back = camera->ViewportToWorldPoint(v);
        EXPECT_NEAR(back.x, c.world.x, 1e-5f);
        EXPECT_NEAR(back.y, c.world.y, 1e-5f);
        EXPECT_NEAR(back.z, c.world.z, 1e-5f);
        const Vec3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.viewport.x * 400, 1e-3f);
        EXPECT_NEAR(s.y, c.viewport.y * 200, 1e-3f);
        const Vec3 w = camera->ScreenToWorldPoint(s);
        EXPECT_NEAR(w.x, c.world.x, 1e-4f);
        EXPECT_NEAR(w.y, c.world.y, 1e-4f);
    }
    // The render reads the surface size: a 200 x 200 surface makes the view square again.
    Render();
    EXPECT_EQ(Screen::width(), 200);
    EXPECT_NEAR(camera->WorldToViewportPoint({4, -2, 0}).x, 1.0f, 1e-5f);
    EXPECT_EQ(Camera::main(), camera);
}

TEST_F(RenderTest, TilemapDrawsOnlyTheCellsInView) {
    SceneObject* grid = scene->CreateObject("Grid");
    grid->AddComponent<Grid>();
    SceneObject* mapObject = scene->CreateObject("Floor", &grid->transform());
    Tilemap* map = mapObject->AddComponent<Tilemap>();
    mapObject->AddComponent<TilemapRenderer>();
    auto tile = std::make_shared<TileAsset>();
    tile->color = kGreen;
    // 100 x 100 cells of 0.16 units from the origin; the view (-1..1) holds cells 0..6 on
    // each axis (0.16 * 6 = 0.96 < 1 < 1.12).
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) map->SetTile({x, y, 0}, tile);
    const Image img = Render();
    EXPECT_EQ(system().lastDrawnQuads(), 49u);
    // Cell (0, 0) spans pixels x 100..116, y 84..100.
    EXPECT_TRUE(PixelIs(img, 108, 92, kGreen));
    EXPECT_TRUE(PixelIs(img, 92, 92, Color::Black()));
    EXPECT_TRUE(PixelIs(img, 108, 108, Color::Black()));
    EXPECT_TRUE(PixelIs(img, 199, 1, kGreen));

    // A sparse map is walked by its tiles rather than the cells in view.
    map->ClearAllTiles();
    map->SetTile({-3, -3, 0}, tile);
    map->SetTile({50, 50, 0}, tile);
    Render();
    EXPECT_EQ(system().lastDrawnQuads(), 1u);
}

TEST_F(RenderTest, NullRendererCountsBatchesByTexture) {
    NullRenderer null(200, 200);
    system().SetRenderer(&null);
    auto red = SolidSprite(8, 8, Color::Red());
    auto blue = SolidSprite(8, 8, kBlue);
    // Sorted red, red, blue, blue, red: three runs of one texture.
    AddSprite({0, 0, 0}, red, 0);
    AddSprite({0.1f, 0, 0}, blue, 2);
    AddSprite({0.2f, 0, 0}, red, 1);
    AddSprite({0.3f, 0, 0}, blue, 3);
    AddSprite({0.4f, 0, 0}, red, 4);
    AddSprite({5, 5, 0}, red, 5);  // culled
    scene->RunRender();
    EXPECT_EQ(null.stats().quads, 5u);
    EXPECT_EQ(null.stats().batches, 3u);
    system().SetRenderer(renderer.get());
}

TEST(SpriteAssets, PngSheetCellsAndErrors) {
    TempAssets assets;
    Image sheet = Solid(32, 16, Color::Red());
    std::filesystem::create_directories(assets.root() + "/resources/sprites");
    ASSERT_TRUE(ImageFile::SavePng(assets.root() + "/resources/sprites/Sheet.png", sheet));
    assets.Write("sprites/Sheet.sprite.json",
                 R"({"cell": [16, 16], "pivot": [0.5, 0], "pixelsPerUnit": 16})");
    Sprite::ClearCache();

    ReadContext ctx;
    auto whole = Sprite::Load("sprites/Sheet", ctx);
    ASSERT_TRUE(whole) << ctx.ErrorText();
    EXPECT_EQ(whole->rect.w, 32);
    EXPECT_FLOAT_EQ(whole->worldSize().x, 2.0f);
    auto cell = Sprite::Load("sprites/Sheet#1", ctx);
    ASSERT_TRUE(cell);
    // Rectangles are on the atlas page the sheet went to: the cell 16 texels into the sheet.
    EXPECT_EQ(cell->rect.x - whole->rect.x, 16);
    EXPECT_EQ(cell->rect.y, whole->rect.y);
    EXPECT_EQ(cell->rect.w, 16);
    EXPECT_EQ(cell->pivot.y, 0.0f);
    EXPECT_EQ(cell->texture, whole->texture);
    EXPECT_EQ(Sprite::Load("sprites/Sheet#1", ctx), cell);
    EXPECT_TRUE(ctx.ok());

    const char* bad[] = {"sprites/Sheet#2", "sprites/Sheet#x", "sprites/Missing"};
    ScopedLogCapture log;
    for (const char* path : bad) {
        ReadContext c;
        EXPECT_FALSE(Sprite::Load(path, c)) << path;
        EXPECT_FALSE(c.ok()) << path;
    }
    // A template field of sprite type loads by path; a bad path fails the template.
    assets.Write(
        "Things/Lamp.object.json",
        R"({"name": "Lamp", "components": [{"type": "SpriteRenderer", "sprite": "sprites/Sheet#0"}]})");
    assets.Write(
        "Things/Broken.object.json",
        R"({"name": "Lamp", "components": [{"type": "SpriteRenderer", "sprite": "sprites/Nope"}]})");
    EXPECT_TRUE(Resources::LoadTemplate("Things/Lamp"));
    EXPECT_FALSE(Resources::LoadTemplate("Things/Broken"));
    Sprite::ClearCache();
}

// Counts the render targets made, to see what a frame allocates.
class CountingRenderer : public NullRenderer {
public:
    using NullRenderer::NullRenderer;
    TextureId CreateRenderTarget(int width, int height) override {
        ++targetsMade;
        return NullRenderer::CreateRenderTarget(width, height);
    }
    int targetsMade = 0;
};

TEST_F(RenderTest, LitCamerasOfDifferentSizesKeepTheirLightMapsBetweenFrames) {
    CountingRenderer counting(200, 200);
    system().SetRenderer(&counting);
    SceneObject* o = scene->CreateObject("Mini");
    Camera* mini = o->AddComponent<Camera>();
    mini->targetTexture = std::make_shared<RenderTexture>(64, 64);
    scene->CreateObject("Lamp")->AddComponent<Light2D>();
    AddSprite({0, 0, 0}, SolidSprite(8, 8, Color::White()));
    scene->RunRender();
    const int afterFirst = counting.targetsMade;
    for (int i = 0; i < 5; ++i) scene->RunRender();
    EXPECT_EQ(counting.targetsMade, afterFirst);
    EXPECT_LE(afterFirst, 3);  // the mini camera's texture and one light map per size
    system().SetRenderer(renderer.get());
}

}  // namespace

namespace {

// Cells whose width in pixels is not whole (0.16 units at 100 pixels per unit and a camera
// between pixels) still meet: no column or row of the background shows between them.
TEST_F(RenderTest, TileCellsOfFractionalPixelSizeLeaveNoSeams) {
    SceneObject* grid = scene->CreateObject("Grid");
    grid->AddComponent<Grid>();
    SceneObject* mapObject = scene->CreateObject("Floor", &grid->transform());
    Tilemap* map = mapObject->AddComponent<Tilemap>();
    mapObject->AddComponent<TilemapRenderer>();
    auto tile = std::make_shared<TileAsset>();
    tile->color = kGreen;
    for (int y = -8; y < 8; ++y)
        for (int x = -8; x < 8; ++x) map->SetTile({x, y, 0}, tile);
    for (const float size : {1.0f, 0.93f, 1.07f, 0.77f}) {
        camera->orthographicSize = size;
        camera->transform().SetPosition({0.0123f, -0.0371f, -10});
        const Image img = Render();
        int background = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (!Near(img.At(x, y), kGreen)) ++background;
        EXPECT_EQ(background, 0) << "seams at orthographic size " << size;
    }
}

// The UI's overlay camera names its layers: with the shipped scene's setting it draws nothing
// of the world, where a camera with the default mask would draw the world a second time.
TEST_F(RenderTest, AnOverlayCameraNamingItsLayersDrawsNoSecondWorld) {
    Layers::Define(5, "UI");
    SceneObject* o = scene->CreateObject("UICamera");
    o->transform().SetPosition({0, 0, -10});
    Camera* ui = o->AddComponent<Camera>();
    ReadContext ctx("scene");
    ReadFields(
        FieldsOf<Camera>(), ui,
        Json::parse(R"({"renderType": "Overlay", "orthographicSize": 2, "cullingMask": ["UI"]})"),
        ctx, true);
    ASSERT_TRUE(ctx.ok()) << ctx.ErrorText();
    EXPECT_EQ(ui->cullingMask, 1u << 5);
    camera->cameraStack.push_back(ui);
    // A world sprite right of the centre: the base camera puts it at x 130..170; the overlay,
    // at half the scale, would put a second copy at x 115..135.
    AddSprite({0.5f, 0, 0}, SolidSprite(40, 40, Color::Red()));
    Image img = Render();
    EXPECT_TRUE(PixelIs(img, 150, 100, Color::Red()));
    EXPECT_TRUE(PixelIs(img, 120, 100, Color::Black()));
    ui->cullingMask = 0xFFFFFFFFu;
    img = Render();
    EXPECT_TRUE(PixelIs(img, 120, 100, Color::Red())) << "the default mask draws the world again";
    Layers::Reload();
}

}  // namespace

namespace {

// Sheet files under a temporary assets folder, each a 16 x 16 image of one colour with a
// differently coloured top-left texel (to see which way round it landed).
class SheetFiles {
public:
    SheetFiles() { std::filesystem::create_directories(assets.root() + "/resources/sprites"); }
    ~SheetFiles() { Sprite::ClearCache(); }
    std::shared_ptr<Sprite> Add(const std::string& name, int w, int h, Color c,
                                const char* info = nullptr) {
        Image img = Solid(w, h, c);
        img.rgba[0] = 255, img.rgba[1] = 255, img.rgba[2] = 0;
        EXPECT_TRUE(ImageFile::SavePng(assets.root() + "/resources/sprites/" + name + ".png", img));
        if (info) assets.Write("sprites/" + name + ".sprite.json", info);
        ReadContext ctx;
        auto sprite = Sprite::Load("sprites/" + name, ctx);
        EXPECT_TRUE(sprite) << ctx.ErrorText();
        return sprite;
    }
    TempAssets assets;
};

const Color kYellow{1, 1, 0, 1};

Color PageTexel(const Sprite& s, int x, int y) {
    return s.texture->image().At(s.rect.x + x, s.rect.y + y);
}

TEST(SpriteAtlasTest, SheetsShareAPageWithTheirTexelsAndExtrudedEdges) {
    Sprite::ClearCache();
    SheetFiles files;
    auto red = files.Add("Red", 16, 16, Color::Red());
    auto blue = files.Add("Blue", 24, 8, kBlue);
    auto big = files.Add("Big", SpriteAtlas::kPageSize, 4, kGreen);
    ASSERT_TRUE(red && blue && big);
    EXPECT_EQ(red->texture, blue->texture) << "files of sprites share a page";
    EXPECT_EQ(red->texture->width(), SpriteAtlas::kPageSize);
    EXPECT_NE(big->texture, red->texture)
        << "an image wider than a page keeps a texture of its own";
    EXPECT_EQ(big->texture->width(), SpriteAtlas::kPageSize);
    EXPECT_EQ(big->rect.x, 0);

    struct Case {
        const char* name;
        const Sprite* sprite;
        Color colour;
    };
    const Case cases[] = {{"red", red.get(), Color::Red()}, {"blue", blue.get(), kBlue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = c.sprite->rect.w, h = c.sprite->rect.h;
        EXPECT_TRUE(Near(PageTexel(*c.sprite, 0, 0), kYellow));
        EXPECT_TRUE(Near(PageTexel(*c.sprite, w - 1, h - 1), c.colour));
        // The ring around the image repeats its edge, corners included.
        for (int d = 1; d <= SpriteAtlas::kPadding; ++d) {
            EXPECT_TRUE(Near(PageTexel(*c.sprite, -d, -d), kYellow));
            EXPECT_TRUE(Near(PageTexel(*c.sprite, -d, h - 1), c.colour));
            EXPECT_TRUE(Near(PageTexel(*c.sprite, w - 1 + d, h - 1 + d), c.colour));
            EXPECT_TRUE(Near(PageTexel(*c.sprite, w / 2, -d), c.colour));
            EXPECT_EQ(PageTexel(*c.sprite, w / 2, -d).a, 1.0f);
        }
    }
    // Neither image nor its ring overlaps the other's.
    const RectI a = red->rect, b = blue->rect;
    const int p = SpriteAtlas::kPadding;
    const bool apart = a.x + a.w + p <= b.x - p || b.x + b.w + p <= a.x - p ||
                       a.y + a.h + p <= b.y - p || b.y + b.h + p <= a.y - p;
    EXPECT_TRUE(apart);
}

TEST(SpriteAtlasTest, AFullPageOpensAnotherAndKeepsWhatItHolds) {
    Sprite::ClearCache();
    Image tall = Solid(SpriteAtlas::kPageSize / 2,
                       SpriteAtlas::kPageSize - 2 * SpriteAtlas::kPadding, kGreen);
    SpriteAtlas::Placement first, second, third;
    ASSERT_TRUE(SpriteAtlas::Place(tall, first));
    ASSERT_TRUE(SpriteAtlas::Place(Solid(8, 8, Color::Red()), second));
    EXPECT_EQ(second.page, first.page) << "the free part of the shelf beside it";
    ASSERT_TRUE(SpriteAtlas::Place(tall, third));
    EXPECT_NE(third.page, first.page);
    EXPECT_EQ(SpriteAtlas::pageCount(), 2u);
    EXPECT_TRUE(Near(first.page->image().At(first.rect.x + 5, first.rect.y + 5), kGreen));
    EXPECT_TRUE(Near(second.page->image().At(second.rect.x, second.rect.y), Color::Red()));
    SpriteAtlas::Placement none;
    EXPECT_FALSE(SpriteAtlas::Place(Image{}, none));
    Sprite::ClearCache();
    EXPECT_EQ(SpriteAtlas::pageCount(), 0u);
}

TEST_F(RenderTest, SpritesOfDifferentFilesDrawInOneBatch) {
    Sprite::ClearCache();
    SheetFiles files;
    auto red = files.Add("Red", 8, 8, Color::Red());
    auto blue = files.Add("Blue", 8, 8, kBlue);
    NullRenderer null(200, 200);
    system().SetRenderer(&null);
    // Sorted red, blue, red, blue: four runs of textures before the atlas, one page now.
    for (int i = 0; i < 4; ++i)
        AddSprite({0.1f * static_cast<float>(i), 0, 0}, i % 2 ? blue : red, i);
    scene->RunRender();
    EXPECT_EQ(null.stats().quads, 4u);
    EXPECT_EQ(null.stats().batches, 1u);
    system().SetRenderer(renderer.get());
}

// A sheet loaded after its page went to the renderer still shows its own texels.
TEST_F(RenderTest, ASpriteLoadedAfterItsPageWasUploadedDrawsItsTexels) {
    Sprite::ClearCache();
    SheetFiles files;
    AddSprite({-0.5f, 0, 0}, files.Add("Red", 16, 16, Color::Red()));
    EXPECT_TRUE(PixelIs(Render(), 50, 100, Color::Red()));
    AddSprite({0.5f, 0, 0}, files.Add("Blue", 16, 16, kBlue));
    const Image img = Render();
    EXPECT_TRUE(PixelIs(img, 50, 100, Color::Red()));
    EXPECT_TRUE(PixelIs(img, 150, 100, kBlue));
    EXPECT_TRUE(PixelIs(img, 142, 92, kYellow));  // the top-left texel stays top-left
}

TEST_F(RenderTest, SortingChangesMadeAfterAFrameTakeEffect) {
    SortingLayers::Define({"Floor", "Default", "Top"});
    SpriteRenderer* a = AddSprite({0, 0, 0}, SolidSprite(40, 40, Color::Red()), 1);
    SpriteRenderer* b = AddSprite({0, 0, 0}, SolidSprite(40, 40, kBlue), 0);
    EXPECT_TRUE(PixelIs(Render(), 100, 100, Color::Red()));
    ExpectOnTopAfterEach({
        {"order", [&] { b->sortingOrder = 2; }, kBlue},
        {"layer name", [&] { a->sortingLayerName = "Top"; }, Color::Red()},
        {"layer list",
         [&] {
             SortingLayers::Define({"Top", "Default"});
         },
         kBlue},
        {"object layer left out of the mask",
         [&] {
             b->sceneObject().SetLayer(3);
             camera->cullingMask = ~(1u << 3);
         },
         Color::Red()},
    });
    SortingLayers::Reload();
}

// Sorting layer names of any length, changed whole or a letter at a time in place, re-sort the
// sprites in the next frame.
TEST_F(RenderTest, SortingLayerNamesChangedInAnyWayTakeEffect) {
    SortingLayers::Define({"Default", "Top", "OverTheTopLayerOfAll"});
    SpriteRenderer* a = AddSprite({0, 0, 0}, SolidSprite(40, 40, Color::Red()));
    SpriteRenderer* b = AddSprite({0, 0, 0}, SolidSprite(40, 40, kBlue));
    EXPECT_TRUE(PixelIs(Render(), 100, 100, kBlue));
    ExpectOnTopAfterEach({
        {"to a long name", [&] { a->sortingLayerName = "OverTheTopLayerOfAll"; }, Color::Red()},
        {"the other to the same long name", [&] { b->sortingLayerName = "OverTheTopLayerOfAll"; },
         kBlue},
        // An unknown name sorts as "Default".
        {"a letter of a long name changed in place", [&] { b->sortingLayerName[0] = 'X'; },
         Color::Red()},
        {"back to a short name", [&] { a->sortingLayerName = "Default"; }, kBlue},
        {"a letter of a short name changed in place",
         [&] {
             a->sortingLayerName = "Tap";
             Render();
             a->sortingLayerName[1] = 'o';
         },
         Color::Red()},
    });
    SortingLayers::Reload();
}

// Cells in view for a camera, counted the plain way: every painted cell whose square meets the
// view rectangle (a cell starting on its far edge counts, one ending on its near edge does not).
size_t CellsInView(const Camera& camera, const std::vector<Vec3i>& cells, float cell) {
    const Vec3 c = camera.transform().position();
    const float h = camera.orthographicSize;
    size_t n = 0;
    for (const Vec3i& k : cells) {
        const float x0 = static_cast<float>(k.x) * cell, y0 = static_cast<float>(k.y) * cell;
        if (x0 + cell > c.x - h && x0 <= c.x + h && y0 + cell > c.y - h && y0 <= c.y + h) ++n;
    }
    return n;
}

TEST_F(RenderTest, TileChunksFollowTheMapAndTheView) {
    SceneObject* grid = scene->CreateObject("Grid");
    grid->AddComponent<Grid>()->cellSize = {0.25f, 0.25f};
    SceneObject* mapObject = scene->CreateObject("Floor", &grid->transform());
    Tilemap* map = mapObject->AddComponent<Tilemap>();
    mapObject->AddComponent<TilemapRenderer>();
    auto green = std::make_shared<TileAsset>();
    green->color = kGreen;
    auto blue = std::make_shared<TileAsset>();
    blue->color = kBlue;
    // Cells -40..39 on both axes: chunks on both sides of zero, some cut by the view.
    std::vector<Vec3i> cells;
    for (int y = -40; y < 40; ++y)
        for (int x = -40; x < 40; ++x) {
            map->SetTile({x, y, 0}, green);
            cells.push_back({x, y, 0});
        }
    const Vec3 views[] = {
        {0, 0, -10}, {-3.1f, 2.3f, -10}, {-9.6f, -9.6f, -10}, {7.77f, -0.01f, -10}, {40, 0, -10}};
    for (const Vec3& at : views) {
        camera->transform().SetPosition(at);
        Render();
        EXPECT_EQ(system().lastDrawnQuads(), CellsInView(*camera, cells, 0.25f))
            << at.x << ", " << at.y;
    }
    camera->transform().SetPosition({0, 0, -10});
    EXPECT_TRUE(PixelIs(Render(), 100, 100, kGreen));

    // Cell (0, 0) spans pixels x 100..125, y 75..100; cell (-1, -1) x 75..100, y 100..125.
    struct Step {
        const char* what;
        std::function<void()> change;
        Color at00, atMinus1;
    };
    const Step steps[] = {
        {"one cell set",
         [&] {
             map->SetTile({0, 0, 0}, blue);
         },
         kBlue, kGreen},
        {"a cell across the chunk edge",
         [&] {
             map->SetTile({-1, -1, 0}, blue);
         },
         kBlue, kBlue},
        {"a cell removed",
         [&] {
             map->SetTile({0, 0, 0}, nullptr);
         },
         Color::Black(), kBlue},
        {"the map cleared and painted again",
         [&] {
             map->ClearAllTiles();
             map->SetTile({0, 0, 0}, green);
         },
         kGreen, Color::Black()},
        {"the renderer's colour",
         [&] {
             mapObject->GetComponent<TilemapRenderer>()->color = {0, 0.5f, 1, 1};
         },
         {0, 0.5f, 0, 1},
         Color::Black()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        const Image img = Render();
        EXPECT_TRUE(PixelIs(img, 112, 88, s.at00));
        EXPECT_TRUE(PixelIs(img, 88, 112, s.atMinus1));
    }
    EXPECT_EQ(system().lastDrawnQuads(), 1u);
}

// A tile map painted before its renderer existed, and a map destroyed under its renderer.
TEST_F(RenderTest, TileChunksOfAMapPaintedEarlyOrDestroyed) {
    SceneObject* mapObject = scene->CreateObject("Floor");
    Tilemap* map = mapObject->AddComponent<Tilemap>();
    auto tile = std::make_shared<TileAsset>();
    tile->color = kGreen;
    map->SetTile({0, 0, 0}, tile);
    mapObject->AddComponent<TilemapRenderer>();
    EXPECT_TRUE(PixelIs(Render(), 108, 92, kGreen));
    SceneObject::Destroy(mapObject);
    scene->FlushDestroys();
    EXPECT_TRUE(PixelIs(Render(), 108, 92, Color::Black()));
}

TEST_F(RenderTest, SteadyFramesAllocateNothing) {
    Sprite::ClearCache();
    SheetFiles files;
    auto sheet = files.Add("Sheet", 32, 16, Color::Red(), R"({"cell": [16, 16]})");
    NullRenderer null(320, 180);
    system().SetRenderer(&null);
    // A tile map of sheet cells, sprites of files and of code, a light, a camera filming into a
    // texture and an overlay camera, and an overlay drawn on top.
    SceneObject* mapObject = scene->CreateObject("Floor");
    Tilemap* map = mapObject->AddComponent<Tilemap>();
    mapObject->AddComponent<TilemapRenderer>()->sortingOrder = -10;
    auto tile = std::make_shared<TileAsset>();
    tile->sprite = "sprites/Sheet#1";
    for (int y = -20; y < 20; ++y)
        for (int x = -20; x < 20; ++x) map->SetTile({x, y, 0}, tile);
    std::vector<SpriteRenderer*> sprites;
    for (int i = 0; i < 200; ++i)
        sprites.push_back(AddSprite({0.01f * static_cast<float>(i), 0, 0},
                                    i % 3 ? sheet : SolidSprite(4, 4, kBlue), i % 7));
    sprites[5]->transform().SetLocalRotation(QuatFromEuler({0, 0, 30}));
    scene->CreateObject("Lamp")->AddComponent<Light2D>();
    SceneObject* mini = scene->CreateObject("Mini");
    mini->AddComponent<Camera>()->targetTexture = std::make_shared<RenderTexture>(64, 64);
    SceneObject* over = scene->CreateObject("Over");
    Camera* overlay = over->AddComponent<Camera>();
    overlay->renderType = CameraRenderType::Overlay;
    camera->cameraStack.push_back(overlay);
    int overlays = 0;
    system().AddOverlay(
        [&overlays, big = std::array<char, 256>{}](Renderer&) { overlays += big[0] + 1; });

    for (int i = 0; i < 3; ++i) scene->RunRender();
    const size_t before = AllocationCount();
    for (int i = 0; i < 5; ++i) {
        camera->transform().SetPosition(
            {0.37f * static_cast<float>(i), -0.2f * static_cast<float>(i), -10});
        sprites[0]->sortingOrder = i;
        sprites[1]->transform().SetPosition({0.1f * static_cast<float>(i), 0, 0});
        scene->RunRender();
    }
    EXPECT_EQ(AllocationCount() - before, 0u);
    EXPECT_EQ(overlays, 8);
    EXPECT_GT(null.stats().quads, 200u);
    system().SetRenderer(renderer.get());
}

// What a frame reads of a sprite is kept between frames; each change made after a frame must
// show in the next one. The sprite (white left half, blue right half, 40 pixels wide) sits at
// the origin under a holder object; each case changes one thing and says what pixels 90 and
// 110 of the middle row then show.
TEST_F(RenderTest, ChangesToADrawnSpriteShowInTheNextFrame) {
    Image halves = Solid(40, 40, Color::White());
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x) {
            uint8_t* p = &halves.rgba[static_cast<size_t>(y * 40 + x) * 4];
            p[0] = p[1] = 0;
        }
    const auto look = Sprite::Create(std::make_shared<Texture>(halves));
    const Color kWhite = Color::White(), kBlack = Color::Black();
    struct Case {
        const char* what;
        std::function<void(SpriteRenderer&, SceneObject& holder)> change;
        Color left, right;
    };
    const Case cases[] = {
        {"nothing", [](SpriteRenderer&, SceneObject&) {}, kWhite, kBlue},
        {"sprite swapped",
         [](SpriteRenderer& r, SceneObject&) { r.sprite = SolidSprite(40, 40, kGreen); }, kGreen,
         kGreen},
        {"sprite cleared", [](SpriteRenderer& r, SceneObject&) { r.sprite = nullptr; }, kBlack,
         kBlack},
        {"colour", [](SpriteRenderer& r, SceneObject&) { r.color = kGreen; }, kGreen, kBlack},
        {"colour made clear", [](SpriteRenderer& r, SceneObject&) { r.color.a = 0; }, kBlack,
         kBlack},
        {"flipped", [](SpriteRenderer& r, SceneObject&) { r.flipX = true; }, kBlue, kWhite},
        {"mirrored by scale",
         [](SpriteRenderer& r, SceneObject&) {
             r.transform().SetLocalScale({-1, 1, 1});
         },
         kBlue, kWhite},
        {"turned half round",
         [](SpriteRenderer& r, SceneObject&) {
             r.transform().SetLocalEulerAngles({0, 0, 180});
         },
         kBlue, kWhite},
        {"moved",
         [](SpriteRenderer& r, SceneObject&) {
             r.transform().SetPosition({0.5f, 0, 0});
         },
         kBlack, kBlack},
        {"holder moved",
         [](SpriteRenderer&, SceneObject& holder) {
             holder.transform().SetPosition({0, 0.5f, 0});
         },
         kBlack, kBlack},
        {"re-parented under a scaled object",
         [this](SpriteRenderer& r, SceneObject& holder) {
             SceneObject* big = scene->CreateObject("Big", &holder.transform());
             big->transform().SetPosition({0.4f, 0, 0});
             big->transform().SetLocalScale({3, 1, 1});
             r.transform().SetParent(&big->transform(), false);
         },
         kWhite, kWhite},
        {"holder turned half round",
         [](SpriteRenderer&, SceneObject& holder) {
             holder.transform().SetLocalEulerAngles({0, 0, 180});
         },
         kBlue, kWhite},
        {"holder mirrored by scale",
         [](SpriteRenderer&, SceneObject& holder) {
             holder.transform().SetLocalScale({-1, 1, 1});
         },
         kBlue, kWhite},
        {"holder re-parented under a moved object",
         [this](SpriteRenderer&, SceneObject& holder) {
             SceneObject* away = scene->CreateObject("Away");
             away->transform().SetPosition({0, -0.5f, 0});
             holder.transform().SetParent(&away->transform(), false);
         },
         kBlack, kBlack},
        {"moved and moved back",
         [](SpriteRenderer& r, SceneObject&) {
             r.transform().SetPosition({0.5f, 0, 0});
             r.transform().SetPosition({0, 0, 0});
         },
         kWhite, kBlue},
        {"object layer left out of the mask",
         [](SpriteRenderer& r, SceneObject&) { r.sceneObject().SetLayer(4); }, kBlack, kBlack},
        {"object layer left out of the mask while clear, then made opaque",
         [this](SpriteRenderer& r, SceneObject&) {
             r.color.a = 0;
             scene->RunRender();
             r.sceneObject().SetLayer(4);
             scene->RunRender();
             r.color.a = 1;
         },
         kBlack, kBlack},
        {"moved while clear, then made opaque",
         [this](SpriteRenderer& r, SceneObject&) {
             r.color.a = 0;
             scene->RunRender();
             r.transform().SetPosition({0.5f, 0, 0});
             scene->RunRender();
             r.color.a = 1;
         },
         kBlack, kBlack},
        {"disabled", [](SpriteRenderer& r, SceneObject&) { r.SetEnabled(false); }, kBlack, kBlack},
        {"disabled and enabled again",
         [](SpriteRenderer& r, SceneObject&) {
             r.SetEnabled(false);
             r.SetEnabled(true);
         },
         kWhite, kBlue},
        {"holder deactivated",
         [](SpriteRenderer&, SceneObject& holder) { holder.SetActive(false); }, kBlack, kBlack},
        {"destroyed",
         [this](SpriteRenderer& r, SceneObject&) {
             Component::Destroy(&r);
             scene->FlushDestroys();
         },
         kBlack, kBlack},
    };
    camera->cullingMask = ~(1u << 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* holder = scene->CreateObject("Holder");
        SceneObject* o = scene->CreateObject("Sprite", &holder->transform());
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = look;
        Image img = Render();
        ASSERT_TRUE(PixelIs(img, 90, 100, kWhite));
        ASSERT_TRUE(PixelIs(img, 110, 100, kBlue));
        c.change(*r, *holder);
        img = Render();
        EXPECT_TRUE(PixelIs(img, 90, 100, c.left));
        EXPECT_TRUE(PixelIs(img, 110, 100, c.right));
        SceneObject::Destroy(holder);
        scene->FlushDestroys();
    }
}

// A renderer switched off or destroyed while a frame is drawn (by an overlay, or between two
// cameras drawn by hand) is left out from then on, and drawing goes on without it.
TEST_F(RenderTest, ARendererRemovedWhileAFrameIsDrawnIsLeftOut) {
    SpriteRenderer* a = AddSprite({-0.5f, 0, 0}, SolidSprite(40, 40, Color::Red()));
    SpriteRenderer* b = AddSprite({0.5f, 0, 0}, SolidSprite(40, 40, kBlue));
    bool drop = true;
    const uint64_t overlay = system().AddOverlay([&](Renderer&) {
        if (!drop) return;
        drop = false;
        Component::Destroy(a);
        b->SetEnabled(false);
    });
    Image img = Render();  // drawn before the overlay ran
    EXPECT_TRUE(PixelIs(img, 50, 100, Color::Red()));
    EXPECT_TRUE(PixelIs(img, 150, 100, kBlue));
    scene->FlushDestroys();
    img = Render();
    EXPECT_TRUE(PixelIs(img, 50, 100, Color::Black()));
    EXPECT_TRUE(PixelIs(img, 150, 100, Color::Black()));
    system().RemoveOverlay(overlay);

    b->SetEnabled(true);
    system().RenderCamera(*camera);
    b->SetEnabled(false);
    system().RenderCamera(*camera);
    renderer->SetTarget(0);
    ASSERT_TRUE(renderer->ReadPixels(img));
    EXPECT_TRUE(PixelIs(img, 150, 100, Color::Black()));
}

// Records the tint of each sprite quad in drawing order; the tests give each renderer its id
// as the red tint.
class OrderRecorder : public NullRenderer {
public:
    using NullRenderer::NullRenderer;
    void DrawBatch(const Quad* quads, size_t count, BlendMode blend) override {
        if (blend == BlendMode::Blend)
            for (size_t i = 0; i < count; ++i) drawn.push_back(static_cast<int>(quads[i].tint.r));
        NullRenderer::DrawBatch(quads, count, blend);
    }
    std::vector<int> drawn;
};

// The drawing order is kept between frames and only mended where renderers come, go or change
// order: after each frame of random changes it must equal a plain sort of the live renderers by
// order in layer, then creation.
TEST_F(RenderTest, DrawingOrderSurvivesRenderersComingGoingAndReordering) {
    OrderRecorder recorder(200, 200);
    system().SetRenderer(&recorder);
    auto look = SolidSprite(4, 4, Color::White());
    std::vector<SpriteRenderer*> all;
    std::mt19937 rng(5);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto add = [&] {
        SpriteRenderer* r = AddSprite({0, 0, 0}, look, static_cast<int>(pick(4)));
        r->color.r = static_cast<float>(all.size());
        all.push_back(r);
    };
    for (int i = 0; i < 40; ++i) add();
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE(frame);
        for (int change = 0; change < 6; ++change) {
            SpriteRenderer* r = all[pick(all.size())];
            switch (pick(5)) {
                case 0:
                    add();
                    break;
                case 1:
                    r->SetEnabled(!r->enabled());
                    break;
                case 2:
                    r->sortingOrder = static_cast<int>(pick(4));
                    break;
                case 3:
                    r->sceneObject().SetActive(!r->sceneObject().activeSelf());
                    break;
                default:
                    break;
            }
        }
        std::vector<SpriteRenderer*> live;
        for (SpriteRenderer* r : all)
            if (r->isActiveAndEnabled()) live.push_back(r);
        std::sort(live.begin(), live.end(), [](SpriteRenderer* x, SpriteRenderer* y) {
            return x->sortingOrder != y->sortingOrder ? x->sortingOrder < y->sortingOrder
                                                      : x->sequence() < y->sequence();
        });
        std::vector<int> expected;
        for (SpriteRenderer* r : live) expected.push_back(static_cast<int>(r->color.r));
        recorder.drawn.clear();
        scene->RunRender();
        ASSERT_EQ(recorder.drawn, expected);
    }
    system().SetRenderer(renderer.get());
}

// Lights are kept in a list that fills the gap of a removed one; the others keep lighting where
// they are, and a moved or re-enabled light lights its new place.
TEST_F(RenderTest, LightsRemovedMovedAndEnabledAgainLightWhereTheyAre) {
    AddSprite({0, 0, 0}, SolidSprite(200, 200, Color::White()));
    std::vector<Light2D*> lights;
    for (float x : {-0.6f, 0.0f, 0.6f}) {
        SceneObject* lamp = scene->CreateObject("Lamp");
        lamp->transform().SetPosition({x, 0, 0});
        lights.push_back(lamp->AddComponent<Light2D>());
        lights.back()->size = 0.2f;
    }
    auto lit = [](const Image& img, int x) { return img.At(x, 100).r > 0.5f; };
    Image img = Render();
    EXPECT_TRUE(lit(img, 40) && lit(img, 100) && lit(img, 160));
    lights[0]->SetEnabled(false);
    img = Render();
    EXPECT_TRUE(!lit(img, 40) && lit(img, 100) && lit(img, 160));
    lights[2]->transform().SetPosition({0, 0.6f, 0});
    img = Render();
    EXPECT_TRUE(!lit(img, 40) && lit(img, 100) && !lit(img, 160));
    EXPECT_TRUE(img.At(100, 40).r > 0.5f);
    // The moved light filled the first one's place; taking it out must find it there.
    lights[0]->SetEnabled(true);
    lights[2]->sceneObject().SetActive(false);
    img = Render();
    EXPECT_TRUE(lit(img, 40) && lit(img, 100) && !lit(img, 160));
    EXPECT_FALSE(img.At(100, 40).r > 0.5f);
}

// A light follows what its holder does after a frame: a move carries it, a turn swings it
// round, a scale brings it closer and leaves its radius as it is.
TEST_F(RenderTest, ALightFollowsItsHolderBetweenFrames) {
    AddSprite({0, 0, 0}, SolidSprite(200, 200, Color::White()));
    SceneObject* holder = scene->CreateObject("Holder");
    SceneObject* lamp = scene->CreateObject("Lamp", &holder->transform());
    lamp->transform().SetLocalPosition({-0.6f, 0, 0});
    lamp->AddComponent<Light2D>()->size = 0.2f;
    auto lit = [](const Image& img, int x, int y) { return img.At(x, y).r > 0.5f; };
    Image img = Render();
    EXPECT_TRUE(lit(img, 40, 100) && !lit(img, 100, 100));
    holder->transform().SetPosition({0.6f, 0, 0});
    img = Render();
    EXPECT_TRUE(!lit(img, 40, 100) && lit(img, 100, 100));
    holder->transform().SetLocalEulerAngles({0, 0, 90});
    img = Render();
    EXPECT_TRUE(!lit(img, 100, 100) && lit(img, 160, 160));
    holder->transform().SetLocalScale({0.5f, 0.5f, 1});
    img = Render();
    EXPECT_TRUE(lit(img, 160, 130) && !lit(img, 160, 160) && !lit(img, 100, 100));
}

}  // namespace

namespace {

// Records where each sprite and light quad is drawn: its centre in target pixels, keyed by the
// sprite's red tint (the tests give each renderer its id) or -1 for a light.
class PlaceRecorder : public NullRenderer {
public:
    using NullRenderer::NullRenderer;
    void DrawBatch(const Quad* quads, size_t count, BlendMode blend) override {
        for (size_t i = 0; i < count; ++i) {
            const Quad& q = quads[i];
            const Vec2 centre{q.dest.x + q.dest.w / 2, q.dest.y + q.dest.h / 2};
            if (blend == BlendMode::Blend) drawn.push_back({static_cast<int>(q.tint.r), centre});
            if (blend == BlendMode::Add) drawn.push_back({-1, centre});
        }
        NullRenderer::DrawBatch(quads, count, blend);
    }
    std::vector<std::pair<int, Vec2>> drawn;
};

}  // namespace

// Sprites and lights are placed again only after their transform reports a change; whatever
// shares a transform, comes back or takes the place a removed one left must still be drawn
// where its own transform stands.
TEST_F(RenderTest, SpritesAndLightsAreDrawnWhereTheirOwnTransformStands) {
    PlaceRecorder recorder(200, 200);
    system().SetRenderer(&recorder);
    const auto look = SolidSprite(20, 20, Color::White());
    // One world unit is 100 pixels and world (0, 0) is pixel (100, 100); y grows downwards.
    auto pixel = [](float x, float y) { return Vec2{(x + 1) * 100, (1 - y) * 100}; };
    struct World {
        SceneObject* lamp = nullptr;  // a sprite (id 1) and a light on one object
        SpriteRenderer* lampSprite = nullptr;
        Light2D* light = nullptr;
        SceneObject* other = nullptr;  // a sprite (id 2) under a parent
        SpriteRenderer* otherSprite = nullptr;
        SceneObject* parent = nullptr;
    };
    struct Case {
        const char* what;
        std::function<void(World&)> change;
        std::vector<std::pair<int, Vec2>> expected;  // in drawing order, lights last
    };
    const Case cases[] = {
        {"the sprite off, the shared transform moved",
         [](World& w) {
             w.lampSprite->SetEnabled(false);
             w.lamp->transform().SetPosition({0.5f, 0, 0});
         },
         {{2, pixel(0.5f, 0.5f)}, {-1, pixel(0.5f, 0)}}},
        {"the light off, the shared transform moved",
         [](World& w) {
             w.light->SetEnabled(false);
             w.lamp->transform().SetPosition({0.5f, 0, 0});
         },
         {{1, pixel(0.5f, 0)}, {2, pixel(0.5f, 0.5f)}}},
        {"moved while off, then on again",
         [](World& w) {
             w.lampSprite->SetEnabled(false);
             w.light->SetEnabled(false);
             w.lamp->transform().SetPosition({0, -0.5f, 0});
             w.lampSprite->SetEnabled(true);
             w.light->SetEnabled(true);
         },
         {{1, pixel(0, -0.5f)}, {2, pixel(0.5f, 0.5f)}, {-1, pixel(0, -0.5f)}}},
        {"a moved sprite destroyed and its place taken by a new one elsewhere",
         [this, &look](World& w) {
             w.lamp->transform().SetPosition({0.5f, 0, 0});
             Component::Destroy(w.lampSprite);
             Component::Destroy(w.light);
             scene->FlushDestroys();
             SceneObject* late = scene->CreateObject("Late");
             late->SetTag("Late");
             late->transform().SetPosition({-0.5f, -0.5f, 0});
             auto* r = late->AddComponent<SpriteRenderer>();
             r->sprite = look;
             r->color.r = 3;
             r->sortingOrder = 2;
         },
         {{2, pixel(0.5f, 0.5f)}, {3, pixel(-0.5f, -0.5f)}}},
        {"the sprite made clear, the shared transform moved",
         [](World& w) {
             w.lampSprite->color.a = 0;
             w.lamp->transform().SetPosition({0.5f, 0, 0});
         },
         {{2, pixel(0.5f, 0.5f)}, {-1, pixel(0.5f, 0)}}},
        {"the light on before its sprite, the shared transform moved",
         [](World& w) {
             w.lampSprite->SetEnabled(false);
             w.light->SetEnabled(false);
             w.light->SetEnabled(true);
             w.lampSprite->SetEnabled(true);
             w.lamp->transform().SetPosition({0, -0.5f, 0});
         },
         {{1, pixel(0, -0.5f)}, {2, pixel(0.5f, 0.5f)}, {-1, pixel(0, -0.5f)}}},
        {"a lit sprite's light taking a removed light's place, then moved",
         [this, &look](World& w) {
             SceneObject* torch = scene->CreateObject("Torch");
             torch->SetTag("Late");
             auto* r = torch->AddComponent<SpriteRenderer>();
             r->sprite = look;
             r->color.r = 4;
             r->sortingOrder = 3;
             torch->AddComponent<Light2D>()->size = 0.2f;
             scene->RunRender();
             Component::Destroy(w.light);
             scene->FlushDestroys();
             torch->transform().SetPosition({-0.5f, 0.5f, 0});
         },
         {{1, pixel(0, 0)},
          {2, pixel(0.5f, 0.5f)},
          {4, pixel(-0.5f, 0.5f)},
          {-1, pixel(-0.5f, 0.5f)}}},
        {"the parent moved after the sprites were read",
         [this](World& w) {
             const uint64_t overlay = system().AddOverlay([&w](Renderer&) {
                 w.parent->transform().SetPosition({-0.5f, 0, 0});
             });
             scene->RunRender();
             system().RemoveOverlay(overlay);
         },
         {{1, pixel(0, 0)}, {2, pixel(0, 0.5f)}, {-1, pixel(0, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.lamp = scene->CreateObject("Lamp");
        w.lampSprite = w.lamp->AddComponent<SpriteRenderer>();
        w.lampSprite->sprite = look;
        w.lampSprite->color.r = 1;
        w.light = w.lamp->AddComponent<Light2D>();
        w.light->size = 0.2f;
        w.parent = scene->CreateObject("Parent");
        w.parent->transform().SetPosition({-1, 0, 0});
        w.other = scene->CreateObject("Other", &w.parent->transform());
        w.other->transform().SetLocalPosition({0.5f, 0.5f, 0});
        w.otherSprite = w.other->AddComponent<SpriteRenderer>();
        w.otherSprite->sprite = look;
        w.otherSprite->color.r = 2;
        w.otherSprite->sortingOrder = 1;
        scene->RunRender();
        w.parent->transform().SetPosition({0, 0, 0});
        c.change(w);
        recorder.drawn.clear();
        scene->RunRender();
        // Orders keep the drawing order fixed: the lamp's sprite, then the other, then a late
        // one; the light quads come after every sprite.
        ASSERT_EQ(recorder.drawn.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(recorder.drawn[i].first, c.expected[i].first) << i;
            EXPECT_NEAR(recorder.drawn[i].second.x, c.expected[i].second.x, 0.01f) << i;
            EXPECT_NEAR(recorder.drawn[i].second.y, c.expected[i].second.y, 0.01f) << i;
        }
        for (SceneObject* o : {w.lamp, w.parent}) SceneObject::Destroy(o);
        for (SceneObject* o : scene->FindAllWithTag("Late")) SceneObject::Destroy(o);
        scene->FlushDestroys();
    }
    system().SetRenderer(renderer.get());
}

namespace {

// Records every sprite quad with the target it is drawn into, keyed by the sprite's red tint
// (the tests give each renderer its id).
class QuadRecorder : public NullRenderer {
public:
    using NullRenderer::NullRenderer;
    void SetTarget(TextureId target) override {
        NullRenderer::SetTarget(target);
        target_ = target;
    }
    void DrawBatch(const Quad* quads, size_t count, BlendMode blend) override {
        if (blend == BlendMode::Blend)
            for (size_t i = 0; i < count; ++i) drawn.push_back({target_, quads[i]});
        NullRenderer::DrawBatch(quads, count, blend);
    }
    std::vector<std::pair<TextureId, Quad>> drawn;

private:
    TextureId target_ = 0;
};

bool SameQuad(const Quad& a, const Quad& b) {
    return a.texture == b.texture && a.source.x == b.source.x && a.source.y == b.source.y &&
           a.source.w == b.source.w && a.source.h == b.source.h && a.dest.x == b.dest.x &&
           a.dest.y == b.dest.y && a.dest.w == b.dest.w && a.dest.h == b.dest.h &&
           a.tint.r == b.tint.r && a.tint.g == b.tint.g && a.tint.b == b.tint.b &&
           a.tint.a == b.tint.a && a.rotation == b.rotation && a.pivot.x == b.pivot.x &&
           a.pivot.y == b.pivot.y && a.flipX == b.flipX && a.flipY == b.flipY;
}

}  // namespace

// Each camera draws the sprites it sees and no other, each exactly as it would be drawn with
// nothing else in the scene: hidden and culled sprites around it, and a second camera seeing
// another part of the crowd, change nothing of its quad.
TEST_F(RenderTest, EachCameraDrawsTheSpritesItSeesAsIfAlone) {
    QuadRecorder recorder(200, 200);
    system().SetRenderer(&recorder);
    // The second camera films x from 0.5 to 1.5 and y from -0.5 to 0.5 into 100 x 100 pixels.
    SceneObject* o = scene->CreateObject("Second");
    o->transform().SetPosition({1, 0, -10});
    Camera* second = o->AddComponent<Camera>();
    second->orthographicSize = 0.5f;
    second->targetTexture = std::make_shared<RenderTexture>(100, 100, 16, "SecondTexture");
    const auto look = SolidSprite(20, 20, Color::White());
    struct Case {
        const char* what;
        Vec3 at;
        std::function<void(SpriteRenderer&)> setUp;
        bool inMain, inSecond;
    };
    const Case cases[] = {
        {"plain", {0, 0, 0}, [](SpriteRenderer&) {}, true, false},
        {"clear", {0.2f, 0, 0}, [](SpriteRenderer& r) { r.color.a = 0; }, false, false},
        {"turned",
         {-0.5f, 0.5f, 0},
         [](SpriteRenderer& r) {
             r.transform().SetLocalEulerAngles({0, 0, 30});
         },
         true,
         false},
        {"without a sprite",
         {0.3f, 0, 0},
         [](SpriteRenderer& r) { r.sprite = nullptr; },
         false,
         false},
        {"mirrored and stretched by scale",
         {0.8f, 0, 0},
         [](SpriteRenderer& r) {
             r.transform().SetLocalScale({-2, 1, 1});
         },
         true,
         true},
        {"flipped", {-0.8f, -0.8f, 0}, [](SpriteRenderer& r) { r.flipY = true; }, true, false},
        {"far away", {50, 50, 0}, [](SpriteRenderer&) {}, false, false},
        {"in the second camera's view alone", {1.3f, 0.1f, 0}, [](SpriteRenderer&) {}, false, true},
        {"tinted and half clear",
         {1.05f, -0.3f, 0},
         [](SpriteRenderer& r) { r.color.g = r.color.a = 0.5f; },
         true,
         true},
    };
    std::vector<SpriteRenderer*> sprites;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SpriteRenderer* r = AddSprite(cases[i].at, look, static_cast<int>(i));
        r->color.r = static_cast<float>(i);
        cases[i].setUp(*r);
        sprites.push_back(r);
    }
    scene->RunRender();
    const auto together = recorder.drawn;
    const TextureId secondTarget = second->targetTexture->Target(recorder);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        for (size_t j = 0; j < sprites.size(); ++j) sprites[j]->SetEnabled(j == i);
        recorder.drawn.clear();
        scene->RunRender();
        std::vector<std::pair<TextureId, Quad>> shown;
        for (const auto& entry : together)
            if (static_cast<size_t>(entry.second.tint.r) == i) shown.push_back(entry);
        const bool expected[] = {cases[i].inSecond, cases[i].inMain};
        ASSERT_EQ(shown.size(), recorder.drawn.size());
        ASSERT_EQ(shown.size(), static_cast<size_t>(expected[0]) + expected[1]);
        for (size_t k = 0; k < shown.size(); ++k) {
            // The camera filming into a texture draws first.
            EXPECT_EQ(shown[k].first, k == 0 && expected[0] ? secondTarget : TextureId{0});
            EXPECT_EQ(shown[k].first, recorder.drawn[k].first);
            EXPECT_TRUE(SameQuad(shown[k].second, recorder.drawn[k].second));
        }
    }
    system().SetRenderer(renderer.get());
}

namespace {

// Records each batch as its quads' textures.
class BatchRecorder : public NullRenderer {
public:
    using NullRenderer::NullRenderer;
    void DrawBatch(const Quad* quads, size_t count, BlendMode blend) override {
        if (blend == BlendMode::Blend) {
            std::vector<TextureId>& batch = batches.emplace_back();
            for (size_t i = 0; i < count; ++i) batch.push_back(quads[i].texture);
        }
        NullRenderer::DrawBatch(quads, count, blend);
    }
    std::vector<std::vector<TextureId>> batches;
};

}  // namespace

// A tile map run drawn between sprites splits their batches where its texture differs, and
// every batch holds quads of one texture, in drawing order.
TEST_F(RenderTest, TileRunsBetweenSpritesSplitTheirBatchesByTexture) {
    BatchRecorder recorder(200, 200);
    system().SetRenderer(&recorder);
    SceneObject* grid = scene->CreateObject("Grid");
    grid->AddComponent<Grid>();
    SceneObject* mapObject = scene->CreateObject("Floor", &grid->transform());
    Tilemap* map = mapObject->AddComponent<Tilemap>();
    mapObject->AddComponent<TilemapRenderer>()->sortingOrder = 5;
    auto tile = std::make_shared<TileAsset>();
    tile->color = kGreen;  // colour alone: drawn without a texture
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) map->SetTile({x, y, 0}, tile);
    auto red = SolidSprite(8, 8, Color::Red());
    auto blue = SolidSprite(8, 8, kBlue);
    AddSprite({0, 0, 0}, red, 1);
    AddSprite({0.1f, 0, 0}, red, 2);
    AddSprite({0.2f, 0, 0}, blue, 6);
    AddSprite({0.3f, 0, 0}, blue, 7);
    AddSprite({0.4f, 0, 0}, red, 8);
    AddSprite({9, 9, 0}, blue, 3);  // culled: the tiles still follow the red run
    scene->RunRender();
    ASSERT_EQ(recorder.batches.size(), 4u);
    const TextureId r = recorder.batches[0].at(0), b = recorder.batches[2].at(0);
    EXPECT_NE(r, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(r, b);
    const std::vector<std::vector<TextureId>> expected = {{r, r}, {0, 0, 0, 0, 0, 0}, {b, b}, {r}};
    EXPECT_EQ(recorder.batches, expected);
    system().SetRenderer(renderer.get());
}
