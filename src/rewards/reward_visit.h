// RewardVisit: a visit of the reward-box room as it stands, saved under "RewardRoom" whenever it
// changes (filled, a box opened, keys refilled) and cleared when the player leaves the room, so that a
// game killed inside the room opens it again as it was at the next start. The boxes' coins and skins
// are saved with the visit in one store write, so a box is never paid twice or not at all.
//   {"boxes":[{"type":3,"result":150,"opened":false}, … nine …],"keys":3,"opened":0,"refills":0}
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plovane {

struct RewardVisit {
    static constexpr const char* kKey = "RewardRoom";

    struct Box {
        int type = 3;  // RewardType
        int result = 0;
        bool opened = false;
    };
    std::vector<Box> boxes;
    int keys = 3;     // keys left
    int opened = 0;   // boxes opened this visit
    int refills = 0;  // keys given again for an advertisement

    std::string ToJson() const;
    /// The visit in `text`; nullopt for no visit ("") or a record that is not a whole visit of nine
    /// boxes with counts that fit them.
    static std::optional<RewardVisit> FromJson(const std::string& text, int boxCount);

    /// The stored visit, if the room was left open.
    static std::optional<RewardVisit> Load(int boxCount);
    void Save() const;
    /// The room was left: no visit to resume.
    static void Clear();
};

}  // namespace plovane
