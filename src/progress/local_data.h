// LocalData: the player's lasting state for the life of the engine (GameStatics clears it when the
// engine goes). Every setter changes the value in
// memory and commits it to the preference store in the same call; the unlock lists live in memory
// only (rebuilt from the shop's page records on every map scene).
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "progress/pass_level.h"

namespace plovane {

/// a + b held within the int32 range: a stored count stops at the range's end instead of wrapping.
inline int32_t AddSaturating(int32_t a, int32_t b) {
    const int64_t sum = int64_t(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(sum);
}

class LocalData {
  public:
    LocalData() = delete;

    static constexpr int kMapCount = 75;  // maps 1 … 75 rotate; 0 is the first-run map
    static constexpr int kNoMap = -1;     // curMap when the stored one names no map

    static inline int32_t coin = 0;                      // "GameCoin"
    static inline int32_t curRoleSkin = 0;               // "RoleSkin", skin id page * 9 + slot
    static inline int32_t curStairSkin = 0;              // "StairSkin"
    static inline int32_t curMap = 0;                    // "CurMap": the scene "Map<curMap>" is played
    static inline int32_t curLevel = 0;                  // "CurLevel": shown level number, from 1
    static inline PassLevel _passlevel;                  // "PassLevel"
    static inline std::vector<int32_t> unlockRoleSkin;   // skin ids, each once
    static inline std::vector<int32_t> unlockStairSkin;  // skin ids, each once
    static inline int32_t gameCount = 0;  // "GameCount": levels started since the last interstitial

    /// Back to the values of a fresh process (GameStatics does it when the engine goes; tests).
    static void ResetForTests();

    /// coin <- "GameCoin" (default 0).
    static void GetCoin();
    /// coin += target (negative for a payment; held within the int range); stores "GameCoin" and
    /// writes the event line "coins" {amount, source, total}. source names what paid or was paid.
    static void HandleCoin(int target, const char* source = "other");

    /// curRoleSkin <- "RoleSkin", then curStairSkin <- "StairSkin" (defaults 0).
    static void GetCurSkin();
    /// A skin id outside the skins the content shows (0 … count - 1) reads as 0; a count of 0 checks
    /// nothing. Stores nothing: the shop's next choice replaces the stored id.
    static void ForgetUnknownSkins(int roleSkinCount, int stairSkinCount);
    static void SetCurRoleSkin(int target);
    static void SetCurStairSkin(int target);
    /// Adds index * 9 + e for every slot e of target to unlockRoleSkin, each id once. Stores nothing.
    static void GetUnlockRoleSkin(int index, const std::vector<int32_t>& target);
    /// Adds target + index * 9 to unlockRoleSkin unless present. Stores nothing.
    static void SetUnlockRoleSkin(int index, int target);
    static void GetUnlockStairSkin(int index, const std::vector<int32_t>& target);
    static void SetUnlockStairSkin(int index, int target);

    /// curLevel <- "CurLevel" (1), curMap <- "CurMap" (0), _passlevel <- "PassLevel" (the JSON of the
    /// current _passlevel). A stored PassLevel that does not parse reads as that default. Values the game
    /// cannot use are dropped as they are read: a level below 1 reads as 1, a map outside 0 … kMapCount
    /// as kNoMap, allMap entries outside 1 … kMapCount and repeated ones are left out, level entries
    /// outside 0 … kMapCount too.
    static void GetCurMap();
    /// True for a map number that names a map scene ("Map0" … "Map75").
    static bool IsMapNumber(int map) { return map >= 0 && map <= kMapCount; }
    /// Makes curMap a map drawn from allMap (filled first when empty) when it names no map scene, as
    /// after a cycle; stores it then. True when it drew.
    static bool DrawMapIfUnknown();
    static void SetCurMap(int target);
    /// Records curMap as passed: removes its first occurrence from allMap, appends it to level, stores
    /// "PassLevel", then curLevel += 1 and stores "CurLevel".
    static void SetPassLevel();
    /// Starts a cycle: an empty allMap gets the maps 1 … 75 in ascending order (not stored here).
    static void FillEmptyAllMap();

    /// gameCount <- "GameCount" (default 0).
    static void GetCurGameCount();
    static void SetCurGameCount(int target);
};

}  // namespace plovane
