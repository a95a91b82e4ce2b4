// The window front end: what the renderer draws (read back from the window fixture's frame), the
// window's input, screenshots and the program without a display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "app/screenshot_png.h"
#include "frontend/window/window_app.h"
#include "frontend/window/window_rendering.h"
#include "platform/scene/camera.h"
#include "platform/scene/input.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/particle_effect.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "sandbox/ad_overlay.h"
#include "support/run_program.h"
#include "support/test_scene.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace plovane {
namespace {

// Sets an environment variable for one scope, then puts back what was there.
class ScopedEnv {
  public:
    // A null value means the variable is to be absent for the scope, which is not the same as
    // setting it to an empty string.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string because the pointer from getenv may stop being
        // valid once the environment is changed below.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // An engaged optional means the variable existed, even if empty, so it is set again. A
    // disengaged one means it was absent, so it is removed rather than left behind as an empty
    // string.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // The pointer is kept, not a copy of the name, and the destructor reads it again, so the name
    // must outlive the object. A string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

using test::kRed;
using test::Rgb;
using test::WindowRendering;

TEST_F(WindowRendering, DrawsTheSkyGradientABoxAheadOfTheCameraAndAnImageOverThem) {
    AddCamera({0, 0, 0}, {0, 0, 0});
    AddBox({0, 0, 6}, {1, 1, 1}, {0.1f, 0.8f, 0.1f, 1});
    // A quarter of 960 rows puts the image on rows 0 to 239, so the samples at rows 5, 120 and 230
    // fall on it and the sky samples from row 300 up do not.
    AddImage(AddCanvas(), {0, 0}, {1, 0.25f}, kRed);  // the bottom quarter of the screen
    Render();

    for (Vec2 p : {Vec2{270, 120}, Vec2{5, 5}, Vec2{534, 230}}) ExpectNear(At(p), {255, 0, 0}, 3, "image");
    // Column 20 keeps clear of the box in the middle of the screen, so these rows show bare sky
    // from just above the image nearly to the top.
    for (int y : {300, 600, 955})
        ExpectNear(At(20, y), Expected(SkyAt(y)), 3, "sky at row " + std::to_string(y));
    // The centre of the screen, straight ahead of the camera. The exact shade is left open and
    // green has to dominate instead. Bare sky here would be about (140, 166, 179), which passes
    // the first check but fails both ratios.
    Rgb box = At(270, 480);
    EXPECT_GT(box.g, 100);
    EXPECT_GT(box.g, 2 * box.r);
    EXPECT_GT(box.g, 2 * box.b);
    // The box spans about 2 × atan(0.5 / 5.5) of the 60° view: some 90 of the 960 rows.
    ExpectNear(At(270, 600), Expected(SkyAt(600)), 3, "above the box");
}

// Each sample is a point where a different layer should win. The blue image covers the upper right
// quarter, the red parent the whole screen, the green child the lower left quarter, and the yellow
// sibling columns 135 to 269 of rows 0 to 239.
TEST_F(WindowRendering, StacksUiByCanvasOrderThenChildrenOverParentsAndLaterSiblingsOverEarlier) {
    Node* top = AddCanvas(1);  // made first, drawn last: its sort order is higher
    AddImage(top, {0.5f, 0.5f}, {1, 1}, {0, 0, 1, 1});
    Node* canvas = AddCanvas(0);
    Node* parent = AddImage(canvas, {0, 0}, {1, 1}, kRed);
    AddImage(parent, {0, 0}, {0.5f, 0.5f}, {0, 1, 0, 1});       // child over its parent
    // The anchors are fractions of the parent, which fills the screen here, so they are fractions
    // of the screen too.
    AddImage(parent, {0.25f, 0}, {0.5f, 0.25f}, {1, 1, 0, 1});  // later sibling over the earlier one
    Render();

    ExpectNear(At(400, 700), {0, 0, 255}, 3, "the higher canvas");
    ExpectNear(At(100, 700), {255, 0, 0}, 3, "the parent");
    ExpectNear(At(60, 300), {0, 255, 0}, 3, "the child");
    // This point lies inside the parent, the green child and the yellow sibling at once, so only
    // the right order of all three gives yellow.
    ExpectNear(At(200, 100), {255, 255, 0}, 3, "the later sibling");
}

// Every case has a horizontal band of its own, sampled near the middle of its height, so that each
// one blends with bare sky and with no other case. The button, for instance, spans rows 672 to 767
// and is read at row 720.
TEST_F(WindowRendering, FillsFromTheLeftFadesWithCanvasGroupsAndGreysButtonsThatCannotBePressed) {
    Node* canvas = AddCanvas();
    Node* bar = AddImage(canvas, {0, 0}, {1, 0.1f}, kRed);
    // Half of the 540 columns stay filled, so the edge is at column 270. The samples at columns
    // 100 and 440 lie well to either side of it.
    bar->GetComponent<Image>()->SetFillAmount(0.5f);
    Node* faded = AddImage(canvas, {0, 0.3f}, {1, 0.4f}, {1, 1, 1, 1});
    faded->AddComponent<CanvasGroup>(CanvasGroupDef{.alpha = 0.5f});
    Node* hidden = AddImage(canvas, {0, 0.5f}, {1, 0.6f}, kRed);
    // The child has a visible group alpha of its own, so it would show through if the parent's
    // zero were not applied to descendants as well: 0.6 × 0 = 0.
    AddImage(hidden, {0, 0}, {1, 1}, kRed)->AddComponent<CanvasGroup>(CanvasGroupDef{.alpha = 0.6f});
    hidden->AddComponent<CanvasGroup>(CanvasGroupDef{.alpha = 0});  // hides its whole subtree
    AddImage(canvas, {0, 0.7f}, {1, 0.8f}, {1, 1, 1, 1})->AddComponent<Button>(false);
    AddImage(canvas, {0, 0.85f}, {1, 0.9f}, kRed)->SetActive(false);
    Render();

    ExpectNear(At(100, 48), {255, 0, 0}, 3, "filled part");
    ExpectNear(At(440, 48), Expected(SkyAt(48)), 3, "unfilled part");
    ExpectNear(At(270, 336), Expected(Lerp(SkyAt(336), Color{1, 1, 1, 1}, 0.5f)), 3, "half faded");
    ExpectNear(At(270, 528), Expected(SkyAt(528)), 3, "group alpha 0");
    // A white image on a button that cannot be pressed is expected to be tinted to 0.78 grey and
    // blended half and half with the sky behind it.
    Color grey = Lerp(SkyAt(720), Color{0.78f, 0.78f, 0.78f, 1}, 0.5f);
    ExpectNear(At(270, 720), Expected(grey), 3, "button not interactable");
    ExpectNear(At(270, 835), Expected(SkyAt(835)), 3, "inactive node");
}

// The column takes the full height and 9/16 of it as width, in whole pixels. For 1000 × 600 that
// is 337.5, rounded to 338, which leaves (1000 − 338) / 2 = 331 on the left. A window narrower
// than 9:16 is used whole.
TEST(WindowColumn, AWiderWindowKeepsACentredNineBySixteenColumnAndATallerOneIsAllColumn) {
    struct Case {
        Vec2 drawable;
        Rect column;
    } cases[] = {
        {{540, 960}, {0, 0, 540, 960}},     // the default window
        {{1000, 600}, {331, 0, 338, 600}},  // bars at the sides
        {{1920, 1080}, {656, 0, 608, 1080}},
        {{540, 1400}, {0, 0, 540, 1400}},  // a phone held upright: the whole screen, as the page does
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowApp::ColumnOf(c.drawable), c.column) << c.drawable.x << " x " << c.drawable.y;
}

// The fixture's sprite is a white rounded rectangle stretched to the image's size, so a correct
// tint makes it pure red and its corners stay see-through.
TEST_F(WindowRendering, DrawsSvgSpritesTintedAndUnknownSpritesAsPlainBoxes) {
    Node* canvas = AddCanvas();
    AddImage(canvas, {0, 0}, {1, 0.25f}, kRed, "test/rounded");
    AddImage(canvas, {0, 0.5f}, {1, 0.75f}, kRed, "test/no_such_sprite");
    Render();

    ExpectNear(At(270, 120), {255, 0, 0}, 3, "sprite inside");
    ExpectNear(At(1, 1), Expected(SkyAt(1)), 3, "the sprite's rounded corner");
    ExpectNear(At(270, 1), {255, 0, 0}, 3, "the sprite's straight edge");
    // The image starts at row 480, so this is its outermost corner. Red here shows that the
    // fallback box has square corners, unlike the sprite above.
    ExpectNear(At(1, 481), {255, 0, 0}, 3, "plain box corner");
}

// Counts dark pixels in each ninth of the screen. The ninth named by the alignment must hold ink
// and the other eight next to none, so text that strays or is cut off in the wrong place fails.
TEST_F(WindowRendering, PlacesTextInItsRectangleByItsAlignment) {
    struct Case {
        TextAlignment alignment;
        int column, row;  // the third of the screen where the ink should be; row 0 at the top
    };
    for (Case c : {Case{TextAlignment::UpperLeft, 0, 0}, Case{TextAlignment::MiddleCenter, 1, 1},
                   Case{TextAlignment::LowerRight, 2, 2}}) {
        Node* canvas = AddCanvas();
        Node* n = canvas->CreateChild("Text");
        n->AddComponent<UiRect>(UiRectDef{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}});
        // The string mixes Latin and Chinese glyphs, so both have to be laid out as one piece of
        // text.
        n->AddComponent<Text>(
            TextDef{.text = "Go 你", .fontSize = 80, .color = {0, 0, 0, 1}, .alignment = c.alignment});
        Render();
        int ink[3][3] = {};
        // Rows are read from the bottom while the table counts from the top, hence 959 − y: y = 0
        // gives row 2 and y = 958 gives row 0. Brightness is the sum of three channels, and even
        // the darkest sky, about 357, stays well above the limit of 150.
        for (int y = 0; y < 960; y += 2)
            for (int x = 0; x < 540; x += 2)
                if (Brightness(At(x, y)) < 150) ++ink[(959 - y) / 320][x / 180];
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                bool here = row == c.row && column == c.column;
                EXPECT_EQ(ink[row][column] > 50, here) << "alignment " << int(c.alignment) << ", third "
                                                       << row << "," << column << ": " << ink[row][column];
            }
        // Hides this case's text, or its ink would be counted in the next case's frame.
        canvas->SetActive(false);
    }
}

