// CoinFlight: one coin icon flying from a UI node to a coin counter — a "SkinAddCoin" made under
// `from`, moved in a straight line to the counter's pivot over `seconds`; on arrival the coin cue
// plays and the icon goes. Nothing flies when either end is missing.
#pragma once

namespace plovane {

class Node;
class UiRect;

void FlyCoin(Node* from, UiRect* to, float seconds);

}  // namespace plovane
