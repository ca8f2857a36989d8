#pragma once
/// The number format of the dialogue, as pure functions over bytes: the
/// conversion of one input token to a 32-bit integer, and the decimal form
/// written for a value.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

/// The largest decimal magnitude, INT32_MAX; after a minus, one more.
inline constexpr std::uint64_t kDecimalLimit = 2147483647;

/// Bytes past the end of the bytes given, and before the token's start, that
/// ConvertDecimalAhead may read; what they hold makes no difference.
inline constexpr std::size_t kDecimalLookAhead = 16, kDecimalLookBehind = 16;

/// The common token, a sign and up to 15 decimal digits ending before `end` with a blank
/// (a byte 0..32), within the limits: stores its value, gives its end or nullptr; `at` < `end`.
/// Against a byte at a time: saves 40.6 % typed; the LF and joined tokens (input.cpp): 7.2 %.
inline const unsigned char* ConvertDecimalAhead(const unsigned char* at, const unsigned char* end,
                                                std::int32_t& value) noexcept {
  const bool negative = *at == '-';
  if (negative || *at == '+') ++at;
  std::uint64_t magnitude = 0;
#if defined(__SSE2__)
  // The digits found in one load, loaded again to end where the register ends, the bytes
  // before them cleared, joined in pairs, fours, eights. Against the loop below: 5.1 % typed.
  const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
  __m128i digits = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), zero);
  const auto found = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(digits, nine), nine)));
  const auto count = static_cast<unsigned>(std::countr_one(found));
  if (count == 0 || count == 16) return nullptr;
  static constexpr unsigned char kLast[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  digits = _mm_and_si128(
      _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + count - 16)), zero),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLast + count)));
  const __m128i firsts = _mm_and_si128(digits, _mm_set1_epi16(0xFF));
  digits = _mm_add_epi16(_mm_mullo_epi16(firsts, _mm_set1_epi16(10)), _mm_srli_epi16(digits, 8));
  digits = _mm_madd_epi16(digits, _mm_set1_epi32(100 + (1 << 16)));
  digits = _mm_add_epi64(_mm_mul_epu32(digits, _mm_set1_epi32(10000)), _mm_srli_epi64(digits, 32));
  magnitude = std::uint64_t{static_cast<std::uint32_t>(_mm_cvtsi128_si32(digits))} * 100000000 +
              static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(digits, 8)));
#else
  unsigned count = 0;
  for (; count < 16 && at[count] - unsigned{'0'} <= 9; ++count) {
    magnitude = magnitude * 10 + (at[count] - unsigned{'0'});
  }
  if (count == 0 || count == 16) return nullptr;
#endif
  at += count;
  if (at >= end || *at > ' ' || magnitude > kDecimalLimit + negative) return nullptr;
  auto pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  value = static_cast<std::int32_t>(pattern);
  return at;
}

/// Room for the longest decimal form, "-2147483648".
inline constexpr std::size_t kMaxDecimalSize = 11;
/// Room for the longest decimal form, its line end and two bytes FormatDecimalLine may write.
inline constexpr std::size_t kDecimalLineRoom = kMaxDecimalSize + 4;

namespace detail {

// For each value 0..9999: its four digits, leading zeros included, then CR LF,
// a spare byte and the number of its digits without leading zeros.
struct FourDigits { char entries[10000][8]; };
inline constexpr FourDigits kFourDigits = [] {
  FourDigits table{};
  for (int value = 0; value < 10000; ++value) {
    char* entry = table.entries[value];
    for (int place = 3, rest = value; place >= 0; --place, rest /= 10) {
      entry[place] = static_cast<char>('0' + rest % 10);
    }
    entry[4] = '\r', entry[5] = '\n';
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

/// Writes the decimal form of `value` (a minus for negatives, no leading zeros) and CR LF at
/// the start of `out`, which has room for kDecimalLineRoom bytes, and returns their length.
/// Four digits at a time from a table, the last with the line end.
/// Against std::to_chars: saves 19.6 % typed, 21.1 % generated at 10^6 (callgrind, d2ed1b3).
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
