// AdOverlay: what the sandbox ad networks put on screen, for the front end to draw and for the
// headless driver (or a click) to close. A full-screen ad (interstitial or rewarded) reads
// "Advertisement" with a countdown; when the countdown has run out its close button shows, and a
// rewarded ad has then been watched to the end. The banner is a strip along the bottom edge.
// Seconds are unscaled game time. The state belongs to the current engine. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/sdk/ad_format.h"

namespace plovane {

class AdOverlay {
  public:
    /// What the network that opened the ad hears.
    struct Callbacks {
        std::function<void()> onWatchedToEnd;  // the countdown ran out
        std::function<void(bool watchedToEnd)> onClosed;
    };

    /// A full-screen ad is on screen.
    static bool isShowing();
    /// The format of the full-screen ad on screen (meaningful while isShowing()).
    static AdFormat format();
    /// Seconds of the countdown left, 0 once it has run out.
    static float secondsLeft();
    static bool closeButtonShown();
    /// The banner strip is on screen.
    static bool bannerShown();

    /// Closes the full-screen ad (its close button, or the headless driver). An ad closed before its
    /// countdown ran out was not watched to the end. Nothing when none is on screen.
    static void Close();
    /// With auto-close on (headless runs) an ad closes as soon as its close button shows.
    static void SetAutoClose(bool on);
    static bool autoClose();

    // --- the sandbox networks' side ---
    /// Puts a full-screen ad on screen for `countdownSeconds`; false when one is already showing.
    /// `owner` identifies the network that counts the ad down.
    static bool _open(const void* owner, AdFormat format, float countdownSeconds, Callbacks callbacks);
    /// Counts the ad of `owner` down by `unscaledSeconds`; nothing for another owner's ad.
    static void _advance(const void* owner, float unscaledSeconds);
    /// Puts `owner`'s banner strip on screen or takes it off.
    static void _setBanner(const void* owner, bool shown);
    /// Takes `owner`'s ad and banner off the screen without telling anyone (the network is going).
    static void _withdraw(const void* owner);
    /// Nothing on screen, auto-close off (tests).
    static void _reset();
};

}  // namespace plovane
