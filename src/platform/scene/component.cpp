/*
 * Switches a component on and off and hands its routines and delayed calls to the current engine's
 * scheduler, with the component as owner. With no engine current, scheduling calls do nothing and
 * IsInvoking gives false. Delayed calls go by name: RegisterOperation files a body, and
 * _runOperation looks it up when it runs, so a later registration under the same name replaces the
 * earlier one.
 */
#include "platform/scene/component.h"

#include "platform/scene/engine.h"
#include "platform/scene/engine_access.h"
#include "platform/scene/node.h"

namespace plovane {

Handle<Node> Component::nodeHandle() const {
    return Handle<Node>(node_);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is kept even when no callback can go out yet; the engine reads it on creation or
    // activation.
    if (!created_ || destroyed_ || !node_->activeInHierarchy()) return;
    if (enabled) {
        enabledCalled_ = true;
        // An unstarted component waits in the engine's toStart_ list, which is not searched again
        // until its flag is raised.
        if (!started_ && Engine::HasCurrent()) EngineAccess::NoteEnableDelivered(Engine::Current());
        OnEnable();
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && node_ && node_->activeInHierarchy();
}

void Component::StartRoutine(Routine routine) {
    if (!Engine::HasCurrent() || !node_ || !node_->activeInHierarchy()) return;  // an inactive node runs none
    Engine::Current().routines().Start(this, std::move(routine));
}

void Component::StopAllRoutines() {
    if (Engine::HasCurrent()) Engine::Current().routines().CancelRoutines(id());
}

void Component::Invoke(const std::string& operation, float seconds) {
    if (Engine::HasCurrent()) Engine::Current().routines().Invoke(this, operation, seconds, -1);
}

void Component::InvokeRepeating(const std::string& operation, float seconds, float repeatSeconds) {
    // A negative repeat becomes 0, so it cannot pass for the -1 that Invoke sends.
    if (Engine::HasCurrent())
        Engine::Current().routines().Invoke(this, operation, seconds, repeatSeconds < 0 ? 0 : repeatSeconds);
}

void Component::CancelInvoke(const std::string& operation) {
    if (Engine::HasCurrent()) Engine::Current().routines().CancelInvoke(id(), operation);
}

bool Component::IsInvoking(const std::string& operation) const {
    return Engine::HasCurrent() && Engine::Current().routines().IsInvoking(id(), operation);
}

void Component::RegisterOperation(const std::string& operation, std::function<void()> body) {
    operations_[operation] = std::move(body);
}

bool Component::_runOperation(const std::string& operation) {
    auto it = operations_.find(operation);
    if (it == operations_.end()) return false;
    auto body = it->second;  // the body may register or replace operations
    body();
    return true;
}

}  // namespace plovane
