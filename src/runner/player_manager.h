// PlayerManager: the player's character. Moves it forward while a level is played, turns a held
// finger into stair building (a step every 0.055 s from the fullest of three backpack columns), keeps
// the backpack, and reacts to the course: floors, obstacles, jump pads, coins, stair pickups, corners,
// tips and gifts (player_contacts.cpp, player_buffs.cpp), and the victory run (player_victory.cpp).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace plovane {

class Animator;
class RigidBody;
class UiRect;

class PlayerManager final : public Component {
  public:
    static inline Handle<PlayerManager> instance;  // the player controller of the current scene

    static constexpr float kBuildStepSeconds = 0.055f;  // one step laid per this much held time
    static constexpr float kStepStandSeconds = 0.3f;    // a laid step stands, then falls
    static constexpr float kStepFallSeconds = 0.5f;     // then returns to the pool
    static constexpr float kPieceSpacing = 0.06f;       // height between pieces of a column
    static constexpr float kStepBelowFeet = 0.5f;       // a step is laid this far below the feet

    Handle<Node> playerModel;     // the active role-skin model: child curRoleSkin of "Model"
    Handle<Node> playerKnapsack;  // the backpack; children "Knapsack1" … "Knapsack3"
    int curStairNum = 0;          // pieces in the backpack
    int curKnapsack = 1;          // the column (1 … 3) that receives the next piece
    Handle<Animator> anim;        // the controller of playerModel

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnContactBegin(Node& other) override;
    void OnTriggerEnter(Node& other) override;

    /// The run's animation starts (the level controller sets gamePlay right after).
    void GamePlay();
    /// Player, camera and backpack back to the start of a run.
    void GameInit();
    /// True when at least one UI element lies under the pointer.
    static bool IsPointerOverUi();
    /// One backpack addition: counter + 1 and a piece on the column whose turn it is (1, 2, 3, 1 …).
    void AddToBackpack();
    /// The world point as a point of the screen canvas, in its units from its centre.
    Vec2 WoldToUiPos(Vec3 current) const;
    /// Closes the tip panel named `target` and lets time run again.
    void CloseTip(const std::string& target);
    /// A gift box was entered: one of "Double", "Forbid", "Add" at random.
    void GetBuff(Node& other);

    // Read by tests and the autopilot.
    float delaySeconds() const { return _delay; }
    int giftBuff() const { return _giftBuff; }
    bool isRotating() const { return _isRotate; }
    bool endReward() const { return _endReward; }
    bool hasLandedOnVictory() const { return _victoryLanded; }
    const std::vector<Handle<Node>>& knapsacks() const { return _knapsacks; }

  private:
    friend class PlayerManagerTestAccess;
    void UpdateInput();
    void CreateStair();
    void StopBuild();
    Routine AddStair();
    void AddKnapsackStair(Node* parent, int index);
    void SetAnimBool(const char* name, bool value);
    void SetAnimTrigger(const char* name);

    // Contacts (player_contacts.cpp).
    Routine GetCoin(Handle<Node> cur);
    Routine AddStairAnim();
    Routine PlayerRotate(int direction, Handle<Node> other);
    void ShowTip(const std::string& name, bool pulseArrow);

    // Victory run (player_victory.cpp).
    void OnFinishLine();
    void OnVictoryEnd();
    void OnVictoryPlatform(Node& platform);
    Routine GameVictory();
    Routine CameraRotate();
    Routine ShowVictory();

    // Gifts (player_buffs.cpp).
    Routine DoubleStairBuff();
    Routine ForbidStairBuff();
    Routine TimedBuff(int multiplier, const char* panelPath);
    void AddStairBuff();

    Handle<RigidBody> _rigid;
    std::unique_ptr<Node> _stairUi;  // the "AddStairNum" template, built but never placed
    float _delay = 0;                // seconds gathered toward the next build step
    bool _isRotate = false;
    bool _isInit = false;
    bool _endReward = false;
    float _speed = 6;     // forward, units per second
    float _velocity = 6;  // upward while building, units per second
    Handle<Node> _canvas;
    Handle<Node> _knapsack1, _knapsack2, _knapsack3;
    Handle<Node> _stairSpawn;
    Handle<Node> _knapsackSpawn;
    Handle<Node> _model;
    Handle<Node> _mainCamera;
    Handle<Node> _victoryPos;
    Handle<Node> _defaultPos;
    float _victoryCameraSpeed = 0;
    std::vector<Handle<Node>> _knapsacks;
    Handle<Node> _victoryEffects;
    Handle<UiRect> _uiCanvas;
    Handle<UiRect> _coin;
    Handle<Node> _tip;
    std::array<std::string, 3> _giftType{"Double", "Forbid", "Add"};
    int _giftBuff = 1;            // stair pickup multiplier
    bool _victoryLanded = false;  // the celebration ran; a level is passed once
};

}  // namespace plovane
