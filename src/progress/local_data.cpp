/*
 * Holds the player's coins, chosen skins, map progress and game count in static fields and keeps
 * the lasting ones in step with Prefs. Loading methods copy stored values into the fields and
 * repair unusable ones in memory; the setters change a field and store it at once. The map methods
 * build on each other: GetCurMap loads the record, DrawMapIfUnknown picks from it, and
 * SetPassLevel moves the current map from the open list to the passed one. Apart from the reset,
 * the methods first tie the statics to the running engine, so that values do not outlive it.
 */
#include "progress/local_data.h"

#include <algorithm>
#include <limits>

#include "platform/scene/random.h"
#include "platform/services/event_log.h"
#include "platform/services/prefs.h"
#include "progress/game_statics.h"

namespace plovane {

// Cleared with the engine that filled it (progress/game_statics.h).
const bool kStaticsCleared = GameStatics::Register([] { LocalData::ResetForTests(); });

namespace {
// Keeps the unlock lists free of repeats. RewardManager compares their size with the number of
// skins, so a doubled id could make a kind look fully unlocked too early.
void AddOnce(std::vector<int32_t>& list, int32_t id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}
}  // namespace

// Clears memory only; the stored values stay. curLevel becomes 0 here, below the lowest level,
// until GetCurMap loads it again.
void LocalData::ResetForTests() {
    coin = curRoleSkin = curStairSkin = curMap = curLevel = gameCount = 0;
    _passlevel = PassLevel{};
    unlockRoleSkin.clear();
    unlockStairSkin.clear();
}

void LocalData::GetCoin() {
    GameStatics::TieToCurrentEngine();
    coin = Prefs::GetInt("GameCoin", 0);
}

void LocalData::HandleCoin(int target, const char* source) {
    GameStatics::TieToCurrentEngine();
    const int32_t total = AddSaturating(coin, target);
    // Near the range's end this is less than target: with coin at 2147483600 and target 100, the
    // total stops at 2147483647 and amount is 47.
    const int amount = int(int64_t(total) - coin);  // what the total really moved by
    coin = total;
    Prefs::SetInt("GameCoin", coin);
    // The line follows the commit (a price saved with its prize commits at the end of their batch).
    Prefs::AfterWrites([amount, source = std::string(source), total] {
        // The lambda owns copies, source included as a string, so the line still describes this
        // change if coin moves again before the batch commits.
        EventLog::Write("coins", {{"amount", amount}, {"source", source}, {"total", total}});
    });
}

void LocalData::ForgetUnknownSkins(int roleSkinCount, int stairSkinCount) {
    GameStatics::TieToCurrentEngine();
    // With 18 role skins the ids 0 to 17 stay, while 18 or -1 falls back to skin 0.
    if (roleSkinCount > 0 && (curRoleSkin < 0 || curRoleSkin >= roleSkinCount)) curRoleSkin = 0;
    if (stairSkinCount > 0 && (curStairSkin < 0 || curStairSkin >= stairSkinCount)) curStairSkin = 0;
}

void LocalData::GetCurSkin() {
    GameStatics::TieToCurrentEngine();
    curRoleSkin = Prefs::GetInt("RoleSkin", 0);
    curStairSkin = Prefs::GetInt("StairSkin", 0);
}

void LocalData::SetCurRoleSkin(int target) {
    GameStatics::TieToCurrentEngine();
    curRoleSkin = target;
    Prefs::SetInt("RoleSkin", curRoleSkin);
}

void LocalData::SetCurStairSkin(int target) {
    GameStatics::TieToCurrentEngine();
    curStairSkin = target;
    Prefs::SetInt("StairSkin", curStairSkin);
}

// Page and slot make one id: index 2 and slot 4 give 22. Slots must lie in 0 to 8, or the id would
// fall on another page when it is split again by / 9 and % 9.
void LocalData::GetUnlockRoleSkin(int index, const std::vector<int32_t>& target) {
    GameStatics::TieToCurrentEngine();
    for (int32_t e : target) AddOnce(unlockRoleSkin, index * 9 + e);
}

void LocalData::SetUnlockRoleSkin(int index, int target) {
    GameStatics::TieToCurrentEngine();
    AddOnce(unlockRoleSkin, target + index * 9);
}

void LocalData::GetUnlockStairSkin(int index, const std::vector<int32_t>& target) {
    GameStatics::TieToCurrentEngine();
    for (int32_t e : target) AddOnce(unlockStairSkin, index * 9 + e);
}

void LocalData::SetUnlockStairSkin(int index, int target) {
    GameStatics::TieToCurrentEngine();
    AddOnce(unlockStairSkin, target + index * 9);
}

void LocalData::GetCurMap() {
    GameStatics::TieToCurrentEngine();
    curLevel = Prefs::GetInt("CurLevel", 1);
    curMap = Prefs::GetInt("CurMap", 0);
    // A damaged record reads as the one in memory; the next SetPassLevel replaces it.
    _passlevel =
        JsonUtility::FromJsonOr(Prefs::GetString("PassLevel", JsonUtility::ToJson(_passlevel)), _passlevel);
    if (curLevel < 1) curLevel = 1;
    // kNoMap is what makes the next DrawMapIfUnknown draw a map.
    if (!IsMapNumber(curMap)) curMap = kNoMap;
    // The first occurrence stays and the order is kept: {5, 5, 0, 80, 2} becomes {5, 2}.
    // SetPassLevel erases only one occurrence, so a repeat would leave a passed map open to be
    // drawn again.
    std::vector<int32_t> maps;
    for (int32_t m : _passlevel.allMap)
        if (m >= 1 && m <= kMapCount && std::find(maps.begin(), maps.end(), m) == maps.end())
            maps.push_back(m);
    _passlevel.allMap = std::move(maps);
    std::erase_if(_passlevel.level, [](int32_t m) { return !IsMapNumber(m); });
}

bool LocalData::DrawMapIfUnknown() {
    GameStatics::TieToCurrentEngine();
    if (IsMapNumber(curMap)) return false;
    // Filling first guarantees that the draw below has at least one entry to choose from. The
    // drawn map stays in allMap until SetPassLevel removes it.
    FillEmptyAllMap();
    SetCurMap(_passlevel.allMap[size_t(Random::Range(0, int(_passlevel.allMap.size())))]);
    return true;
}

void LocalData::SetCurMap(int target) {
    GameStatics::TieToCurrentEngine();
    curMap = target;
    Prefs::SetInt("CurMap", curMap);
}

void LocalData::SetPassLevel() {
    GameStatics::TieToCurrentEngine();
    auto& all = _passlevel.allMap;
    // A map that is not in the list, such as the first-run map 0, removes nothing but is still
    // recorded as passed below. This works on curMap, so it must run before SetCurMap moves on to
    // the next map.
    if (auto it = std::find(all.begin(), all.end(), curMap); it != all.end()) all.erase(it);
    _passlevel.level.push_back(curMap);
    Prefs::SetString("PassLevel", JsonUtility::ToJson(_passlevel));
    curLevel = AddSaturating(curLevel, 1);  // the level only grows, and stops at the int range's end
    Prefs::SetInt("CurLevel", curLevel);
}

void LocalData::FillEmptyAllMap() {
    GameStatics::TieToCurrentEngine();
    if (!_passlevel.allMap.empty()) return;
    for (int m = 1; m <= kMapCount; ++m) _passlevel.allMap.push_back(m);
}

void LocalData::GetCurGameCount() {
    GameStatics::TieToCurrentEngine();
    // A negative stored count reads as 0.
    gameCount = std::max(0, Prefs::GetInt("GameCount", 0));
}

void LocalData::SetCurGameCount(int target) {
    GameStatics::TieToCurrentEngine();
    gameCount = target;
    Prefs::SetInt("GameCount", gameCount);
}

}  // namespace plovane
