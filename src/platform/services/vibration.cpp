/*
 * Counts vibrations in state kept on the current engine and passes each one on to the backend, if
 * one is set.
 */
#include "platform/services/vibration.h"

#include "platform/scene/engine.h"

namespace plovane {

namespace {
struct VibrationState {
    int count = 0;
    std::function<void()> backend;
};
}  // namespace

void Vibration::Vibrate() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    VibrationState& state = engine->state<VibrationState>();
    // Counted before the backend runs, so a backend that calls count() sees this vibration
    // included.
    ++state.count;
    if (state.backend) state.backend();
}

int Vibration::count() {
    Engine* engine = Engine::CurrentOrNull();
    const VibrationState* state = engine ? engine->stateOrNull<VibrationState>() : nullptr;
    return state ? state->count : 0;
}

void Vibration::SetBackend(std::function<void()> backend) {
    if (Engine* engine = Engine::CurrentOrNull())
        engine->state<VibrationState>().backend = std::move(backend);
}

}  // namespace plovane
