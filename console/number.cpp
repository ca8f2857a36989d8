#include "console/number.h"

#include <bit>
#include <cstring>


namespace console {
namespace {

constexpr std::uint64_t kDecimalLimit = 2147483647;          // INT32_MAX
constexpr std::uint64_t kNegativeDecimalLimit = 2147483648;  // -INT32_MIN
constexpr std::uint64_t kHexLimit = 0xFFFFFFFF;              // any 32-bit pattern

int DecimalDigit(unsigned char byte) noexcept {
  const unsigned digit = byte - unsigned{'0'};
  return digit <= 9 ? static_cast<int>(digit) : -1;
}

int HexDigit(unsigned char byte) noexcept {
  const int decimal = DecimalDigit(byte);
  if (decimal >= 0) return decimal;
  const unsigned letter = (byte | 0x20u) - unsigned{'a'};  // either case
  return letter <= 5 ? static_cast<int>(letter + 10) : -1;
}

// The magnitude of the digits token[at..size), or nothing for a byte that is
// no digit of the base or a magnitude past `limit`. Leading zeros count for
// nothing; past them, a magnitude within the limit has at most kMaxDigits
// digits, few enough for 64 bits, so the limit is tested once, at the end.
template <std::uint64_t kBase, int (*kDigit)(unsigned char),
          std::size_t kMaxDigits>
std::optional<std::uint64_t> Magnitude(const unsigned char* token,
                                       std::size_t at, std::size_t size,
                                       std::uint64_t limit) noexcept {
  while (at < size && token[at] == '0') ++at;
  if (size - at > kMaxDigits) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (; at < size; ++at) {
    const int digit = kDigit(token[at]);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * kBase + static_cast<std::uint64_t>(digit);
  }
  if (magnitude > limit) return std::nullopt;
  return magnitude;
}

// Eight bytes a word, the first the lowest.
constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

std::uint64_t WordAt(const unsigned char* at) noexcept {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// How many of the word's bytes, from the first, are digits 0..9. A byte
// that is no digit sets its high bit in one of the two sums; a carry or a
// borrow they make runs only into the bytes after it.
unsigned LeadingDigits(std::uint64_t word) noexcept {
  const std::uint64_t non_digits =
      ((word + 0x46 * kEachByte) | (word - 0x30 * kEachByte)) & kHighBits;
  return non_digits == 0 ? 8 : static_cast<unsigned>(std::countr_zero(non_digits)) / 8;
}

// The value of the first `count` (1..8) bytes of `word`, all digits: they
// are moved to the word's top, behind zeros that stand for leading zeros,
// and combined pairwise, then in fours, then in eights.
std::uint32_t DigitsValue(std::uint64_t word, unsigned count) noexcept {
  std::uint64_t digits = (word - 0x30 * kEachByte) << (64 - 8 * count);
  digits = digits * 10 + (digits >> 8);  // pairs in every other byte
  digits = (((digits & 0x000000FF000000FF) * (100 + (1000000ull << 32))) +
            (((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ull << 32)))) >>
           32;
  return static_cast<std::uint32_t>(digits);
}

bool IsHexMark(unsigned char byte) noexcept {
  return byte == 'x' || byte == 'X';
}

}  // namespace

std::optional<std::int32_t> ConvertToken(const unsigned char* token,
                                         std::size_t size) noexcept {
  std::size_t at = 0;
  bool negative = false;
  if (at < size && (token[at] == '+' || token[at] == '-')) {
    negative = token[at] == '-';
    ++at;
  }

  bool hex = false;
  if (at < size && (token[at] == '$' || IsHexMark(token[at]))) {
    hex = true;
    at += 1;
  } else if (at + 1 < size && token[at] == '0' && IsHexMark(token[at + 1])) {
    hex = true;
    at += 2;
  }

  if (at == size) return std::nullopt;  // a sign or prefix without digits

  const std::optional<std::uint64_t> magnitude =
      hex ? Magnitude<16, HexDigit, 8>(token, at, size, kHexLimit)
          : Magnitude<10, DecimalDigit, 10>(
                token, at, size,
                negative ? kNegativeDecimalLimit : kDecimalLimit);
  if (!magnitude) return std::nullopt;

  auto pattern = static_cast<std::uint32_t>(*magnitude);
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> ConvertDecimalAhead(const unsigned char* at,
                                                const unsigned char* end,
                                                std::size_t& size) noexcept {
  const unsigned char* const start = at;
  const bool negative = *at == '-';
  if (negative || *at == '+') ++at;
  const std::uint64_t first = WordAt(at);
  unsigned count = LeadingDigits(first);
  std::uint64_t magnitude;
  if (count < 8) {
    if (count == 0) return std::nullopt;
    magnitude = DigitsValue(first, count);
  } else {
    const std::uint64_t second = WordAt(at + 8);
    const unsigned more = LeadingDigits(second);
    if (more == 8) return std::nullopt;
    static constexpr std::uint64_t kPowers[] = {1,      10,      100,      1000,
                                                10000,  100000,  1000000,  10000000};
    magnitude = std::uint64_t{DigitsValue(first, 8)} * kPowers[more];
    if (more > 0) magnitude += DigitsValue(second, more);
    count += more;
  }
  at += count;
  if (at >= end || *at > ' ' ||
      magnitude > (negative ? kNegativeDecimalLimit : kDecimalLimit)) {
    return std::nullopt;
  }
  size = static_cast<std::size_t>(at - start);
  auto pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

}  // namespace console
