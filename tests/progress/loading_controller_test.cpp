/*
 * Runs the loading screen in a small hand-built scene and checks its layout, its progress bar and
 * its cloud motion. LoadingScene supplies two scenes by name, loads the first and runs two frames,
 * so a test starts with the controller already enabled. From there a test either reads the rects
 * at once or steps the engine at 60 frames a second and watches what changes. Screen size is
 * static state, so it is set before the scene is built.
 */
#include "progress/loading_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/services/prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_rect.h"
#include "progress/local_data.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

using test::FunctionSceneSource;

// The loading screen's nodes under a canvas whose rect is `width` reference units wide.
struct LoadingScene {
    Engine engine;
    FunctionSceneSource source;

    explicit LoadingScene(float screenWidth) {
        // Keeps a portrait 9:16 shape: a width of 1080 gives a height of 1920.
        Canvas::SetScreenSize({screenWidth, screenWidth * 16 / 9});
        source.scenes["Loading"] = [](Scene& s) {
            Node* canvas = s.CreateRoot("Canvas");
            canvas->AddComponent<UiRect>();
            canvas->AddComponent<Canvas>();
            // Parents come before their children, because each path looks its parent up in what is
            // already built. "Content/Bg/Rotate" splits at the last slash into the parent
            // "Content/Bg" and the new name "Rotate"; "Logo" has no slash and goes straight under
            // the canvas.
            for (const char* path : {"Logo", "Content", "Content/Bg", "Content/Bg/Rotate", "Content/Cloud",
                                     "Content/Cloud/Cloud1", "Content/Cloud/Cloud2"}) {
                std::string p = path;
                size_t slash = p.rfind('/');
                Node* parent = slash == std::string::npos ? canvas : canvas->FindOrNull(p.substr(0, slash));
                parent->CreateChild(p.substr(slash + 1))->AddComponent<UiRect>();
            }
            Node* progress = canvas->CreateChild("Progress");
            progress->AddComponent<UiRect>();
            Node* handle = progress->CreateChild("Handle Slide Area")->CreateChild("Handle");
            handle->AddComponent<UiRect>();
            progress->AddComponent<Slider>()->SetHandleNode(handle);
            canvas->AddComponent<LoadingController>();
        };
        source.scenes["Map0"] = [](Scene& s) { s.CreateRoot("SceneMap"); };
        engine.scenes().SetSource(&source);
        engine.scenes().RegisterScene("Loading");
        engine.scenes().RegisterScene("Map0");
        engine.scenes().LoadScene("Loading");
        engine.Frame(1 / 60.f);  // loads the scene
        engine.Frame(1 / 60.f);  // first enable
    }
    // The path is relative to the canvas and must exist with a UiRect on its node, since no step
    // checks for null.
    UiRect* Rect(const char* path) {
        return engine.scenes().activeScene()->FindOrNull("Canvas")->FindOrNull(path)->GetComponent<UiRect>();
    }
};

void ExpectVec(Vec2 v, float x, float y) {
    // The expected numbers are rounded to three decimals, so half a unit of the last place is the
    // tolerance.
    EXPECT_NEAR(v.x, x, 5e-4f);
    EXPECT_NEAR(v.y, y, 5e-4f);
}

TEST(LoadingController, LaysTheScreenOutFromACanvasWidthOf1080) {
    LoadingScene s(1080);
    ExpectVec(s.Rect("Logo")->sizeDelta(), 898, 337.019f);
    ExpectVec(s.Rect("Progress")->sizeDelta(), 789.696f, 106.609f);
    ExpectVec(s.Rect("Progress")->anchoredPosition(), 0, 219.996f);
    ExpectVec(s.Rect("Progress/Handle Slide Area/Handle")->sizeDelta(), 128.720f, 27);
    ExpectVec(s.Rect("Content/Bg")->sizeDelta(), 1152.576f, 1102.324f);
    ExpectVec(s.Rect("Content/Bg")->anchoredPosition(), 0, 551.162f);
    ExpectVec(s.Rect("Content/Bg/Rotate")->sizeDelta(), 95.256f, 95.256f);
    ExpectVec(s.Rect("Content/Bg/Rotate")->anchoredPosition(), -373.204f, 282.496f);
    EXPECT_EQ(s.engine.time().targetFrameRate(), 60);
}

TEST(LoadingController, FillsTheSliderIn51StepsThenLoadsTheMap) {
    LoadingScene s(1080);
    Slider* slider = s.engine.scenes().activeScene()->FindOrNull("Progress")->GetComponent<Slider>();
    // The two frames in the constructor have already taken the first step, so the bar does not
    // start at zero here.
    EXPECT_FLOAT_EQ(slider->value(), 0.02f);
    EXPECT_EQ(LocalData::_passlevel.allMap.size(), 75u) << "an empty list is filled with 1 to 75";
    int frames = 0;
    // The limit of 1000 frames ends the loop with a failed check, not a hang, if the map never
    // replaces the loading scene.
    while (s.engine.scenes().activeScene()->name() == "Loading" && frames < 1000) {
        s.engine.Frame(1 / 60.f);
        ++frames;
    }
    EXPECT_EQ(s.engine.scenes().activeScene()->name(), "Map0");
    // 51 waits of three frames from the start frame: the map replaces the loading scene 153 frames on.
    EXPECT_EQ(frames, 153);
}

TEST(LoadingController, TheCloudsDriftAHundredUnitsEachWay) {
    LoadingScene s(1080);
    Vec2 start1 = s.Rect("Content/Cloud/Cloud1")->anchoredPosition();
    Vec2 start2 = s.Rect("Content/Cloud/Cloud2")->anchoredPosition();
    // Cloud1 is followed by its highest x and Cloud2 by its lowest, since they set off in opposite
    // directions. Both are measured from their own start, so the layout of the clouds does not
    // matter.
    float max1 = start1.x, min2 = start2.x;
    for (int i = 0; i < 150; ++i) {
        s.engine.Frame(1 / 60.f);
        max1 = std::max(max1, s.Rect("Content/Cloud/Cloud1")->anchoredPosition().x);
        min2 = std::min(min2, s.Rect("Content/Cloud/Cloud2")->anchoredPosition().x);
    }
    // The flash ease touches its ends between frames; sampled at 60 fps it comes within a few units.
    EXPECT_NEAR(max1 - start1.x, 100, 5);
    // The extra thousandth allows for float rounding only; a real overshoot of the hundred units
    // fails.
    EXPECT_LE(max1 - start1.x, 100.001f);
    EXPECT_NEAR(min2 - start2.x, -100, 5);
    EXPECT_GE(min2 - start2.x, -100.001f);
}

}  // namespace
}  // namespace plovane
