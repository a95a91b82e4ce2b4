/*
 * Drives the engine frame by frame and checks what it calls, in which order, and when things die.
 * Small components write their callbacks to the shared g_log or count them, and the tests compare
 * that record after a known number of frames. Scenes and templates come from a
 * FunctionSceneSource, which must be set on the engine before anything is loaded or instantiated
 * by name. Destruction is requested first and carried out at the end of a frame, so tests keep a
 * Handle wherever the object may be gone when they look again.
 */
#include "platform/scene/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/time.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

using test::EngineFixture;
using test::FunctionSceneSource;

// Shared by the whole file and not reset between tests, so a test that compares its contents has
// to clear it first.
std::vector<std::string> g_log;

// Logs lifecycle calls by name but only counts frames and physics steps. This keeps the exact log
// comparisons independent of how many frames a test runs.
class Recorder : public Component {
  public:
    explicit Recorder(std::string name) : name_(std::move(name)) {}
    void OnCreate() override { g_log.push_back(name_ + ".create"); }
    void OnEnable() override { g_log.push_back(name_ + ".enable"); }
    void OnStart() override { g_log.push_back(name_ + ".start"); }
    void OnFrame() override { ++frames; }
    void OnPhysicsStep() override { ++steps; }
    void OnDisable() override { g_log.push_back(name_ + ".disable"); }
    void OnDestroy() override { g_log.push_back(name_ + ".destroy"); }
    int frames = 0;
    int steps = 0;

  private:
    std::string name_;
};

TEST(Engine, CreatesEveryComponentOfALoadedSceneBeforeStartingAny) {
    g_log.clear();
    Engine engine;
    FunctionSceneSource source;
    source.scenes["Level"] = [](Scene& s) {
        s.CreateRoot("A")->AddComponent<Recorder>("a");
        s.CreateRoot("B")->AddComponent<Recorder>("b");
    };
    engine.scenes().SetSource(&source);
    engine.scenes().RegisterScene("Level");
    engine.scenes().LoadScene("Level");
    engine.Frame(1 / 60.f);
    // Both creates come before the first enable, so a component being enabled can count on the
    // others of its scene having been created. No start appears in the frame that loads the scene.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.create", "b.create", "a.enable", "b.enable"}));
    engine.Frame(1 / 60.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.create", "b.create", "a.enable", "b.enable", "a.start",
                                               "b.start"}));
}

TEST(Engine, RunsPhysicsInFixedStepsOfTwentyMillisecondsOfScaledTime) {
    EngineFixture f;
    auto* r = f.root->AddComponent<Recorder>("r");
    f.Frames(1, 0.1f);  // the first frame starts the component, then steps
    // 0.1 s of frame time holds five steps of 0.02 s.
    EXPECT_EQ(r->steps, 5);
    f.engine.time().SetTimeScale(2);
    f.Frames(1, 0.1f);
    // At double speed 0.1 s becomes 0.2 s, which is ten steps due, but the cap lets eight run.
    EXPECT_EQ(r->steps, 5 + 8) << "at most eight steps a frame";
    f.engine.time().SetTimeScale(0);
    f.Frames(3, 0.1f);
    // Scaled time stands still, and the two steps cut off by the cap are not made up later, so the
    // total stays 5 + 8 = 13.
    EXPECT_EQ(r->steps, 13);
    // One, one and three frames: OnFrame runs even while the time scale is zero.
    EXPECT_EQ(r->frames, 5);
}

TEST(Engine, DeactivatingANodeDisablesItsComponentsAndEndsTheirRoutines) {
    g_log.clear();
    EngineFixture f;
    Node* panel = f.root->CreateChild("Panel");
    auto* r = panel->AddComponent<Recorder>("p");
    int resumed = 0;
    // The counter is a parameter rather than a capture because a coroutine frame keeps its
    // parameters, while captures stay in the lambda object, which would have to outlive the
    // suspended routine. The loop has no exit, so the routine can only be ended from outside.
    auto routine = [](int& counter) -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++counter;
        }
    };
    r->StartRoutine(routine(resumed));
    f.Frames(2);
    // The routine was started between frames, so the very next frame already resumes it once.
    EXPECT_EQ(resumed, 2);
    panel->SetActive(false);
    f.Frames(3);
    EXPECT_EQ(resumed, 2);
    EXPECT_EQ(g_log.back(), "p.disable");
    panel->SetActive(true);
    // No frame has run since SetActive, so enabling happens within the call itself.
    EXPECT_EQ(g_log.back(), "p.enable");
    // Turning the node on again does not bring back the routine that ended with the deactivation.
    EXPECT_EQ(f.engine.routines().routineCount(), 0);
}

