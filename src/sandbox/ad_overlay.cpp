/*
 * Keeps one full-screen ad slot and one banner slot in the engine's state, each tagged with an
 * owner pointer that is only compared. _open fills the ad slot, _advance counts it down until the
 * close button shows, and Close or _withdraw empties it.
 */
#include "sandbox/ad_overlay.h"

#include <utility>

#include "platform/scene/engine.h"

namespace plovane {

namespace {

struct OverlayState {
    bool showing = false;
    const void* owner = nullptr;
    AdFormat format = AdFormat::Interstitial;
    float secondsLeft = 0;
    bool closeButton = false;
    AdOverlay::Callbacks callbacks;
    bool banner = false;
    const void* bannerOwner = nullptr;
    bool autoClose = false;
};

// What the current engine's world has on screen: a new engine starts with nothing shown and auto-close
// off, as a new process would. Without an engine, the process's own (nothing uses it then).
OverlayState& State() {
    if (Engine* engine = Engine::CurrentOrNull()) return engine->state<OverlayState>();
    static OverlayState none;
    return none;
}

}  // namespace

bool AdOverlay::isShowing() {
    return State().showing;
}
AdFormat AdOverlay::format() {
    return State().format;
}
float AdOverlay::secondsLeft() {
    // Closing leaves the old countdown and button flag in place, so the getters check showing
    // first.
    return State().showing ? State().secondsLeft : 0;
}
bool AdOverlay::closeButtonShown() {
    return State().showing && State().closeButton;
}
bool AdOverlay::bannerShown() {
    return State().banner;
}
void AdOverlay::SetAutoClose(bool on) {
    State().autoClose = on;
}
bool AdOverlay::autoClose() {
    return State().autoClose;
}

void AdOverlay::Close() {
    OverlayState& s = State();
    if (!s.showing) return;
    const bool watched = s.closeButton;
    // The slot is emptied before onClosed runs, so the callback can open the next ad at once;
    // clearing afterwards would wipe that ad's callbacks.
    Callbacks callbacks = std::move(s.callbacks);
    s.showing = false;
    s.owner = nullptr;
    s.callbacks = {};
    if (callbacks.onClosed) callbacks.onClosed(watched);
}

bool AdOverlay::_open(const void* owner, AdFormat format, float countdownSeconds, Callbacks callbacks) {
    OverlayState& s = State();
    if (s.showing) return false;
    s.showing = true;
    s.owner = owner;
    s.format = format;
    s.secondsLeft = countdownSeconds > 0 ? countdownSeconds : 0;
    s.closeButton = false;
    s.callbacks = std::move(callbacks);
    return true;
}

void AdOverlay::_advance(const void* owner, float unscaledSeconds) {
    OverlayState& s = State();
    if (!s.showing || s.owner != owner) return;
    if (!s.closeButton) {
        s.secondsLeft -= unscaledSeconds;
        // A rounding remainder such as 0.0000005 s counts as run out instead of costing another
        // tick.
        if (s.secondsLeft > 1e-6f) return;
        s.secondsLeft = 0;
        // Set before the callback, so a Close from inside it reports the ad as watched.
        s.closeButton = true;
        if (s.callbacks.onWatchedToEnd) s.callbacks.onWatchedToEnd();
    }
    // Checked again because the callback may have closed the ad. Turning auto-close on later also
    // closes an ad whose button already shows.
    if (s.autoClose && s.showing && s.owner == owner) Close();
}

void AdOverlay::_setBanner(const void* owner, bool shown) {
    OverlayState& s = State();
    if (!shown && s.bannerOwner != owner) return;  // another network's banner stays
    // Showing takes the strip over from its previous owner, whose later hide then does nothing.
    s.banner = shown;
    s.bannerOwner = shown ? owner : nullptr;
}

void AdOverlay::_withdraw(const void* owner) {
    OverlayState& s = State();
    if (s.showing && s.owner == owner) {
        s.showing = false;
        s.owner = nullptr;
        s.callbacks = {};
    }
    if (s.bannerOwner == owner) {
        s.banner = false;
        s.bannerOwner = nullptr;
    }
}

void AdOverlay::_reset() {
    State() = OverlayState{};
}

}  // namespace plovane