TEST_F(WindowRendering, OutlinesLightTextSoItReadsOnALightGround) {
    Node* canvas = AddCanvas();
    // The floor's brightness is 245 + 240 + 230 = 715. That lies between the two limits used
    // below, under 300 for the rim and over 750 for white glyphs, so the floor counts as neither.
    AddImage(canvas, {0, 0}, {1, 1}, Color{0.96f, 0.94f, 0.9f, 1});  // a light floor
    Node* n = canvas->CreateChild("Text");
    n->AddComponent<UiRect>(UiRectDef{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}});
    auto* text =
        n->AddComponent<Text>(TextDef{.text = "Hold to build", .fontSize = 80, .color = {1, 1, 1, 1}});
    // Renders afresh on each call, so it sees changes made to the text in between. It searches the
    // 200 middle rows, where the text is expected to sit.
    auto darkPixels = [&] {
        Render();
        int dark = 0;
        for (int y = 380; y < 580; ++y)
            for (int x = 0; x < 540; ++x) dark += Brightness(At(x, y)) < 300;
        return dark;
    };
    EXPECT_GT(darkPixels(), 300) << "white text: a dark rim around its glyphs";
    // Reads the frame left in the fixture by the darkPixels() call above, so this count has to
    // come before the text is disabled and drawn again.
    int white = 0;
    for (int y = 380; y < 580; ++y)
        for (int x = 0; x < 540; ++x) white += Brightness(At(x, y)) > 750;
    EXPECT_GT(white, 300) << "and the glyphs themselves still white";
    text->SetEnabled(false);
    EXPECT_EQ(darkPixels(), 0) << "the rim belongs to the text";
}

