/*
 * Chooses an animation state from named bools and triggers. Every SetBool or SetTrigger evaluates
 * at once, so state() is up to date when the call returns. OnFrame only ages the current state.
 */
#include "platform/scene/animator.h"

#include "platform/scene/engine.h"
#include "platform/scene/time.h"

namespace plovane {

void Animator::SetBool(const std::string& name, bool value) {
    bools_[name] = value;
    _evaluate();
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::SetTrigger(const std::string& name) {
    triggers_[name] = true;
    _evaluate();
}

bool Animator::IsTriggerSet(const std::string& name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}

void Animator::OnFrame() {
    if (Engine::HasCurrent()) stateSeconds_ += Time::Get().deltaTime();
}

void Animator::_evaluate() {
    for (const AnimatorState& s : def_.states) {
        bool byBool = !s.whenBool.empty() && GetBool(s.whenBool);
        bool byTrigger = !s.whenTrigger.empty() && IsTriggerSet(s.whenTrigger);
        bool fallback = &s == &def_.states.back();
        if (!byBool && !byTrigger && !fallback) continue;
        // A trigger outranked by an earlier state stays set: with the default states, "Dance"
        // fired while isDie is true waits, and clearing isDie then enters dance.
        if (byTrigger) triggers_[s.whenTrigger] = false;  // consumed by the transition
        if (state_ != s.name) {
            state_ = s.name;
            stateSeconds_ = 0;
        }
        return;
    }
}

}  // namespace plovane
