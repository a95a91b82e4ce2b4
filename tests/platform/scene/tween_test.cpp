/*
 * Checks how tweens and sequences move values, fire callbacks, loop, reverse and die. A tween
 * reads its start through a getter and writes through a setter, and time passes for it through the
 * manager's Advance, mostly called by Frames. Tests hold handles, not pointers, and look the tween
 * up again for each use, since it may have been killed or its slot given to another. Values are
 * checked at moments chosen so that the expected number follows from the start, the end and the
 * share of time elapsed.
 */
#include "platform/scene/tween.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/tween_manager.h"

namespace plovane {
namespace {

// One animated float, as a node's alpha or local x would be, and the manager that moves it.
class TweenTest : public testing::Test {
  protected:
    // Both lambdas work on the fixture's members, so several tweens made here drive the same
    // value. Counting setter calls shows that a tween did nothing even when the value alone could
    // not tell.
    TweenHandle FloatTo(float end, float seconds, TweenTarget target = {}) {
        return tweens.To<float>([this] { return value; },
                                [this](float v) {
                                    value = v;
                                    ++setterCalls;
                                },
                                end, seconds, std::move(target));
    }
    // With linear ease the expected values are plain fractions of the way; the default ease would
    // be at 7.5 of 10 after half the time.
    TweenHandle LinearTo(float end, float seconds) {
        TweenHandle h = FloatTo(end, seconds);
        Get(h).SetEase(Ease::Linear);
        return h;
    }
    Tween& Get(TweenHandle h) {
        Tween* tween = tweens.Resolve(h);
        // Throwing ends the test with a message instead of a null dereference when a tween died
        // earlier than expected.
        if (tween == nullptr) throw std::runtime_error("the tween is gone");
        return *tween;
    }
    // Frames of 0.25 s: sums stay exact in binary floating point.
    void Frames(int count, float seconds = 0.25f) {
        // The first argument is scaled time and the second unscaled. Both get the same step here,
        // so a test that needs them to differ calls Advance itself.
        for (int i = 0; i < count; ++i) tweens.Advance(seconds, seconds);
    }

