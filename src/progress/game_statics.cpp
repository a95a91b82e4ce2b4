#include "progress/game_statics.h"

#include <vector>

#include "platform/scene/engine.h"

namespace plovane {

namespace {
// The engine state whose end clears the statics.
struct GameStaticsTie {
    ~GameStaticsTie() { GameStatics::Clear(); }
};

// Built on first use: the registrations run while the program's statics are being made, in any order.
std::vector<void (*)()>& Clearings() {
    static std::vector<void (*)()> clearings;
    return clearings;
}
}  // namespace

bool GameStatics::Register(void (*clear)()) {
    Clearings().push_back(clear);
    return true;
}

void GameStatics::TieToCurrentEngine() {
    // Asking for the state is enough to attach it, so the result is not used.
    if (Engine* engine = Engine::CurrentOrNull()) engine->state<GameStaticsTie>();
}

void GameStatics::Clear() {
    for (auto clear : Clearings()) clear();
}

}  // namespace plovane