TEST(Engine, DestroyingAComponentsNodeRunsDisableThenDestroyAtTheEndOfTheFrame) {
    g_log.clear();
    EngineFixture f;
    Node* n = f.root->CreateChild("N");
    // The node and its component are freed during the test, so the later check goes through a
    // handle and not a raw pointer.
    Handle<Component> h(n->AddComponent<Recorder>("n"));
    f.Frames(1);
    // Drops the create, enable and start entries, leaving only what destruction adds.
    g_log.clear();
    f.engine.Destroy(n);
    // Destroy only marks the node; not even the disable call comes before the frame runs.
    EXPECT_TRUE(g_log.empty());
    f.Frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"n.disable", "n.destroy"}));
    EXPECT_FALSE(h.IsValid());
}

TEST(Engine, BackgroundLoadHoldsActivationUntilAllowed) {
    Engine engine;
    FunctionSceneSource source;
    source.scenes["First"] = [](Scene& s) { s.CreateRoot("One"); };
    source.scenes["Second"] = [](Scene& s) { s.CreateRoot("Two"); };
    engine.scenes().SetSource(&source);
    engine.scenes().RegisterScene("First");
    engine.scenes().RegisterScene("Second");
    engine.scenes().LoadScene("First");
    engine.Frame(1 / 60.f);
    // Build indices follow the order of registration: First is 0 and Second is 1.
    ASSERT_EQ(engine.scenes().activeSceneBuildIndex(), 0);

    auto load = engine.scenes().LoadSceneAsync("Second");
    EXPECT_FLOAT_EQ(load->progress(), 0);
    for (int i = 0; i < 10; ++i) engine.Frame(1 / 60.f);
    // Nothing has allowed activation yet, so progress rests at 0.9 however many frames pass, and
    // the first scene stays active.
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(engine.scenes().activeScene()->name(), "First");

    load->allowSceneActivation = true;
    // With the content already loaded, a single frame is enough to swap the scenes.
    engine.Frame(1 / 60.f);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(engine.scenes().activeScene()->name(), "Second");
    EXPECT_EQ(engine.scenes().activeSceneBuildIndex(), 1);
    EXPECT_NE(engine.scenes().activeScene()->FindOrNull("Two"), nullptr);
}

TEST(Engine, NodesKeptAcrossLoadsSurviveASceneLoad) {
    Engine engine;
    FunctionSceneSource source;
    source.scenes["A"] = [](Scene& s) { s.CreateRoot("Local")->AddComponent<Recorder>("l"); };
    source.scenes["B"] = [](Scene& s) { s.CreateRoot("Other"); };
    engine.scenes().SetSource(&source);
    engine.scenes().RegisterScene("A");
    engine.scenes().RegisterScene("B");
    engine.scenes().LoadScene("A");
    engine.Frame(1 / 60.f);
    Node* kept = engine.scenes().activeScene()->CreateRoot("Kept");
    auto* recorder = kept->AddComponent<Recorder>("k");
    // Has to come before the next load. Local, in the same scene, is not marked and serves as the
    // contrast: it goes with scene A.
    engine.scenes().KeepAcrossLoads(kept);
    Handle<Node> local(engine.scenes().activeScene()->FindOrNull("Local"));
    engine.scenes().LoadScene("B");
    engine.Frame(1 / 60.f);
    EXPECT_FALSE(local.IsValid());
    EXPECT_TRUE(Handle<Node>(kept).IsValid());
    int before = recorder->frames;
    engine.Frame(1 / 60.f);
    EXPECT_EQ(recorder->frames, before + 1) << "a kept node keeps getting frames";
}

TEST(Engine, TemplatesInstantiateUnderAParentAndComeAlive) {
    g_log.clear();
    EngineFixture f;
    FunctionSceneSource source;
    source.templates["Coin"] = [] {
        auto n = std::make_unique<Node>("Coin");
        n->AddComponent<Recorder>("coin");
        return n;
    };
    f.engine.scenes().SetSource(&source);
    // The parent is active in a running scene, so create and enable are called before this
    // returns. Start is missing from the log below because no frame has run yet.
    Node* coin = f.engine.scenes().InstantiateTemplate("Coin", f.root);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->parent(), f.root);
    EXPECT_EQ(g_log, (std::vector<std::string>{"coin.create", "coin.enable"}));
    EXPECT_EQ(f.engine.scenes().InstantiateTemplate("Missing", f.root), nullptr);

    // An instance destroyed in the frame it was made is gone after that frame's flush.
    Handle<Node> handle(coin);
    Handle<Recorder> recorder(coin->GetComponent<Recorder>());
    f.engine.Destroy(coin);
    EXPECT_TRUE(handle.IsValid()) << "destruction waits for the end of the frame";
    f.Frames(1);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_FALSE(recorder.IsValid());
    EXPECT_EQ(f.root->childCount(), 0);
    EXPECT_EQ(g_log.back(), "coin.destroy");
}

// Log their name from the one pass they override.
class FrameOnly : public Component {
  public:
    explicit FrameOnly(std::string name) : name_(std::move(name)) {}
    void OnFrame() override { g_log.push_back(name_ + ".frame"); }

