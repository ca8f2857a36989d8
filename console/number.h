#pragma once
/// The number format of the dialogue, as pure functions over bytes: the
/// conversion of one input token to a 32-bit integer, and the decimal form
/// written for a value.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace console {

/// The longest token the reader collects for one number.
inline constexpr std::size_t kMaxTokenSize = 32;

/// Converts a whole token: an optional + or -, then decimal digits, or a
/// hexadecimal prefix ($, x, X, 0x, 0X) and hexadecimal digits. Decimal
/// magnitudes are limited to 2147483647 (2147483648 after a minus); hexadecimal
/// ones to 0xFFFFFFFF, taken as a two's-complement pattern that a minus negates.
/// Anything else, or a magnitude past its limit, gives no value.
std::optional<std::int32_t> ConvertToken(const unsigned char* token,
                                         std::size_t size) noexcept;

namespace detail {

// The largest decimal magnitude, INT32_MAX; after a minus, one more.
inline constexpr std::uint64_t kDecimalLimit = 2147483647;

// Eight bytes a word, the first the lowest.
inline constexpr std::uint64_t kEachByte = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;

inline std::uint64_t WordAt(const unsigned char* at) noexcept {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// How many of the word's bytes, from the first, are digits 0..9. A byte
// that is no digit sets its high bit in one of the two sums; a carry or a
// borrow they make runs only into the bytes after it.
inline unsigned LeadingDigits(std::uint64_t word) noexcept {
  const std::uint64_t non_digits =
      ((word + 0x46 * kEachByte) | (word - 0x30 * kEachByte)) & kHighBits;
  return non_digits == 0 ? 8 : static_cast<unsigned>(std::countr_zero(non_digits)) / 8;
}

// The value of the first `count` (1..8) bytes of `word`, all digits: they
// are moved to the word's top, behind zeros that stand for leading zeros,
// and combined pairwise, then in fours, then in eights.
inline std::uint32_t DigitsValue(std::uint64_t word, unsigned count) noexcept {
  std::uint64_t digits = (word - 0x30 * kEachByte) << (64 - 8 * count);
  digits = digits * 10 + (digits >> 8);  // pairs in every other byte
  digits = (((digits & 0x000000FF000000FF) * (100 + (1000000ull << 32))) +
            (((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ull << 32)))) >>
           32;
  return static_cast<std::uint32_t>(digits);
}

}  // namespace detail

/// Bytes past the end of the bytes given that ConvertDecimalAhead may read,
/// eight at a time; what they hold makes no difference.
inline constexpr std::size_t kDecimalLookAhead = 16;

/// The common token, a sign and up to 16 decimal digits ending before `end` with a blank
/// (a byte 0..32), within the limits: stores its value, gives its end or nullptr; `at` < `end`.
/// With ReadNumber's line end and joined tokens, against a byte at a time: 39 % of the
/// typed run's instructions at 10^6; those two, against the words alone: 6.2 % (bench/run.sh).
inline const unsigned char* ConvertDecimalAhead(const unsigned char* at,
                                                const unsigned char* end,
                                                std::int32_t& value) noexcept {
  const bool negative = *at == '-';
  if (negative || *at == '+') ++at;
  const std::uint64_t first = detail::WordAt(at);
  unsigned count = detail::LeadingDigits(first);
  std::uint64_t magnitude;
  if (count < 8) {
    if (count == 0) return nullptr;
    magnitude = detail::DigitsValue(first, count);
  } else {
    const std::uint64_t second = detail::WordAt(at + 8);
    const unsigned more = detail::LeadingDigits(second);
    if (more == 8) return nullptr;
    static constexpr std::uint64_t kPowers[] = {1,      10,      100,      1000,
                                                10000,  100000,  1000000,  10000000};
    magnitude = std::uint64_t{detail::DigitsValue(first, 8)} * kPowers[more];
    if (more > 0) magnitude += detail::DigitsValue(second, more);
    count += more;
  }
  at += count;
  if (at >= end || *at > ' ' || magnitude > detail::kDecimalLimit + negative) return nullptr;
  auto pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  value = static_cast<std::int32_t>(pattern);
  return at;
}

/// Room for the longest decimal form, "-2147483648".
inline constexpr std::size_t kMaxDecimalSize = 11;
/// Room for the longest decimal form with its line end, and the two bytes
/// past them that FormatDecimalLine may write.
inline constexpr std::size_t kDecimalLineRoom = kMaxDecimalSize + 4;

namespace detail {

// For each value 0..9999: its four digits, leading zeros included, then CR LF,
// a spare byte and the number of its digits without leading zeros.
struct FourDigits {
  char entries[10000][8];
};
inline constexpr FourDigits kFourDigits = [] {
  FourDigits table{};
  for (int value = 0; value < 10000; ++value) {
    char* entry = table.entries[value];
    for (int place = 3, rest = value; place >= 0; --place, rest /= 10) {
      entry[place] = static_cast<char>('0' + rest % 10);
    }
    entry[4] = '\r';
    entry[5] = '\n';
    entry[7] = static_cast<char>(1 + (value >= 10) + (value >= 100) + (value >= 1000));
  }
  return table;
}();

// The digits of `lead` (below 10000) without leading zeros, then CR LF and
// two more bytes, eight in all: the end of its digits.
inline char* WriteLead(char* at, std::uint32_t lead) noexcept {
  const char* entry = kFourDigits.entries[lead];
  const unsigned size = static_cast<unsigned char>(entry[7]);
  std::memcpy(at, entry + 4 - size, 8);
  return at + size;
}

}  // namespace detail

/// Writes the decimal form of `value` (a minus for negatives, no leading zeros)
/// and CR LF at the start of `out`, which has room for kDecimalLineRoom bytes,
/// and returns their length.
/// Four digits at a time from a table, the last with the line end.
/// Against std::to_chars: 31 % of the typed run's instructions at 10^6, 13 % of the generated.
inline std::size_t FormatDecimalLine(std::int32_t value, char* out) noexcept {
  auto magnitude = static_cast<std::uint32_t>(value);
  char* at = out;
  if (value < 0) {
    *at++ = '-';
    magnitude = 0u - magnitude;
  }
  if (magnitude < 10000) {
    at = detail::WriteLead(at, magnitude);
  } else {
    const std::uint32_t lead = magnitude / 10000;
    if (lead < 10000) {
      at = detail::WriteLead(at, lead);
    } else {
      at = detail::WriteLead(at, lead / 10000);
      std::memcpy(at, detail::kFourDigits.entries[lead % 10000], 4);
      at += 4;
    }
    std::memcpy(at, detail::kFourDigits.entries[magnitude % 10000], 8);
    at += 4;
  }
  return static_cast<std::size_t>(at - out) + 2;
}

}  // namespace console
