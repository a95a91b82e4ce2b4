/*
 * Folds each event's reduced line into one running 64-bit hash, so the order of Add calls matters
 * and no text is kept.
 */
#include "app/event_digest.h"

#include <cmath>
#include <cstdio>

namespace plovane {

namespace {
std::string Hex(uint64_t h) {
    char hex[17];
    // Zero padding keeps the width at 16 digits, which with the terminator fill the 17 bytes.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}
}  // namespace

std::string EventDigest::ReducedLine(double seconds, const std::string& event,
                                     const nlohmann::ordered_json& fields) {
    // As the log writes it, read back: the same text-safe values, the same numbers.
    nlohmann::json line = nlohmann::json::object();
    // Fields that are not an object, such as null, add nothing to the line.
    if (fields.is_object())
        line = nlohmann::json::parse(fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    // Set after the parse, so this replaces a field named "t"; 0.0166 s becomes 17.
    line["t"] = std::llround(seconds * 1000);
    line["event"] = event;
    return line.dump();
}

void EventDigest::Add(double seconds, const std::string& event, const nlohmann::ordered_json& fields) {
    for (unsigned char c : ReducedLine(seconds, event, fields) + "\n") hash_ = (hash_ ^ c) * kPrime;
}

std::string EventDigest::Fnv1a(const std::string& text) {
    uint64_t h = kOffset;
    // Unsigned, so bytes above 127 are not sign-extended into the high bits.
    for (unsigned char c : text) h = (h ^ c) * kPrime;
    return Hex(h);
}

std::string EventDigest::hex() const {
    return Hex(hash_);
}

}  // namespace plovane