TEST_F(WindowRendering, ANewMapSceneComesUpOutOfAShortFade) {
    // The last two scenes share name and number but are separate objects, as when a map is loaded
    // a second time. The fade has to tell them apart.
    Scene first("Map1", 2), next("Map2", 3), again("Map2", 3);
    for (Scene* s : {&first, &next, &again}) s->SetSky({"Test", test::kSkyTop, test::kSkyBottom});
    // Describes and draws one frame of the given scene, then reads a point high in the sky.
    // Render() cannot be used because it draws the fixture's own scene.
    auto skyBrightness = [&](const Scene& scene) {
        app_->renderer().DrawFrame(
            describer_.Describe(scene, f_.engine.scenes().persistentScene(), {540, 960}));
        EXPECT_TRUE(app_->renderer().ReadPixels(pixels_, w_, h_));
        return Brightness(At(270, 900));
    };
    // The unfaded value at row 900, about 62 + 110 + 201 = 373, so a frame that starts dark must
    // stay below 186.
    const int clear = Brightness(Expected(SkyAt(900)));
    skyBrightness(first);
    // Lets a fade into the first map run out, so that the check below sees a settled scene.
    for (int k = 0; k < 30; ++k) skyBrightness(first);
    EXPECT_NEAR(skyBrightness(first), clear, 6) << "a scene that stays shows plainly";
    EXPECT_LT(skyBrightness(next), clear / 2) << "the next map starts dark";
    // This is the second frame of the new map. The comparison further down is made on its ninth,
    // while the final one is made on its thirtieth.
    int fading = skyBrightness(next);
    for (int k = 0; k < 6; ++k) skyBrightness(next);
    EXPECT_GT(skyBrightness(next), fading) << "and brightens";
    for (int k = 0; k < 20; ++k) skyBrightness(next);
    EXPECT_NEAR(skyBrightness(next), clear, 6) << "within a third of a second";
    EXPECT_LT(skyBrightness(again), clear / 2) << "the same map loaded again fades too";
    for (int k = 0; k < 30; ++k) skyBrightness(f_.scene());
    EXPECT_NEAR(skyBrightness(f_.scene()), clear, 6) << "no fade into a scene that is not a map";
}