    TweenManager tweens;
    float value = 0;
    int setterCalls = 0;
    int completions = 0;
};

TEST_F(TweenTest, ALinearTweenIsHalfWayAfterHalfItsDuration) {
    LinearTo(10, 2);
    Frames(4);
    EXPECT_FLOAT_EQ(value, 5);
}

TEST_F(TweenTest, MovesVectorsAndColoursComponentByComponent) {
    Vec2 anchored{10, 20};
    Vec3 scale{1, 1, 1};
    Color tint{1, 1, 1, 0};
    auto linear = [&](TweenHandle h) { Get(h).SetEase(Ease::Linear); };
    linear(tweens.To<Vec2>([&] { return anchored; }, [&](Vec2 v) { anchored = v; }, Vec2{110, 20}, 1));
    linear(tweens.To<Vec3>([&] { return scale; }, [&](Vec3 v) { scale = v; }, Vec3{1.2f, 1.2f, 1.2f}, 1));
    linear(tweens.To<Color>([&] { return tint; }, [&](Color c) { tint = c; }, Color{1, 1, 1, 0.5f}, 1));
    // Half of the 1 s duration: x is 10 + 100 / 2 = 60 and alpha 0.5 / 2 = 0.25, while parts whose
    // start equals their end, such as y and red, stay put.
    Frames(2);
    EXPECT_FLOAT_EQ(anchored.x, 60);
    EXPECT_FLOAT_EQ(anchored.y, 20);
    EXPECT_FLOAT_EQ(scale.z, 1.1f);
    EXPECT_FLOAT_EQ(tint.a, 0.25f);
    EXPECT_FLOAT_EQ(tint.r, 1);
    Frames(2);
    EXPECT_EQ(anchored, (Vec2{110, 20}));
    EXPECT_EQ(tint, (Color{1, 1, 1, 0.5f}));
}

TEST_F(TweenTest, TheDefaultEaseIsOutQuad) {
    FloatTo(10, 1);
    Frames(2);
    // Out-quad at half time is 1 − (1 − 0.5)² = 0.75, so 7.5 of 10.
    EXPECT_FLOAT_EQ(value, 7.5f);
}

TEST_F(TweenTest, SetsTheEndExactlyThenCompletesOnceAndIsKilled) {
    value = 0.13f;  // 0.13 + (2.22 − 0.13) · 1 rounds to just above 2.22
    TweenHandle h = FloatTo(2.22f, 0.5f);
    float valueSeenByCallback = -1;
    // The value is copied inside the callback to prove that the end is written before completion
    // is reported.
    Get(h).OnComplete([&] {
        valueSeenByCallback = value;
        ++completions;
    });
    Frames(40, 1.0f / 60);  // runs past the end in frames that never sum to it exactly
    EXPECT_EQ(value, 2.22f);
    EXPECT_EQ(valueSeenByCallback, 2.22f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.Resolve(h), nullptr);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, WaitsItsDelayThenStartsFromTheValueThenAndUsesTheRestOfTheFrame) {
    TweenHandle h = LinearTo(10, 1);
    Get(h).SetDelay(0.3f);
    // 0.25 s is still inside the delay, and the setter must not run at all while waiting, or it
    // would overwrite the change made next.
    Frames(1);
    EXPECT_EQ(setterCalls, 0);
    value = 4;  // moved by someone else while the tween waits
    Frames(1);  // 0.2 s past the delay
    // The start is taken when the delay ends, so it is 4, not 0. The delay used 0.05 s of this
    // frame and the other 0.2 s moves the value to 5.2; 0.3 is not exact in binary, hence the
    // tolerance.
    EXPECT_NEAR(value, 4 + 6 * 0.2f, 1e-4f);
    Frames(4);
    EXPECT_EQ(value, 10);
}

TEST_F(TweenTest, RunsItsLoopsAndCompletesOnlyAfterTheLast) {
    struct Case {
        LoopType type;
        float at1_25s;
        float atEnd;
    };
    // After 1.25 s both are a quarter into the second loop: Yoyo is on its way back at 10 − 2.5
    // and ends at 0, Restart has begun again at 2.5 and ends at 10.
    for (Case c : {Case{LoopType::Yoyo, 7.5f, 0}, Case{LoopType::Restart, 2.5f, 10}}) {
        value = 0;
        completions = 0;
        TweenHandle h = LinearTo(10, 1);
        Get(h).SetLoops(2, c.type).OnComplete([&] { ++completions; });
        Frames(4);
        // Exactly on the boundary the value is the end of the first loop, for Restart too, and not
        // yet the start of the second.
        EXPECT_EQ(value, 10);
        EXPECT_EQ(completions, 0);
        Frames(1);
        EXPECT_FLOAT_EQ(value, c.at1_25s);
        Frames(3);
        EXPECT_EQ(value, c.atEnd);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(tweens.Resolve(h), nullptr);
    }
}

TEST_F(TweenTest, AnEndlessYoyoKeepsSwingingAndNeverCompletes) {
    TweenHandle h = LinearTo(10, 1);
    Get(h).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
    Frames(401);  // 100 legs, then a quarter into an outward leg
    EXPECT_FLOAT_EQ(value, 2.5f);
    Frames(4);  // a quarter into the way back
    EXPECT_FLOAT_EQ(value, 7.5f);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(Get(h).IsPlaying());
    Get(h).Complete();  // endless: nothing to complete
    EXPECT_TRUE(Get(h).IsPlaying());
}

TEST_F(TweenTest, AKeptPanelTweenOpensAndClosesTwice) {
    value = 0.2f;  // the panel's closed scale
    int rewinds = 0;
    TweenHandle h = LinearTo(1, 0.5f);
    // Without SetAutoKill(false) the first completion would kill the tween and the next Get would
    // throw. Paused before any frame, it sets nothing until it is played.
    Get(h).SetAutoKill(false).Pause().OnComplete([&] { ++completions; }).OnRewind([&] { ++rewinds; });
    Frames(4);
    EXPECT_EQ(setterCalls, 0);
    for (int cycle = 1; cycle <= 2; ++cycle) {
        Get(h).PlayForward();
        Frames(1);
        // Half of 0.5 s: 0.2 + 0.8 / 2 = 0.6, the same on the way back.
        EXPECT_FLOAT_EQ(value, 0.6f);
        Frames(2);
        EXPECT_EQ(value, 1);
        EXPECT_EQ(completions, cycle);
        EXPECT_FALSE(Get(h).IsPlaying());

        Get(h).PlayForward();  // already open: nothing happens
        Frames(1);
        EXPECT_EQ(value, 1);
        EXPECT_EQ(completions, cycle);

        Get(h).PlayBackwards();
        Frames(1);
        EXPECT_FLOAT_EQ(value, 0.6f);
        Frames(2);
        EXPECT_EQ(value, 0.2f);
        EXPECT_EQ(rewinds, cycle);
    }
    // Closed half way through opening: it goes back from where it is.
    Get(h).PlayForward();
    Frames(1);
    // It turns round after 0.25 s of opening, so 0.25 s brings it back to 0.2. It never reached
    // the open end, so completions stays at 2.
    Get(h).PlayBackwards();
    Frames(1);
    EXPECT_EQ(value, 0.2f);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST_F(TweenTest, RestartJumpsBackToTheCapturedStartAndWaitsTheDelayAgain) {
    value = 2;
    TweenHandle h = LinearTo(10, 1);
    Get(h).SetAutoKill(false).SetDelay(0.5f).OnComplete([&] { ++completions; });
    // 1 s is 0.5 s of delay and half of the duration: 2 + 8 / 2 = 6.
    Frames(4);
    EXPECT_FLOAT_EQ(value, 6);
    value = 0;  // the start stays the one captured on the first start
    Get(h).Restart();
    // Restart writes the start at once, with no Advance in between.
    EXPECT_EQ(value, 2);
    // These two frames are used up by the delay, so the value holds at 2; the four after them
    // cover the full second.
    Frames(2);
    EXPECT_EQ(value, 2);
    Frames(4);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(completions, 1);
    Get(h).Restart(false);  // from the end, without the delay
    Frames(2);
    EXPECT_FLOAT_EQ(value, 6);
}

TEST_F(TweenTest, CompleteJumpsToTheEndOfTheLastLoop) {
    TweenHandle h = LinearTo(10, 1);
    Get(h).SetLoops(3, LoopType::Yoyo).SetAutoKill(false).OnComplete([&] { ++completions; });
    Frames(1);
    // Called in the first of three legs: the rest are skipped in one jump, counted as completed,
    // and the callback fires once. The tween is kept so that it can still be asked afterwards.
    Get(h).Complete();
    EXPECT_EQ(value, 10);  // out, back and out again
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Get(h).CompletedLoops(), 3);
    Get(h).Complete();  // already there
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillStopsTheSetterWithoutCallbackUnlessAskedToComplete) {
    TweenHandle plain = LinearTo(10, 1);
    Get(plain).OnComplete([&] { ++completions; });
    Frames(1);
    int callsBeforeKill = setterCalls;
    Get(plain).Kill();
    // The handle is dead as soon as Kill returns; no Advance is needed for that.
    EXPECT_EQ(tweens.Resolve(plain), nullptr);
    Frames(8);
    EXPECT_EQ(setterCalls, callsBeforeKill);
    EXPECT_EQ(completions, 0);

    TweenHandle completed = LinearTo(20, 1);
    Get(completed).OnComplete([&] { ++completions; });
    Get(completed).Kill(true);  // before it ever started: start captured, end set
    EXPECT_EQ(value, 20);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.Resolve(completed), nullptr);
}

TEST_F(TweenTest, ATweenOfADeadTargetEndsSilently) {
    bool alive = true;
    // The check captures the flag by reference, so clearing it below counts as the death of the
    // target for both tweens.
    TweenHandle playing = FloatTo(10, 1, {.key = 7, .isAlive = [&] { return alive; }});
    Get(playing).OnComplete([&] { ++completions; });
    TweenHandle kept = FloatTo(10, 1, {.key = 7, .isAlive = [&] { return alive; }});
    Get(kept).Pause().SetAutoKill(false);
    Frames(1);
    int callsBeforeDeath = setterCalls;
    alive = false;
    // No kill is requested: the manager finds out for itself while advancing, before it would
    // write another value.
    Frames(8);
    EXPECT_EQ(setterCalls, callsBeforeDeath);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.Resolve(playing), nullptr);
    EXPECT_EQ(tweens.Resolve(kept), nullptr);  // a paused tween goes with its target too
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, KillTargetEndsOnlyTheTweensOfThatTarget) {
    TweenHandle a = FloatTo(1, 1, {.key = 7});
    TweenHandle b = FloatTo(1, 1, {.key = 7});
    TweenHandle other = FloatTo(1, 1, {.key = 8});
    TweenHandle untagged = FloatTo(1, 1);
    // Key 0 matches no tween, not even the one without a target, so all four remain.
    tweens.KillTarget(0);
    EXPECT_EQ(tweens.ActiveCount(), 4);
    tweens.KillTarget(7);
    EXPECT_EQ(tweens.Resolve(a), nullptr);
    EXPECT_EQ(tweens.Resolve(b), nullptr);
    EXPECT_NE(tweens.Resolve(other), nullptr);
    EXPECT_NE(tweens.Resolve(untagged), nullptr);
}

