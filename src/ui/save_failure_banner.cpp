#include "ui/save_failure_banner.h"

#include "platform/scene/node.h"
#include "progress/game_statics.h"

namespace plovane {

// Cleared with the engine that filled it (progress/game_statics.h).
const bool kStaticsCleared = GameStatics::Register([] { SaveFailureBanner::ResetForTests(); });

namespace {
constexpr const char* kBanner = "Banner";  // the child that is the banner's picture and text
}

void SaveFailureBanner::OnStart() {
    if (Node* banner = node().FindOrNull(kBanner)) banner->SetActive(false);
}

void SaveFailureBanner::OnFrame() {
    if (!_reported || _shown) return;
    // Set before the routine starts, so the following frames cannot start a second one.
    _shown = true;
    StartRoutine(Show());
}

Routine SaveFailureBanner::Show() {
    if (Node* banner = node().FindOrNull(kBanner)) banner->SetActive(true);
    co_await WaitSecondsUnscaled{showSeconds};
    if (Node* banner = node().FindOrNull(kBanner)) banner->SetActive(false);
}

}  // namespace plovane
