#pragma once
// The benchmark's checksum of a byte stream: its length, its count of LF
// bytes and a 64-bit hash, all independent of how the stream is cut into
// pieces. Cheap enough (eight bytes a multiply) that a simulated request of
// a few hundred nanoseconds is mostly the wait, not the sum.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bench {

struct Checksum {
  static constexpr std::uint64_t kPrime = 0x100000001b3ull;
  static constexpr std::uint64_t kLowBits = 0x7f7f7f7f7f7f7f7full;
  static constexpr std::uint64_t kLineFeeds = 0x0a0a0a0a0a0a0a0aull;

  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;
  std::uint64_t hash = 0xcbf29ce484222325ull;
  unsigned char pending[8] = {};
  std::size_t held = 0;  // bytes in `pending`, 0..7

  static unsigned CountLineFeeds(std::uint64_t word) noexcept {
    const std::uint64_t x = word ^ kLineFeeds;  // an LF becomes a zero byte
    const std::uint64_t t = ((x & kLowBits) + kLowBits) | x;
    return static_cast<unsigned>(std::popcount(~t & ~kLowBits));
  }

  void AddWord(std::uint64_t word) noexcept {
    hash = (hash ^ word) * kPrime;
    lines += CountLineFeeds(word);
  }

  void Add(const unsigned char* data, std::size_t size) noexcept {
    bytes += size;
    while (held > 0 && size > 0) {
      pending[held++] = *data++;
      --size;
      if (held == 8) {
        std::uint64_t word;
        std::memcpy(&word, pending, 8);
        AddWord(word);
        held = 0;
      }
    }
    for (; size >= 8; size -= 8, data += 8) {
      std::uint64_t word;
      std::memcpy(&word, data, 8);
      AddWord(word);
    }
    std::memcpy(pending + held, data, size);
    held += size;
  }

  // The hash with the last, partial word counted in; the sum itself goes on.
  std::uint64_t Final() const noexcept {
    std::uint64_t word = 0;
    std::memcpy(&word, pending, held);
    std::uint64_t final_hash = hash;
    if (held > 0) final_hash = (final_hash ^ word ^ held) * kPrime;
    return final_hash;
  }

  std::uint64_t Lines() const noexcept {
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < held; ++i) tail += pending[i] == '\n';
    return lines + tail;
  }
};

}  // namespace bench