TEST_F(TweenTest, KillTargetFollowsATweenRetaggedAndASlotReused) {
    TweenHandle moved = FloatTo(1, 1, {.key = 7});
    Get(moved).SetTarget({.key = 9});
    tweens.KillTarget(7);
    EXPECT_NE(tweens.Resolve(moved), nullptr) << "it no longer belongs to 7";
    tweens.KillTarget(9);
    EXPECT_EQ(tweens.Resolve(moved), nullptr);

    // The freed slot's next tween belongs to its own target only.
    Frames(1);
    // The frame before this one released the killed tween's slot. Whatever the manager still
    // remembers about that slot must not tie its new tween to an old key.
    TweenHandle reused = FloatTo(1, 1, {.key = 9});
    TweenHandle untagged = FloatTo(1, 1);
    tweens.KillTarget(9);
    EXPECT_EQ(tweens.Resolve(reused), nullptr);
    FloatTo(1, 1, {.key = 9});
    Frames(1);
    // Of the two tweens now under key 9, one was given it at creation and one later; a single
    // KillTarget has to reach both.
    Get(untagged).SetTarget({.key = 9});
    tweens.KillTarget(9);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, AnUnscaledTweenRunsWhileTheTimeScaleIsZero) {
    float scaledValue = 0;
    TweenHandle unscaled = LinearTo(10, 1);
    Get(unscaled).SetUpdate(true);
    tweens.To<float>([&] { return scaledValue; }, [&](float v) { scaledValue = v; }, 10, 1);
    // Scaled time stands still while 0.5 s of unscaled time passes, so one tween gets half way and
    // the other stays at its start.
    for (int i = 0; i < 2; ++i) tweens.Advance(0, 0.25f);
    EXPECT_FLOAT_EQ(value, 5);
    EXPECT_EQ(scaledValue, 0);
}

