/*
 * Keeps this network's SDK pointer in the current engine's state, under a struct type of its own,
 * so it is installed and looked up independently of the first network's.
 */
#include "platform/sdk/second_network_sdk.h"

#include "platform/scene/engine.h"

namespace plovane {

namespace {
struct InstalledSecondNetworkSdk {
    SecondNetworkSdk* sdk = nullptr;
};
}  // namespace

SecondNetworkSdk* SecondNetworkSdk::GetOrNull() {
    Engine* engine = Engine::CurrentOrNull();
    const auto* installed = engine ? engine->stateOrNull<InstalledSecondNetworkSdk>() : nullptr;
    return installed ? installed->sdk : nullptr;
}

void SecondNetworkSdk::SetCurrent(SecondNetworkSdk* sdk) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->state<InstalledSecondNetworkSdk>().sdk = sdk;
}

}  // namespace plovane
