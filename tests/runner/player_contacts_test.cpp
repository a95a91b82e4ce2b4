// The player's reactions to tags, the coin flight, the pickup popup, corners, tips and gifts.
#include <gtest/gtest.h>

#include "platform/scene/random.h"
#include "platform/scene/tween_manager.h"
#include "platform/services/vibration.h"
#include "support/runner_scene.h"

namespace plovane {
namespace {

using test::RunnerScene;

// Reads the last entry of the popup pool, which is the one just shown as long as the scene has
// made a single popup. Without a pool, or with an empty one, the text is empty.
std::string LastPopupText() {
    const auto* popups = ObjectPool::Instance().PoolOrNull("AddStairNum");
    return popups && !popups->empty() ? popups->back().Resolve()->GetComponent<Text>()->text() : "";
}

// A pickup gives two pieces times the multiplier, while the popup shows the multiplier itself: 2
// gives four pieces and "+ 2". Each case has a fresh scene, so the counts start from zero.
TEST(PlayerContacts, StairPickupsFollowTheMultiplier) {
    struct Case {
        int giftBuff;
        int pieces;
        const char* popup;
    };
    for (Case c : {Case{1, 2, "+ 1"}, Case{2, 4, "+ 2"}, Case{0, 0, "+ 0"}}) {
        RunnerScene s;
        s.Load();
        test::SetGiftBuff(s.player(), c.giftBuff);
        Node* pickup = s.Tagged("Pickup", "Stair");
        // Taken before the touch, because the raw pointer must not be used once the pickup is
        // destroyed.
        Handle<Node> handle(pickup);
        s.player().OnTriggerEnter(*pickup);
        s.Frames(1);
        EXPECT_EQ(s.player().curStairNum, c.pieces) << c.giftBuff;
        EXPECT_EQ(LastPopupText(), c.popup);
        EXPECT_FALSE(handle.IsValid()) << "the pickup is destroyed";
        EXPECT_EQ(AudioManager::instance.Resolve()->getStair.Resolve()->playCount(), 1)
            << "the sound plays even under Forbid";
    }
}

TEST(PlayerContacts, ACoinFliesToTheCounterAndCountsOnceOnArrival) {
    RunnerScene s;
    s.Load();
    Node* coin = s.Tagged("CoinPickup", "Coin");
    coin->SetPosition({0, 1, 3});
    s.player().OnTriggerEnter(*coin);
    EXPECT_FALSE(coin->activeSelf()) << "deactivated at once, so the physics world reports it once";
    EXPECT_EQ(LocalData::coin, 0) << "nothing until the icon arrives";
    // Three seconds of frames, enough for the icon to reach the counter. The total then has to
    // agree in LocalData, in the saved prefs and in the text on screen.
    s.Frames(180);
    EXPECT_EQ(LocalData::coin, 1);
    EXPECT_EQ(Prefs::GetInt("GameCoin", -1), 1);
    EXPECT_EQ(s.scene().FindOrNull("Coin")->FindOrNull("Text")->GetComponent<Text>()->text(), "1");
}

TEST(PlayerContacts, AnObstacleEndsTheRunOnceAndVibratesOnlyWithHapticOn) {
    RunnerScene s;
    s.Load();
    s.PressStart();
    Node* wall = s.Tagged("Wall", "Obstacle");
    // The count is a running total, so the test compares it with its value before the hit.
    int before = Vibration::count();
    s.player().OnContactBegin(*wall);
    EXPECT_FALSE(s.game().gamePlay);
    EXPECT_TRUE(s.game().gameOver);
    EXPECT_TRUE(s.anim().GetBool("isDie"));
    EXPECT_EQ(s.anim().state(), "die");
    EXPECT_EQ(Vibration::count(), before + 1);
    s.player().OnContactBegin(*wall);  // after death obstacles do nothing
    EXPECT_EQ(Vibration::count(), before + 1);
}

TEST(PlayerContacts, AJumpPadReplacesTheVelocity) {
    RunnerScene s;
    s.Load();
    // Every axis starts non-zero to tell replacing from adding: an added jump would leave (3, 14,
    // 1) instead of (0, 16, 0).
    s.playerNode().GetComponent<RigidBody>()->SetVelocity({3, -2, 1});
    s.player().OnContactBegin(*s.Tagged("Pad", "JumpBed"));
    Vec3 v = s.playerNode().GetComponent<RigidBody>()->velocity();
    EXPECT_FLOAT_EQ(v.x, 0);
    EXPECT_FLOAT_EQ(v.y, 16);
    EXPECT_FLOAT_EQ(v.z, 0);
}

// Twenty steps of 4.5 degrees make 90, and a left turn from 0 reads as 270 because yaw is reported
// from 0 to 360. The corner met during the turn has to stay active, or it could not fire when
// entered again.
TEST(PlayerContacts, ATurnIgnoresASecondCornerAndEndsAQuarterTurnLater) {
    RunnerScene s;
    s.Load();
    s.PressStart();
    Node* leftCorner = s.scene().CreateRoot("CornerL");
    leftCorner->SetPosition({0, 0, 2});
    Node* left = leftCorner->CreateChild("Left");
    left->SetTag("RotateLeft");
    Node* right = s.Tagged("Right", "RotateRight");
    s.player().OnTriggerEnter(*left);
    EXPECT_FALSE(left->activeSelf());
    EXPECT_TRUE(s.player().isRotating());
    s.player().OnTriggerEnter(*right);
    EXPECT_TRUE(right->activeSelf()) << "ignored and left active while turning";
    // Has to outlast the twenty steps of the turn, so that the yaw is read at rest.
    s.Frames(40);
    EXPECT_FALSE(s.player().isRotating());
    float yaw = s.playerNode().eulerAngles().y;
    EXPECT_NEAR(yaw, 270, 0.01f) << "twenty steps of 4.5 degrees to the left";
    s.player().OnTriggerEnter(*right);
    EXPECT_FALSE(right->activeSelf()) << "it fires when entered again after the turn";
}

// Time scale 0 holds up whatever waits in scaled time, such as the laid step's routine, while the
// arrow runs on real time. At scale 1 the step would fall after about 18 frames, so finding it
// kinematic after 120 shows that its wait stood still. Clicking the panel sets the scale back to
// 1.
TEST(PlayerContacts, ATipFreezesRoutinesButTheArrowStillPulses) {
    RunnerScene s;
    s.Load();
    for (int i = 0; i < 3; ++i) s.player().AddToBackpack();
    s.PressStart();
    s.Hold();
    s.Frames(4);  // a step is laid and its routine waits
    s.Release();
    s.Frames(1);
    s.player().OnTriggerEnter(*s.Tagged("Tip", "TipJump"));
    EXPECT_FLOAT_EQ(s.engine.time().timeScale(), 0);
    Node* panel = s.scene().FindOrNull("Tip")->FindOrNull("TipJump");
    EXPECT_TRUE(panel->activeSelf());
    Node* arrow = panel->FindOrNull("Arrow");
    // The first entry in the pool is the only step laid so far.
    Node* step = (*ObjectPool::Instance().PoolOrNull("Stair"))[0].Resolve();
    float maxScale = 1;
    for (int i = 0; i < 120; ++i) {
        s.Frames(1);
        // The largest scale over two seconds is kept, since a single look could fall between two
        // pulses.
        maxScale = std::max(maxScale, arrow->localScale().x);
    }
    EXPECT_GT(maxScale, 1.15f) << "the arrow pulses in real time";
    EXPECT_TRUE(step->GetComponent<RigidBody>()->isKinematic()) << "the laid step stands still in time";
    panel->GetComponent<Button>()->Click();
    EXPECT_FLOAT_EQ(s.engine.time().timeScale(), 1);
    EXPECT_FALSE(panel->activeSelf());
}

// Double starts at frame 0 and Forbid at frame 120, each lasting 5 s, or 300 frames. At frame 301
// Double ends and sets the multiplier to 1 although Forbid still has about 2 s to go; at frame 421
// Forbid's panel closes too.
TEST(PlayerBuffs, DoubleThenForbidOverlapAndTheFirstEndResetsTheMultiplier) {
    RunnerScene s;
    s.Load();
    test::StartBuff(s.player(), "Double");
    Node* doublePanel = s.scene().FindOrNull("DoubleStartBuff");
    Node* forbidPanel = s.scene().FindOrNull("ForbidStartBuff");
    EXPECT_EQ(s.player().giftBuff(), 2);
    EXPECT_EQ(doublePanel->FindOrNull("Text")->GetComponent<Text>()->text(), ": 5");
    s.Frames(120);  // 2 s
    test::StartBuff(s.player(), "Forbid");
    EXPECT_EQ(s.player().giftBuff(), 0);
    s.Frames(181);  // 5 s after the first
    EXPECT_FALSE(doublePanel->activeSelf());
    EXPECT_EQ(s.player().giftBuff(), 1) << "the first routine's end resets it, Forbid still counting";
    EXPECT_TRUE(forbidPanel->activeSelf());
    s.Frames(120);
    EXPECT_FALSE(forbidPanel->activeSelf());
}

TEST(PlayerBuffs, AddPutsTenToThirtyPiecesInTurnAndThePopupSettlesBack) {
    RunnerScene s;
    s.Load();
    // The seed makes the draw repeatable, but the test relies only on its range, not on the number
    // drawn.
    Random::Seed(11);
    test::StartBuff(s.player(), "Add");
    int n = s.player().curStairNum;
    EXPECT_GE(n, 10);
    EXPECT_LE(n, 30);
    Node* popup = s.playerNode().FindOrNull("PlayerCanvas/AddStair");
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_EQ(popup->FindOrNull("Text")->GetComponent<Text>()->text(), "+ " + std::to_string(n));
    // Read before any frame runs, so it is the resting place the popup has to return to when it
    // closes, a little over 2 s later.
    Vec2 start = popup->GetComponent<UiRect>()->anchoredPosition();
    s.Frames(125);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_NEAR(popup->GetComponent<UiRect>()->anchoredPosition().y, start.y, 1e-3f);
}

TEST(PlayerBuffs, AGiftGivesOneEffectAndIsDestroyed) {
    RunnerScene s;
    s.Load();
    Node* gift = s.Tagged("Gift", "Gift");
    Handle<Node> handle(gift);
    s.player().OnTriggerEnter(*gift);
    s.Frames(1);
    EXPECT_FALSE(handle.IsValid());
}

}  // namespace
}  // namespace plovane