TEST_F(TweenTest, CallbacksMayCreateAndKillTweensDuringAnAdvance) {
    float created = 0;
    int createdCalls = 0;
    TweenHandle later;
    std::vector<TweenHandle> made;
    TweenHandle first = LinearTo(10, 0.25f);
    TweenHandle spare = FloatTo(1, 1);
    int victimCalls = 0;
    TweenHandle victim = tweens.To<float>([] { return 0.0f; }, [&](float) { ++victimCalls; }, 1, 1);
    Get(spare).Kill();
    tweens.Advance(0, 0);  // frees the spare's slot, after the first's: the new tween will take it
    // The zero-length Advance may already have called the victim's setter, so later calls are
    // compared with this count and not with 0.
    int victimCallsBefore = victimCalls;
    // The callback runs in the middle of an Advance and kills, creates and grows the slots there,
    // so the manager cannot rely on references or a slot count taken before the call.
    Get(first).OnComplete([&] {
        tweens.Resolve(victim)->Kill();  // not stepped yet this frame: it sets no value
        later = tweens.To<float>([&] { return created; },
                                 [&](float v) {
                                     created = v;
                                     ++createdCalls;
                                 },
                                 8, 0.5f);
        tweens.Resolve(later)->SetEase(Ease::Linear);
        for (int i = 0; i < 100; ++i) made.push_back(tweens.To<float>({}, {}, 1, 1));  // slots reallocate
    });
    Frames(1);
    EXPECT_EQ(later.index, spare.index);
    // The reused slot comes after the first's, so a pass in slot order would still reach it this
    // frame; zero calls show that a new tween is held back on purpose.
    EXPECT_EQ(createdCalls, 0);  // it first advances on the next frame
    EXPECT_EQ(tweens.Resolve(first), nullptr);
    EXPECT_EQ(tweens.Resolve(victim), nullptr);
    EXPECT_EQ(victimCalls, victimCallsBefore);
    Frames(1);
    EXPECT_FLOAT_EQ(created, 4);
    // The 100 made in the loop plus the later one, which is half way through its 0.5 s; first,
    // spare and victim are gone.
    EXPECT_EQ(tweens.ActiveCount(), 101);
}

