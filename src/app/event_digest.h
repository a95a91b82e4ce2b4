// EventDigest: the event log of a run reduced to 16 hex digits. Each event counts as its line with the
// keys sorted and "t" in whole milliseconds (FNV-1a, 64 bits, over those lines), so two runs agree
// exactly when they log the same events with the same fields at the same milliseconds.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace plovane {

class EventDigest {
  public:
    /// Adds one event as EventLog writes it: at game time `seconds`, with `fields`.
    void Add(double seconds, const std::string& event, const nlohmann::ordered_json& fields);
    /// The reduced line of such an event (what Add digests, without its newline).
    static std::string ReducedLine(double seconds, const std::string& event,
                                   const nlohmann::ordered_json& fields);
    /// FNV-1a of `text`, 64 bits, as 16 hex digits.
    static std::string Fnv1a(const std::string& text);
    std::string hex() const;

  private:
    uint64_t hash_ = kOffset;
    static constexpr uint64_t kOffset = 14695981039346656037ull;
    static constexpr uint64_t kPrime = 1099511628211ull;
};

}  // namespace plovane
