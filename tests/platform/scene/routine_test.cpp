/*
 * Checks that a routine's waits and a component's delayed calls are timed in scaled seconds and
 * end with the component or node they belong to. A test adds a component to a fresh engine, runs
 * one frame, then starts a routine or a delayed call and advances fixed frames of 1/60 s. Waiter
 * notes the frame number at which its wait ended and Caller counts its calls, so timing is checked
 * as exact frame differences.
 */
#include "platform/scene/routine.h"

#include <gtest/gtest.h>

#include "platform/scene/component.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

using test::EngineFixture;

class Waiter : public Component {
  public:
    Routine WaitThenMark(float seconds) {
        co_await WaitSeconds{seconds};
        doneAtFrame = Time::Get().frameCount();
    }
    // -1 is no frame number, so it stands for a wait that has not ended.
    int64_t doneAtFrame = -1;
};

struct WaitCase {
    float timeScale;
    float waitSeconds;
    int64_t expectedFrames;  // frames of 1/60 s after the start frame; -1: never
};

class WaitRule : public testing::TestWithParam<WaitCase> {};

TEST_P(WaitRule, EndsOnTheFirstFrameWithEnoughScaledTime) {
    const WaitCase c = GetParam();
    EngineFixture f;
    f.engine.time().SetTimeScale(c.timeScale);
    auto* w = f.root->AddComponent<Waiter>();
    f.Frames(1);
    // Read before the routine starts, so the difference counts just the frames run after it, even
    // for a wait of 0 s, which gives 1.
    int64_t start = f.engine.time().frameCount();
    w->StartRoutine(w->WaitThenMark(c.waitSeconds));
    // Well past the longest finite case (60 frames), so a mark still at -1 means the wait did not
    // end.
    f.Frames(200);
    if (c.expectedFrames < 0)
        EXPECT_EQ(w->doneAtFrame, -1);
    else
        EXPECT_EQ(w->doneAtFrame - start, c.expectedFrames);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, WaitRule,
                         testing::Values(WaitCase{1, 0.05f, 3},  // three frames of 1/60 s
                                         WaitCase{1, 0.0f, 1},   // at least one frame
                                         WaitCase{1, 1.0f, 60},  //
                                         WaitCase{2, 0.05f, 2},  // 2/60 s per frame: 0.0333 then 0.0667
                                         WaitCase{2, 1.0f, 30},  //
                                         WaitCase{0, 0.0f, -1},  // nothing scaled ends at scale 0
                                         WaitCase{0, 0.05f, -1}));

TEST(Routine, ResumesWhenTheTimeScaleReturnsAfterAPause) {
    EngineFixture f;
    auto* w = f.root->AddComponent<Waiter>();
    f.Frames(1);
    w->StartRoutine(w->WaitThenMark(0.05f));
    f.Frames(1);
    f.engine.time().SetTimeScale(0);
    f.Frames(100);
    EXPECT_EQ(w->doneAtFrame, -1);
    f.engine.time().SetTimeScale(1);
    // Read after the paused frames, which would otherwise enter the difference below.
    int64_t resumeFrom = f.engine.time().frameCount();
    f.Frames(5);
    EXPECT_EQ(w->doneAtFrame - resumeFrom, 2) << "1/60 s was already waited before the pause";
}

TEST(Routine, EndsWithItsOwnerAndNeverTouchesItAgain) {
    EngineFixture f;
    Node* n = f.root->CreateChild("N");
    auto* w = n->AddComponent<Waiter>();
    f.Frames(1);
    w->StartRoutine(w->WaitThenMark(0.1f));
    // Destroyed before the wait of six frames is over; the 20 frames that follow run past the
    // moment it would have resumed.
    f.engine.Destroy(n);
    f.Frames(20);  // the component is gone; resuming would write freed memory (ASan would tell)
    EXPECT_EQ(f.engine.routines().routineCount(), 0);
}

class Caller : public Component {
  public:
    Caller() {
        // This name is the key that Invoke, IsInvoking and CancelInvoke take.
        RegisterOperation("CloseTip", [this] { ++calls; });
    }
    int calls = 0;
};

TEST(DelayedCall, RunsAfterItsDelayAndCanBeCancelled) {
    EngineFixture f;
    auto* c = f.root->AddComponent<Caller>();
    f.Frames(1);
    c->Invoke("CloseTip", 0.5f);
    EXPECT_TRUE(c->IsInvoking("CloseTip"));
    // 0.5 s is 30 frames of 1/60 s: after 29 the call is still due, and the next one runs it.
    f.Frames(29);
    EXPECT_EQ(c->calls, 0);
    f.Frames(1);
    EXPECT_EQ(c->calls, 1);
    EXPECT_FALSE(c->IsInvoking("CloseTip"));

    c->Invoke("CloseTip", 0.5f);
    f.Frames(10);
    c->CancelInvoke("CloseTip");
    f.Frames(60);
    EXPECT_EQ(c->calls, 1);
}

TEST(DelayedCall, EndsWhenItsNodeIsDeactivated) {
    EngineFixture f;
    Node* n = f.root->CreateChild("N");
    auto* c = n->AddComponent<Caller>();
    f.Frames(1);
    c->Invoke("CloseTip", 0.1f);
    // Reactivated with no frame between, so the call has to be dropped by the deactivation itself,
    // not just held back while the node is inactive.
    n->SetActive(false);
    n->SetActive(true);
    f.Frames(30);
    EXPECT_EQ(c->calls, 0);
}

}  // namespace
}  // namespace plovane
