#include "console/number.h"

namespace console {
namespace {

using detail::kDecimalLimit;
using detail::kNegativeDecimalLimit;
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


}  // namespace console
