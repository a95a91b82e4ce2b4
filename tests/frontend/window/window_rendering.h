// The window fixture of the renderer tests: one window under SDL's offscreen video driver (llvmpipe)
// for the whole suite, scenes built in code drawn into a 540 × 960 frame and read back. The suite is
// skipped where SDL cannot make a GLES 3 context.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/window_input.h"
#include "frame/frame_describer.h"
#include "frontend/window/window_app.h"
#include "platform/scene/camera.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "sandbox/ad_overlay.h"
#include "support/run_program.h"
#include "support/test_scene.h"

namespace plovane::test {

constexpr Color kSkyTop{0.2f, 0.4f, 0.8f, 1};
constexpr Color kSkyBottom{0.9f, 0.9f, 0.6f, 1};
constexpr Color kRed{1, 0, 0, 1};

struct Rgb {
    int r, g, b;
};

class WindowRendering : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Test art of its own, so that the game's art can change freely.
        contentDir_ = new std::filesystem::path(test::MakeTempDir("window-art"));
        std::filesystem::create_directories(*contentDir_ / "art/test");
        std::ofstream(*contentDir_ / "art/test/rounded.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="40" viewBox="0 0 100 40" )"
               R"(preserveAspectRatio="none"><rect width="100" height="40" rx="12" fill="#fff"/></svg>)";
        setenv("SDL_VIDEODRIVER", "offscreen", 0);  // an explicit choice (say x11 under Xvfb) stays
        app_ = new WindowApp(*contentDir_);
        std::string error;
        if (app_->Open(WindowDef{.fitToScreen = false}, &error) != WindowOpenResult::Opened) {
            skipReason_ = new std::string(error);
            delete app_;
            app_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
        std::filesystem::remove_all(*contentDir_);
        delete contentDir_;
    }

    void SetUp() override {
        if (!app_) GTEST_SKIP() << "SDL cannot make a GLES 3 context here: " << *skipReason_;
        ASSERT_EQ(app_->drawableSize(), (Vec2{540, 960}));
        Canvas::SetScreenSize({540, 960});
        f_.scene().SetSky({"Test", kSkyTop, kSkyBottom});
    }
    void TearDown() override { AdOverlay::_reset(); }

    FrameDescriber describer_;  // what the game hands the renderer, frame by frame
    WindowInput windowInput_;   // the window's events to the ad on screen, else to the game

    /// Feeds the window's pending events to the ad on screen, else to `input`; false once the window
    /// has been asked to close.
    bool PumpEvents(Input& input) {
        const std::vector<PlvInputEvent> events = app_->PumpEvents();
        return windowInput_.Deliver(events.data(), uint32_t(events.size()), input, app_->drawableSize());
    }

    Node* AddCanvas(int sortOrder = 0) {
        Node* c = f_.root->CreateChild("Canvas");
        c->AddComponent<Canvas>(sortOrder);
        return c;
    }
    /// An image filling the anchors' part of its parent (fractions of the parent rect).
    Node* AddImage(Node* parent, Vec2 anchorMin, Vec2 anchorMax, Color color,
                   const std::string& sprite = "") {
        Node* n = parent->CreateChild("Image");
        n->AddComponent<UiRect>(
            UiRectDef{.anchorMin = anchorMin, .anchorMax = anchorMax, .sizeDelta = {0, 0}});
        n->AddComponent<Image>(ImageDef{.sprite = sprite, .color = color});
        return n;
    }
    Camera* AddCamera(Vec3 position, Vec3 euler) {
        Node* n = f_.root->CreateChild("Camera");
        n->SetTag("MainCamera");
        n->SetPosition(position);
        n->SetEulerAngles(euler);
        return n->AddComponent<Camera>();
    }
    Node* AddBox(Vec3 position, Vec3 size, Color color) {
        Node* n = f_.root->CreateChild("Box");
        n->SetPosition(position);
        n->AddComponent<MeshRenderer>(MeshRendererDef{.size = size, .color = color});
        return n;
    }

    void Render() {
        app_->renderer().DrawFrame(
            describer_.Describe(f_.scene(), f_.engine.scenes().persistentScene(), {540, 960}));
        ASSERT_TRUE(app_->renderer().ReadPixels(pixels_, w_, h_));
        ASSERT_EQ(w_, 540);
        ASSERT_EQ(h_, 960);
    }
    /// The drawn colour at screen pixel (x, y), origin bottom-left.
    Rgb At(int x, int y) const {
        const uint8_t* p = &pixels_[(size_t(y) * w_ + x) * 4];
        return {p[0], p[1], p[2]};
    }
    Rgb At(Vec2 p) const { return At(int(p.x), int(p.y)); }
    static Rgb Expected(Color c) {
        return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
    }
    /// The sky's gradient at row y.
    static Color SkyAt(int y) { return Lerp(kSkyBottom, kSkyTop, (float(y) + 0.5f) / 960); }
    static void ExpectNear(Rgb actual, Rgb expected, int tolerance, const std::string& where) {
        EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
        EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
        EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
    }
    static int Brightness(Rgb c) { return c.r + c.g + c.b; }

    static inline WindowApp* app_ = nullptr;
    static inline std::string* skipReason_ = nullptr;
    static inline std::filesystem::path* contentDir_ = nullptr;
    EngineFixture f_;
    std::vector<uint8_t> pixels_;
    int w_ = 0, h_ = 0;
};

}  // namespace plovane::test
