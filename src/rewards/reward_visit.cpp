/*
 * Turns a reward-room visit into one JSON preference string and back. Save writes the whole record
 * under a single key, and Load passes the stored text through FromJson, which checks the counts
 * against the boxes and gives nullopt on a mismatch, so callers get a complete visit or none.
 */
#include "rewards/reward_visit.h"

#include <nlohmann/json.hpp>

#include "platform/core/json_text.h"
#include "platform/services/prefs.h"

namespace plovane {

std::string RewardVisit::ToJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Box& box : boxes)
        list.push_back({{"type", box.type}, {"result", box.result}, {"opened", box.opened}});
    return nlohmann::ordered_json{{"boxes", list}, {"keys", keys}, {"opened", opened}, {"refills", refills}}
        .dump();
}

std::optional<RewardVisit> RewardVisit::FromJson(const std::string& text, int boxCount) {
    if (text.empty()) return std::nullopt;
    std::optional<nlohmann::json> json = ParseJsonText(text, nullptr);
    if (!json || !json->is_object()) return std::nullopt;
    // Compares as long long before narrowing, so 4294967299 is refused for keys instead of
    // wrapping to 3.
    auto number = [&](const char* key, int low, int high) -> std::optional<int> {
        auto it = json->find(key);
        if (it == json->end() || !it->is_number_integer()) return std::nullopt;
        const auto value = it->get<long long>();
        return value >= low && value <= high ? std::optional<int>(int(value)) : std::nullopt;
    };
    RewardVisit visit;
    auto keys = number("keys", 0, 3), opened = number("opened", 0, boxCount),
         refills = number("refills", 0, 1000);
    auto boxes = json->find("boxes");
    if (!keys || !opened || !refills || boxes == json->end() || !boxes->is_array() ||
        int(boxes->size()) != boxCount)
        return std::nullopt;
    int openedBoxes = 0;
    for (const nlohmann::json& entry : *boxes) {
        // A missing field reads as null and fails its type test, so the conversions below meet
        // only fields of the right kind; the object test comes first because value() throws on
        // anything else.
        if (!entry.is_object() || !entry.value("type", nlohmann::json()).is_number_integer() ||
            !entry.value("result", nlohmann::json()).is_number_integer() ||
            !entry.value("opened", nlohmann::json()).is_boolean())
            return std::nullopt;
        Box box{entry["type"].get<int>(), entry["result"].get<int>(), entry["opened"].get<bool>()};
        if (box.type < 0 || box.type > 3 || box.result < 0) return std::nullopt;
        openedBoxes += box.opened ? 1 : 0;
        visit.boxes.push_back(box);
    }
    // The stored total must equal the flags: two opened boxes with "opened" at 3 void the record.
    if (openedBoxes != *opened) return std::nullopt;
    visit.keys = *keys;
    visit.opened = *opened;
    visit.refills = *refills;
    return visit;
}

std::optional<RewardVisit> RewardVisit::Load(int boxCount) {
    return FromJson(Prefs::GetString(kKey, ""), boxCount);
}

void RewardVisit::Save() const {
    Prefs::SetString(kKey, ToJson());
}

void RewardVisit::Clear() {
    // Avoids creating the key when no visit was ever saved.
    if (Prefs::HasKey(kKey)) Prefs::SetString(kKey, "");
}

}  // namespace plovane