TEST_F(WindowRendering, DrawsEachShapeInsideItsBox) {
    struct Case {
        MeshShape shape;
        bool fillsTheCorner;  // the top right corner of its box, seen from the front
    };
    Camera* camera = AddCamera({0, 0, 0}, {0, 0, 0});
    for (Case c : {Case{MeshShape::Box, true}, Case{MeshShape::Cylinder, true},
                   Case{MeshShape::Sphere, false}, Case{MeshShape::Capsule, false}}) {
        Node* solid = AddBox({0, 0, 6}, {1, 2, 1}, {0.1f, 0.8f, 0.1f, 1});
        solid->GetComponent<MeshRenderer>()->SetShape(c.shape);
        Render();
        std::string name = "shape " + std::to_string(int(c.shape));
        // The points are taken at z = 5.5, the front face of a solid one unit deep centred at z =
        // 6.
        Vec2 centre = camera->WorldToScreenPoint({0, 0, 5.5f}),
             corner = camera->WorldToScreenPoint({0.4f, 0.85f, 5.5f});
        // Green over twice blue marks the solid. Sky cannot pass: its green is at most 1.5 times
        // its blue, at the bottom row.
        EXPECT_GT(At(centre).g, 2 * At(centre).b) << name;
        EXPECT_EQ(At(corner).g > 2 * At(corner).b, c.fillsTheCorner) << name;
        // Takes this solid out of the scene, since the next one stands in the same place.
        solid->SetActive(false);
    }
}