TEST_F(TweenTest, AStaleHandleStaysEmptyWhenItsSlotIsReused) {
    TweenHandle old = FloatTo(1, 1);
    Get(old).Kill();
    Frames(1);
    TweenHandle reuser = FloatTo(1, 1);
    EXPECT_EQ(reuser.index, old.index);
    // The index is the same but the handles differ, so a handle carries more than its index, and
    // that is what keeps an old one from reaching the new tween.
    EXPECT_FALSE(reuser == old);
    EXPECT_EQ(tweens.Resolve(old), nullptr);
    EXPECT_NE(tweens.Resolve(reuser), nullptr);
    EXPECT_EQ(tweens.Resolve(TweenHandle{}), nullptr);
}

TEST_F(TweenTest, AZeroLengthTweenSetsTheEndOnItsFirstAdvance) {
    // A duration of 0 gives no usable elapsed share, so the end value and the completion both have
    // to come out of a single Advance.
    TweenHandle h = FloatTo(3, 0);
    Get(h).OnComplete([&] { ++completions; });
    Frames(1);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(completions, 1);
}

// The shop's list swap: local x out to 2000, then back to 0, kept and played both ways.
class TweenSequenceTest : public TweenTest {
  protected:
    // Both tweens are made while the value is where the swap begins. The second can run from 2000
    // to 0 just because its start is read when its turn comes, not when it is created or appended.
    TweenHandle SwapSequence() {
        TweenHandle seq = tweens.Sequence();
        Get(seq).Append(LinearTo(2000, 0.25f)).Append(LinearTo(0, 0.25f));
        return seq;
    }
    std::vector<std::string> log;
};

TEST_F(TweenSequenceTest, PlaysItsTweensOneAfterAnotherEachFromWhereThePreviousLeftOff) {
    TweenHandle seq = SwapSequence();
    Get(seq).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    // Each step is half of a 0.25 s tween, so the four steps land on the middle and end of each in
    // turn.
    Frames(1, 0.125f);
    EXPECT_FLOAT_EQ(value, 1000);
    Frames(1, 0.125f);
    EXPECT_EQ(value, 2000);
    Frames(1, 0.125f);
    EXPECT_FLOAT_EQ(value, 1000);  // the second tween captured 2000 when it started
    Frames(1, 0.125f);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.Resolve(seq), nullptr);
    EXPECT_EQ(tweens.ActiveCount(), 0);  // its tweens went with it
}

TEST_F(TweenSequenceTest, FiresCallbacksInTimelineOrderAfterTheValuesBeforeThem) {
    TweenHandle seq = tweens.Sequence();
    // On the timeline: start at 0, inserted at 0.25, the pause callback at 0.5, the tween from 0.5
    // to 1 with the joined one beside it until 0.75, and end at 1. The joined tween is shorter and
    // adds no length. The inserted callback is added last but fires by its time.
    Get(seq)
        .AppendCallback([&] { log.push_back("start"); })
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("after the pause at " + std::to_string(value)); })
        .Append(LinearTo(10, 0.5f))
        .Join(tweens.To<float>([] { return 0.0f; }, [&](float) {}, 1, 0.25f))
        .AppendCallback([&] { log.push_back("end at " + std::to_string(value)); })
        .InsertCallback(0.25f, [&] { log.push_back("inserted"); });
    EXPECT_FLOAT_EQ(Get(seq).DurationSeconds(), 1.0f);
    Frames(1, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "inserted", "after the pause at 0.000000"}));
    // The first of these frames reaches the end at 1 s; the second shows that nothing fires twice.
    Frames(2, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "inserted", "after the pause at 0.000000",
                                             "end at 10.000000"}));
}

