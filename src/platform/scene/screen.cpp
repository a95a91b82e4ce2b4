/*
 * Keeps the drawing size as state of the current engine: SetSize writes it, size() reads it, and
 * kDefaultSize stands in while there is no engine or no state.
 */
#include "platform/scene/screen.h"

#include "platform/scene/engine.h"

namespace plovane {

namespace {
struct ScreenState {
    Vec2 size = Screen::kDefaultSize;
};
}  // namespace

void Screen::SetSize(Vec2 pixels) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->state<ScreenState>().size = pixels;
}

Vec2 Screen::size() {
    Engine* engine = Engine::CurrentOrNull();
    const ScreenState* state = engine ? engine->stateOrNull<ScreenState>() : nullptr;
    return state ? state->size : kDefaultSize;
}

}  // namespace plovane
