/*
 * Keeps the installed SDK pointer in the current engine's state, so the lookup follows whichever
 * engine is current.
 */
#include "platform/sdk/first_network_sdk.h"

#include "platform/scene/engine.h"

namespace plovane {

namespace {
struct InstalledFirstNetworkSdk {
    FirstNetworkSdk* sdk = nullptr;
};
}  // namespace

FirstNetworkSdk* FirstNetworkSdk::GetOrNull() {
    Engine* engine = Engine::CurrentOrNull();
    // An engine without this state and a state whose pointer was set to null both give null.
    const auto* installed = engine ? engine->stateOrNull<InstalledFirstNetworkSdk>() : nullptr;
    return installed ? installed->sdk : nullptr;
}

void FirstNetworkSdk::SetCurrent(FirstNetworkSdk* sdk) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->state<InstalledFirstNetworkSdk>().sdk = sdk;
}

}  // namespace plovane