  private:
    std::string name_;
};
class StepOnly : public Component {
  public:
    explicit StepOnly(std::string name) : name_(std::move(name)) {}
    void OnPhysicsStep() override { g_log.push_back(name_ + ".step"); }

  private:
    std::string name_;
};
// Has no OnFrame of its own; it checks that an override inherited from a base class still puts the
// component in the frame pass.
class InheritsFrame : public FrameOnly {
  public:
    using FrameOnly::FrameOnly;
};
class Idle : public Component {};

TEST(Engine, EachPassVisitsTheComponentsThatOverrideItInCreationOrderWhileEnabled) {
    // Which passes a type takes part in is known at compile time, so these fail the build and not
    // the run.
    static_assert(!OverridesOnFrame<Idle>() && !OverridesOnPhysicsStep<Idle>());
    static_assert(OverridesOnFrame<InheritsFrame>() && !OverridesOnPhysicsStep<InheritsFrame>());
    g_log.clear();
    EngineFixture f;
    f.root->AddComponent<StepOnly>("s1");
    auto* f1 = f.root->AddComponent<FrameOnly>("f1");
    auto* idle = f.root->AddComponent<Idle>();
    f.root->CreateChild("Child")->AddComponent<InheritsFrame>("f2");
    f.root->AddComponent<StepOnly>("s2");
    EXPECT_FALSE(idle->runsOnFrame() || idle->runsOnPhysicsStep());
    // A frame exactly one fixed step long gives one physics step, so each pass shows up once per
    // frame in the log.
    f.Frames(1, Time::kFixedDeltaTime);
    // The whole step pass precedes the frame pass, although s2 was added after f1 and f2. Within a
    // pass, creation order decides.
    EXPECT_EQ(g_log, (std::vector<std::string>{"s1.step", "s2.step", "f1.frame", "f2.frame"}));
    g_log.clear();
    f1->SetEnabled(false);
    f.Frames(1, Time::kFixedDeltaTime);
    // Once enabled again, f1 returns to its place ahead of f2 instead of joining at the end.
    f1->SetEnabled(true);
    // The child is only marked here, so f2 still gets its OnFrame in the next frame and is missing
    // from the one after.
    f.engine.Destroy(f.root->FindOrNull("Child"));
    f.Frames(1, Time::kFixedDeltaTime);
    f.Frames(1, Time::kFixedDeltaTime);
    EXPECT_EQ(g_log, (std::vector<std::string>{"s1.step", "s2.step", "f2.frame",              // f1 disabled
                                               "s1.step", "s2.step", "f1.frame", "f2.frame",  // f2 goes now
                                               "s1.step", "s2.step", "f1.frame"}));
}

// Engine states that note when they go, and a component that reads one as its scene is torn down.
struct FirstState {
    std::vector<std::string>* gone = nullptr;
    ~FirstState() {
        // A state whose list was not set goes silently. The nested engine's SecondState below
        // relies on the same check.
        if (gone) gone->push_back("first");
    }
};
struct SecondState {
    std::vector<std::string>* gone = nullptr;
    int value = 0;
    ~SecondState() {
        if (gone) gone->push_back("second");
    }
};
class ReadsStateOnDestroy : public Component {
  public:
    std::vector<std::string>* gone = nullptr;
    void OnDestroy() override {
        gone->push_back("component sees " + std::to_string(Engine::Current().state<SecondState>().value));
    }
};

TEST(Engine, OwnsOneStateOfEachTypeAndDropsThemAfterItsScenesNewestFirst) {
    // Declared outside the block because destructors write to it while the fixture is torn down.
    std::vector<std::string> gone;
    {
        EngineFixture f;
        EXPECT_EQ(f.engine.stateOrNull<FirstState>(), nullptr) << "made on first use only";
        // First use creates the state, so these two lines also fix the creation order that
        // teardown reverses.
        f.engine.state<FirstState>().gone = &gone;
        f.engine.state<SecondState>().gone = &gone;
        f.engine.state<SecondState>().value = 7;
        EXPECT_EQ(&f.engine.state<SecondState>(), f.engine.stateOrNull<SecondState>()) << "one of each";
        f.root->AddComponent<ReadsStateOnDestroy>()->gone = &gone;
        {
            Engine inner;  // a nested engine is a world of its own
            EXPECT_EQ(inner.stateOrNull<SecondState>(), nullptr);
            // While inner lives it is the current engine, so this makes a new SecondState there
            // with the default 0 and leaves the outer 7 untouched.
            EXPECT_EQ(Engine::Current().state<SecondState>().value, 0);
        }
        // The end of the inner engine makes the outer one current again.
        EXPECT_EQ(&Engine::Current(), &f.engine);
        EXPECT_EQ(Engine::Current().state<SecondState>().value, 7);
    }
    // The component still reads 7 because scenes are torn down before states. SecondState was made
    // last and goes first.
    EXPECT_EQ(gone, (std::vector<std::string>{"component sees 7", "second", "first"}));
    EXPECT_FALSE(Engine::HasCurrent());
}

}  // namespace
}  // namespace plovane
