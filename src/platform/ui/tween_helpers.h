// Tweens of nodes and UI controls, made by the current engine's tween manager. Each tween is tagged
// with the node's key (so destroying the node, or KillTarget(node->key()), ends it) and stops by itself
// once its node or component is gone. Settings go on the returned handle:
//   Tween* t = Engine::Current().tweens().Resolve(TweenScale(button, 1.15f, 0.5f));
//   t->SetEase(Ease::OutCubic).SetLoops(-1, LoopType::Yoyo);
// A null argument makes no tween and returns an empty handle.
// On a UI node (one with a UiRect) positions are UI placements: the world position is the pivot in
// screen pixels (z is ignored) and the local position is the pivot in the parent's rectangle.
#pragma once

#include "platform/core/ease.h"
#include "platform/core/math.h"
#include "platform/scene/tween_handle.h"

namespace plovane {

class CanvasGroup;
class Image;
class Node;
class Text;
class UiRect;

/// World position to `end` over `seconds`.
TweenHandle TweenPosition(Node* node, Vec3 end, float seconds);
/// Local position to `end` over `seconds`.
TweenHandle TweenLocalPosition(Node* node, Vec3 end, float seconds);
/// Local x (y) alone to `end` over `seconds`; the other axes stay free for other tweens.
TweenHandle TweenLocalX(Node* node, float end, float seconds);
TweenHandle TweenLocalY(Node* node, float end, float seconds);
/// Local scale to `end` over `seconds`.
TweenHandle TweenScale(Node* node, Vec3 end, float seconds);
/// Uniform local scale to (end, end, end) over `seconds`.
TweenHandle TweenScale(Node* node, float end, float seconds);
/// Anchored position to `end` (reference units) over `seconds`.
TweenHandle TweenAnchoredPosition(UiRect* rect, Vec2 end, float seconds);
/// Size delta to `end` (reference units) over `seconds`.
TweenHandle TweenSizeDelta(UiRect* rect, Vec2 end, float seconds);
/// Alpha to `end` over `seconds`.
TweenHandle TweenAlpha(Image* image, float end, float seconds);
TweenHandle TweenAlpha(Text* text, float end, float seconds);
TweenHandle TweenAlpha(CanvasGroup* group, float end, float seconds);
/// Colour to `end` over `seconds`.
TweenHandle TweenColor(Image* image, Color end, float seconds);
/// Fill amount to `end` (0 … 1) over `seconds`.
TweenHandle TweenFill(Image* image, float end, float seconds);

/// An empty sequence owned by `node`: it ends, with the tweens in it, when the node goes.
TweenHandle TweenSequence(Node* node);

/// A panel tween kept for later: given its ease, paused, not killed when it completes, so that the
/// panel can play it forward on opening and backwards on closing.
TweenHandle KeepForLater(TweenHandle tween, Ease ease);
/// An idle pulse: given its ease, it goes to its end and back for ever (yoyo loops).
TweenHandle PulseForever(TweenHandle tween, Ease ease);
/// Plays a kept tween towards its end (its start); nothing once the tween is gone.
void PlayForward(TweenHandle tween);
void PlayBackwards(TweenHandle tween);

}  // namespace plovane
