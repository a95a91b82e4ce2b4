// Fuzz target: the stored records and values read back from the save store. The first bytes are the
// stored CurMap, CurLevel and a skin id; the rest is the stored PassLevel text, also read as the other
// records. Whatever was stored, the level flow ends with a map it can load and a rotation it can use,
// the level never goes down, and a reward room's visit is read back only whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/json_utility.h"
#include "platform/scene/engine.h"
#include "platform/services/prefs.h"
#include "progress/local_data.h"
#include "progress/settings_data.h"
#include "rewards/reward_visit.h"
#include "rewards/skin_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plovane;
    int32_t numbers[3] = {0, 1, 0};
    const size_t head = std::min(size, sizeof numbers);
    std::memcpy(numbers, data, head);
    const std::string text(reinterpret_cast<const char*>(data) + head, size - head);

    Engine engine;  // a fresh store and random sequence; LocalData is cleared when it goes
    Prefs::SetInt("CurMap", numbers[0]);
    Prefs::SetInt("CurLevel", numbers[1]);
    Prefs::SetString("PassLevel", text);
    LocalData::GetCurMap();
    LocalData::FillEmptyAllMap();
    LocalData::DrawMapIfUnknown();
    if (!LocalData::IsMapNumber(LocalData::curMap) || LocalData::curLevel < 1) std::abort();
    std::vector<int32_t> seen;
    for (int32_t m : LocalData::_passlevel.allMap) {
        if (m < 1 || m > LocalData::kMapCount || std::find(seen.begin(), seen.end(), m) != seen.end())
            std::abort();
        seen.push_back(m);
    }
    LocalData::curRoleSkin = LocalData::curStairSkin = numbers[2];
    LocalData::ForgetUnknownSkins(18, 18);
    if (LocalData::curRoleSkin < 0 || LocalData::curRoleSkin >= 18) std::abort();
    LocalData::coin = numbers[2];
    LocalData::HandleCoin(numbers[1], "fuzz");

    (void)JsonUtility::FromJsonOr(text, SettingsData{});
    (void)JsonUtility::FromJsonOr(text, SkinData{});
    // A reward room's visit that reads back is whole, and reads back again the same.
    if (auto visit = RewardVisit::FromJson(text, 9)) {
        if (visit->boxes.size() != 9 || visit->keys < 0 || visit->keys > 3) std::abort();
        auto again = RewardVisit::FromJson(visit->ToJson(), 9);
        if (!again || again->ToJson() != visit->ToJson()) std::abort();
    }
    // The level only grows, however far it has come.
    const int32_t level = LocalData::curLevel;
    LocalData::SetPassLevel();
    if (LocalData::curLevel < level) std::abort();
    return 0;
}
