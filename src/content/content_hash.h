// ContentHash: a 128-bit digest of content bytes, fast enough to run over every content file at each
// start (two independent 64-bit lanes over 8-byte words). It tells a changed file from the one that
// was checked; it is no defence against bytes crafted to collide.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace plovane {

class ContentHash {
  public:
    /// Adds `bytes` and their length, so that ("ab", "c") and ("a", "bc") differ.
    void Add(std::string_view bytes) {
        const char* p = bytes.data();
        size_t left = bytes.size();
        for (; left >= 16; p += 16, left -= 16) {
            uint64_t a, b;
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + 8, 8);
            _mix(a, b);
        }
        uint64_t tail[2] = {0, 0};
        std::memcpy(tail, p, left);
        _mix(tail[0] ^ (uint64_t(left) << 56), tail[1] ^ bytes.size());
    }
    void Add(uint64_t value) { _mix(value, ~value); }

    /// The digest as 32 hexadecimal digits.
    std::string hex() const {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        for (uint64_t lane : {_final(h1_ ^ h2_), _final(h2_ + h1_ * 3)})
            for (int shift = 60; shift >= 0; shift -= 4) text += kDigits[(lane >> shift) & 15];
        return text;
    }

  private:
    static uint64_t _rotate(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
    static uint64_t _final(uint64_t x) {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ull;
        return x ^ (x >> 33);
    }
    void _mix(uint64_t a, uint64_t b) {
        h1_ = _rotate(h1_ ^ (_rotate(a * 0x87c37b91114253d5ull, 31) * 0x4cf5ad432745937full), 27) * 5 +
              0x52dce729;
        h2_ = _rotate(h2_ ^ (_rotate(b * 0x4cf5ad432745937full, 33) * 0x87c37b91114253d5ull), 31) * 5 +
              0x38495ab5;
        h1_ += h2_;
        h2_ += h1_;
    }

    uint64_t h1_ = 0x9e3779b97f4a7c15ull;
    uint64_t h2_ = 0xc2b2ae3d27d4eb4full;
};

}  // namespace plovane