TEST_F(WindowRendering, DrawsABlobShadowUnderThePlayerThatFadesWithHeight) {
    AddCamera({0, 4, 0}, {35, 0, 0});
    // Found by the MainCamera tag that AddCamera sets.
    Camera* camera = Camera::MainOrNull();
    AddBox({0, -0.5f, 8}, {12, 1, 12}, {0.8f, 0.8f, 0.8f, 1});  // the ground, top at 0
    // The node has a tag and no mesh, so whatever darkens the ground beneath it is the shadow and
    // not the player's own body.
    Node* player = f_.root->CreateChild("Player");
    player->SetTag("Player");
    // Compares the ground 1.5 units to the side with the ground right under the player, both on
    // the same flat top. A positive result means darker underneath, and zero means no shadow at
    // all.
    auto darkening = [&](float height) {
        player->SetPosition({0, height, 6});
        Render();
        return Brightness(At(camera->WorldToScreenPoint({1.5f, 0, 6}))) -
               Brightness(At(camera->WorldToScreenPoint({0, 0, 6})));
    };
    int onTheGround = darkening(0), jumping = darkening(2), high = darkening(6);
    EXPECT_GT(onTheGround, 100);
    EXPECT_GT(jumping, 15);
    EXPECT_LT(jumping, onTheGround - 15);
    EXPECT_EQ(high, 0);
}

TEST_F(WindowRendering, DrawsAWorldSpaceCanvasWhereItStandsInTheWorld) {
    Camera* camera = AddCamera({0, 0, 0}, {0, 0, 0});
    Node* canvas = AddCanvas();
    canvas->GetComponent<Canvas>()->SetWorldSpace(true);
    // The canvas needs a size of its own in the world: 100 units at a scale of 0.01 make one
    // metre, so it spans x from 0.5 to 1.5 and y from 0 to 1 around its position.
    canvas->AddComponent<UiRect>(UiRectDef{.sizeDelta = {100, 100}});
    canvas->SetPosition({1, 0.5f, 5});
    canvas->SetLocalScale({0.01f, 0.01f, 0.01f});  // one metre square
    AddImage(canvas, {0, 0}, {1, 1}, kRed);
    Render();

    ExpectNear(At(camera->WorldToScreenPoint({1, 0.5f, 5})), {255, 0, 0}, 3, "its centre");
    ExpectNear(At(camera->WorldToScreenPoint({1.4f, 0.9f, 5})), {255, 0, 0}, 3, "near its corner");
    // A tenth of a metre past the right edge. The sky is a screen gradient, so the expected colour
    // is taken at the same row as the sample.
    Vec2 beside = camera->WorldToScreenPoint({1.6f, 0.5f, 5});
    ExpectNear(At(beside), Expected(SkyAt(int(beside.y))), 3, "beside it");
}

TEST_F(WindowRendering, TurnsTheMouseAndTheSpaceBarIntoOneFingerWithTheOriginAtTheBottomLeft) {
    Input& input = f_.engine.input();
    // Empties the queue so that the frames below see the test's own events.
    PumpEvents(input);  // whatever the window had queued
    // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a negative
    // number on error. ASSERT_EQ leaves this lambda only, not the whole test.
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union whose motion and button members lay out their coordinates
        // differently, so each type must be filled in through its own member.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
        }
        push(e);
    };
    auto space = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_SPACE;
        push(e);
    };
    // Delivers the queued events first and then runs one engine frame, in which the input's
    // pressed and released flags take effect for the checks that follow.
    auto frame = [&] {
        EXPECT_TRUE(PumpEvents(input));
        f_.Frames(1);
    };

    mouse(SDL_MOUSEBUTTONDOWN, 100, 60);  // window y grows downwards
    frame();
    EXPECT_TRUE(input.held() && input.pressedThisFrame());
    // Row 60 from the top becomes 960 − 60 = 900 from the bottom.
    EXPECT_EQ(input.position(), (Vec2{100, 900}));
    mouse(SDL_MOUSEMOTION, 120, 960 - 300);
    space(SDL_KEYDOWN);  // already held: no second press
    frame();
    EXPECT_TRUE(input.held());
    EXPECT_FALSE(input.pressedThisFrame());
    EXPECT_EQ(input.position(), (Vec2{120, 300}));
    // The mouse and the space bar count as holders of the same finger. It is released when the
    // last of them lets go, not the first.
    mouse(SDL_MOUSEBUTTONUP, 120, 660);  // the space bar still holds it
    frame();
    EXPECT_TRUE(input.held());
    EXPECT_FALSE(input.releasedThisFrame());
    space(SDL_KEYUP);
    frame();
    EXPECT_TRUE(!input.held() && input.releasedThisFrame());
    // A key carries no position, so the press lands where the mouse was last seen.
    space(SDL_KEYDOWN);  // a press at the last pointer position
    frame();
    EXPECT_TRUE(input.held() && input.pressedThisFrame());
    EXPECT_EQ(input.position(), (Vec2{120, 300}));
    space(SDL_KEYUP);
    frame();

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // A quit event makes the pump report that the window should close, where every earlier frame
    // expected true.
    EXPECT_FALSE(PumpEvents(input));
}

