/*
 * Lets tests reach the player's gift multiplier and buff steps: the free functions forward to one
 * access class.
 */
#include "support/runner_scene.h"

namespace plovane {

class PlayerManagerTestAccess {
  public:
    static void SetGiftBuff(PlayerManager& p, int m) { p._giftBuff = m; }
    static void StartBuff(PlayerManager& p, const std::string& kind) {
        // Double and Forbid run as routines; any other kind calls AddStairBuff directly.
        if (kind == "Double")
            p.StartRoutine(p.DoubleStairBuff());
        else if (kind == "Forbid")
            p.StartRoutine(p.ForbidStairBuff());
        else
            p.AddStairBuff();
    }
};

namespace test {
void SetGiftBuff(PlayerManager& player, int multiplier) {
    PlayerManagerTestAccess::SetGiftBuff(player, multiplier);
}
void StartBuff(PlayerManager& player, const std::string& kind) {
    PlayerManagerTestAccess::StartBuff(player, kind);
}
}  // namespace test

}  // namespace plovane