TEST_F(TweenSequenceTest, ACallbackThatKillsItsSequenceStopsItThere) {
    TweenHandle seq = tweens.Sequence();
    // Both callbacks sit at 0.25 s and fall due in the same step, so the kill has to take effect
    // between them. The appended tween goes too without having set a value.
    Get(seq)
        .AppendInterval(0.25f)
        .AppendCallback([&] { tweens.Resolve(seq)->Kill(); })
        .AppendCallback([&] { log.push_back("after the kill"); })
        .Append(LinearTo(10, 0.25f));
    Frames(4);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(setterCalls, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, AKeptSequencePlaysBackwardsThroughItsTweensAndForwardAgain) {
    TweenHandle seq = SwapSequence();
    Get(seq).SetAutoKill(false).Pause();
    Frames(4);
    EXPECT_EQ(setterCalls, 0);
    for (int cycle = 0; cycle < 2; ++cycle) {
        Get(seq).PlayForward();
        Frames(1);
        EXPECT_EQ(value, 2000);
        Frames(1);
        EXPECT_EQ(value, 0);
        Get(seq).PlayBackwards();
        // Backwards the second tween is undone first: half of it gives 1000, all of it 2000, and
        // only then does the first one go back to 0.
        Frames(1, 0.125f);
        EXPECT_FLOAT_EQ(value, 1000);
        Frames(1, 0.125f);
        EXPECT_EQ(value, 2000);
        Frames(2);
        EXPECT_EQ(value, 0);
        EXPECT_FALSE(Get(seq).IsPlaying());
    }
}

TEST_F(TweenSequenceTest, EachRestartLoopPutsEveryTweenBackAndRunsTheCallbacksAgain) {
    int calls = 0;
    float other = 0;
    TweenHandle second = tweens.To<float>([&] { return other; }, [&](float v) { other = v; }, 1, 0.5f);
    TweenHandle seq = tweens.Sequence();
    Get(seq).Append(LinearTo(10, 0.5f)).AppendCallback([&] { ++calls; }).Append(second);
    Get(seq).SetLoops(2, LoopType::Restart);
    // One loop is 0.5 + 0.5 = 1 s, so this stops exactly at its end, with both tweens at their end
    // values.
    Frames(4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other, 1);
    Frames(1);
    EXPECT_FLOAT_EQ(value, 5);  // the second loop started over from the start…
    EXPECT_EQ(other, 0);        // …for the tween still to come as well
    Frames(3);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(tweens.Resolve(seq), nullptr);
}

TEST_F(TweenSequenceTest, GivesALoopingTweenTheTimeOfAllItsLoops) {
    TweenHandle pulse = LinearTo(10, 0.25f);
    Get(pulse).SetLoops(2, LoopType::Yoyo).SetDelay(0.25f);
    TweenHandle seq = tweens.Sequence();
    Get(seq).Append(pulse).AppendCallback([&] { log.push_back("after at " + std::to_string(value)); });
    // A delay of 0.25 s and two loops of 0.25 s each.
    EXPECT_FLOAT_EQ(Get(seq).DurationSeconds(), 0.75f);
    Frames(2);
    EXPECT_EQ(value, 10);  // the delay, then the way out
    Frames(1, 0.5f);       // the way back and past the end in one step: it still ends on its start
    EXPECT_EQ(log, (std::vector<std::string>{"after at 0.000000"}));
}

TEST_F(TweenSequenceTest, RestartedHalfWayItsLaterTweensStillCaptureTheirStartWhenTheyStart) {
    TweenHandle seq = SwapSequence();
    Get(seq).SetAutoKill(false);
    Frames(1, 0.125f);
    EXPECT_FLOAT_EQ(value, 1000);
    // The second tween has not started yet, so the restart must not fix its start at the present
    // value. If it captured 0 here, it would go from 0 to 0 and the last check would not see 1000.
    Get(seq).Restart();
    EXPECT_EQ(value, 0);
    Frames(3, 0.125f);
    EXPECT_FLOAT_EQ(value, 1000);  // on its way back from 2000
}

TEST_F(TweenSequenceTest, TakesNoTweenThatHasStartedAndNothingOnceItHasStarted) {
    TweenHandle running = LinearTo(10, 1);
    Frames(1);
    TweenHandle seq = tweens.Sequence();
    // A tween that has already run is refused: the sequence stays empty with length 0.
    Get(seq).Append(running);
    EXPECT_EQ(Get(seq).DurationSeconds(), 0);
    Get(seq).Append(LinearTo(5, 1));
    Frames(1);
    // The sequence has had its first frame, so both additions are ignored and the length stays 1
    // instead of becoming 5.
    Get(seq).Append(LinearTo(5, 1)).AppendInterval(3);
    EXPECT_EQ(Get(seq).DurationSeconds(), 1);
}

}  // namespace
}  // namespace plovane