TEST_F(WindowRendering, DrawsAPlayingParticleEffectAsDotsOfItsColourUntilItsDurationIsOver) {
    AddCamera({0, 0, 0}, {0, 0, 0});
    Node* burst = f_.root->CreateChild("Burst");
    burst->SetPosition({0, -1, 8});
    auto* effect = burst->AddComponent<ParticleEffect>(ParticleEffectDef{
        .durationSeconds = 1, .count = 150, .speed = 2, .size = 0.3f, .color = {1, 0, 1, 1}});
    auto magentaPixels = [&] {
        Render();
        int n = 0;
        // Reads every second pixel both ways, so each hit stands for about four. The sky's green
        // is at least 102, so it cannot pass the limit of 60.
        for (int y = 0; y < 960; y += 2)
            for (int x = 0; x < 540; x += 2)
                if (Rgb c = At(x, y); c.r > 200 && c.b > 200 && c.g < 60) ++n;
        return n;
    };
    EXPECT_EQ(magentaPixels(), 0) << "before Play()";
    effect->Play();
    f_.Frames(12);  // 0.2 s: spread out, not yet fading
    EXPECT_GT(magentaPixels(), 400);
    // Together with the 12 frames above this makes 72, or 1.2 seconds at 60 frames a second, past
    // the effect's one second.
    f_.Frames(60);
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_EQ(magentaPixels(), 0) << "after its duration";
}

TEST_F(WindowRendering, SendsClicksToTheAdsCloseButtonBeforeTheGameUiAndNoneToTheGameWhileTheAdShows) {
    // Turns the engine's input into button clicks, without which the game's button could not count
    // any.
    EventSystem events(f_.engine);
    Node* cover = AddImage(AddCanvas(), {0, 0}, {1, 1}, kRed);  // a game button under the whole screen
    int gameClicks = 0;
    cover->AddComponent<Button>()->AddClickListener([&] { ++gameClicks; });
    Input& input = f_.engine.input();
    PumpEvents(input);
    // Takes a point with the origin at the bottom left and flips it to window coordinates. Both
    // halves of a click reach the game in one batch before a single frame; the flags leave out one
    // half, to hold a finger down across calls.
    auto click = [&](Vec2 at, bool down = true, bool up = true) {
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            if ((type == SDL_MOUSEBUTTONDOWN && !down) || (type == SDL_MOUSEBUTTONUP && !up)) continue;
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT, e.button.x = int(at.x), e.button.y = 960 - int(at.y);
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        PumpEvents(input);
        f_.Frames(1);
    };
    const Vec2 middle{270, 480};
    const Rect close = FrameDescriber::AdCloseButtonRect({540, 960});

    // A finger already down when the ad opens is lifted away from the game's button: no click.
    click(middle, true, false);
    EXPECT_TRUE(input.held());
    // Only the address of this variable matters: it identifies who opened the ad, and the later
    // call to advance it passes the same one.
    const int owner = 0;
    int closes = 0;
    bool watched = false;
    AdOverlay::Callbacks heard;
    heard.onClosed = [&](bool w) { ++closes, watched = w; };
    ASSERT_TRUE(AdOverlay::_open(&owner, AdFormat::Rewarded, 1, heard));
    // The test queues no release here. Delivering events while the ad shows must by itself lift
    // the finger that went down before.
    PumpEvents(input);
    f_.Frames(1);
    EXPECT_FALSE(input.held());

    click(close.center());  // the countdown runs: no close button yet
    EXPECT_EQ(closes, 0);
    // Uses up the countdown of 1 given when the ad was opened, after which the close button
    // appears.
    AdOverlay::_advance(&owner, 1);
    ASSERT_TRUE(AdOverlay::closeButtonShown());
    Render();
    // Samples 8 pixels in from the button's left edge at mid-height. Near white there, over 700 of
    // 765, ties the drawn button to the rectangle the clicks are aimed at.
    EXPECT_GT(Brightness(At(int(close.x) + 8, int(close.center().y))), 700)
        << "the close button is drawn where it is hit";
    click(middle);
    click({close.x - 20, close.center().y});  // beside the button
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(input.pressedThisFrame() || input.held());
    click(close.center());
    EXPECT_EQ(closes, 1);
    // Closed after the full countdown, so the callback reports the ad as watched.
    EXPECT_TRUE(watched);
    // Covers the whole sequence so far, including the press that the ad interrupted.
    EXPECT_EQ(gameClicks, 0);

    click(middle);  // the ad has gone: the game hears the pointer again
    EXPECT_EQ(gameClicks, 1);
}

