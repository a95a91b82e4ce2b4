/*
 * Keeps one bridge pointer per engine: installing a bridge replaces the one before it, and lookups
 * give null until one is installed.
 */
#include "platform/services/java_bridge.h"

#include "platform/scene/engine.h"

namespace plovane {

namespace {
struct InstalledBridge {
    JavaBridge* bridge = nullptr;
};
}  // namespace

JavaBridge* JavaBridge::GetOrNull() {
    Engine* engine = Engine::CurrentOrNull();
    const auto* installed = engine ? engine->stateOrNull<InstalledBridge>() : nullptr;
    return installed ? installed->bridge : nullptr;
}

void JavaBridge::SetCurrent(JavaBridge* bridge) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->state<InstalledBridge>().bridge = bridge;
}

}  // namespace plovane
