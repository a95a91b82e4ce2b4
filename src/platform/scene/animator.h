// Animator: the animation controller of a model. Holds bool and trigger parameters and a small state
// machine given by content: states in priority order, each entered while its bool is true or when its
// trigger fires; the first state that matches wins, the last listed state is the fallback. The
// renderer poses the model from state() and stateSeconds(); headless tests read them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace plovane {

struct AnimatorState {
    std::string name;         // "run", "jump", "die", "dance", "idle", "open" …
    std::string whenBool;     // entered while this bool is true (empty: not by a bool)
    std::string whenTrigger;  // entered when this trigger fires (empty: not by a trigger)
};

struct AnimatorDef {
    /// Priority order; the last one is the fallback state.
    std::vector<AnimatorState> states = {
        {"die", "isDie", "Die"}, {"dance", "isDance", "Dance"}, {"jump", "Jump", ""}, {"run", "Run", ""},
        {"idle", "", ""},
    };
};

class Animator final : public Component {
  public:
    explicit Animator(AnimatorDef def = {}) : def_(std::move(def)) { _evaluate(); }

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    /// Fires a trigger: it stays set until a state it leads to is entered.
    void SetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;

    const std::string& state() const { return state_; }
    /// Seconds of scaled time since the current state was entered.
    float stateSeconds() const { return stateSeconds_; }

    void OnFrame() override;

  private:
    void _evaluate();

    AnimatorDef def_;
    std::map<std::string, bool> bools_;
    std::map<std::string, bool> triggers_;
    std::string state_;
    float stateSeconds_ = 0;
};

}  // namespace plovane