TEST_F(WindowRendering, TheBannerStripTakesTheClicksOnItAndTheGameHearsTheRestOfTheScreen) {
    EventSystem events(f_.engine);
    Node* cover = AddImage(AddCanvas(), {0, 0}, {1, 1}, kRed);  // a game button under the whole screen
    int gameClicks = 0;
    cover->AddComponent<Button>()->AddClickListener([&] { ++gameClicks; });
    Input& input = f_.engine.input();
    PumpEvents(input);
    // A full press and release at a point measured from the bottom left, flipped to SDL's downward
    // y and followed by one engine frame.
    auto click = [&](Vec2 at) {
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT, e.button.x = int(at.x), e.button.y = 960 - int(at.y);
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        PumpEvents(input);
        f_.Frames(1);
    };
    const int owner = 0;
    const Rect banner = FrameDescriber::AdBannerRect({540, 960});
    AdOverlay::_setBanner(&owner, true);
    click(banner.center());
    EXPECT_EQ(gameClicks, 0) << "on the banner";
    // Ten pixels above the strip's top edge, still over the button that fills the screen, so the
    // click must reach the game.
    click({banner.center().x, banner.y + banner.height + 10});
    EXPECT_EQ(gameClicks, 1) << "just above it";
    AdOverlay::_setBanner(&owner, false);
    click(banner.center());
    EXPECT_EQ(gameClicks, 2) << "with no banner the bottom strip is the game's";
    AdOverlay::_reset();
}

// Frames are read back bottom row first, while a PNG starts at the top. The writer therefore has
// to swap the rows, and it replaces the alpha of 128 by 255.
TEST(Screenshot, WritesTheFrameTopRowFirstAndOpaque) {
    auto dir = test::MakeTempDir("shot");
    // 2 × 2, bottom row first: bottom red and green, top blue and white, all half transparent.
    std::vector<uint8_t> rgba = {255, 0, 0, 128, 0, 255, 0, 128, 0, 0, 255, 128, 255, 255, 255, 128};
    std::string error;
    ASSERT_TRUE(WriteScreenshotPng(dir / "shot.png", rgba, 2, 2, &error)) << error;
    int w = 0, h = 0, n = 0;
    // Asking for four channels makes the decoded image 2 × 2 × 4 = 16 bytes whatever the file
    // stores, which is the length copied below.
    uint8_t* png = stbi_load((dir / "shot.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    std::vector<uint8_t> read(png, png + 16);
    stbi_image_free(png);
    EXPECT_EQ(read,
              (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}));
    // A missing directory is reported as a failure and not created on the way.
    EXPECT_FALSE(WriteScreenshotPng(dir / "no/such/dir/shot.png", rgba, 2, 2, &error));
    std::filesystem::remove_all(dir);
}

TEST(WindowProgram, SaysInOneLineThatThereIsNoDisplayAndEndsWithStatusOne) {
    // The window fixture may have set SDL_VIDEODRIVER to offscreen for this whole process, and a
    // child process inherits the environment. All three are removed until the end of the test, so
    // that SDL finds nothing to open a window on.
    ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
        driver("SDL_VIDEODRIVER", nullptr);
    auto run = test::RunProgram({"--seconds", "1"});
    EXPECT_EQ(run.exitStatus, 1) << "the window could not be opened";
    EXPECT_EQ(run.err, "plovane: no display; try plovane --headless --autoplay\n");
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace plovane
