#include "console/number.h"

namespace console {
namespace {

// The value of a digit of base 16 (decimal digits and either case of A..F),
// or 16 for any other byte.
unsigned DigitValue(unsigned char byte) noexcept {
  if (byte - unsigned{'0'} <= 9) return byte - unsigned{'0'};
  const unsigned letter = (byte | 0x20u) - unsigned{'a'};
  return letter <= 5 ? letter + 10 : 16;
}

bool IsHexMark(unsigned char byte) noexcept { return byte == 'x' || byte == 'X'; }

}  // namespace

std::optional<std::int32_t> ConvertToken(const unsigned char* token,
                                         std::size_t size) noexcept {
  std::size_t at = 0;
  const bool negative = size > 0 && token[0] == '-';
  if (negative || (size > 0 && token[0] == '+')) ++at;

  unsigned base = 10;
  if (at < size && (token[at] == '$' || IsHexMark(token[at]))) {
    base = 16;
    at += 1;
  } else if (at + 1 < size && token[at] == '0' && IsHexMark(token[at + 1])) {
    base = 16;
    at += 2;
  }
  if (at == size) return std::nullopt;  // a sign or prefix without digits

  // Hexadecimal: any 32-bit pattern, which a minus negates. The limit is
  // tested at every digit, so leading zeros cost nothing and 64 bits never
  // overflow.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFF : kDecimalLimit + negative;
  std::uint64_t magnitude = 0;
  for (; at < size; ++at) {
    const unsigned digit = DigitValue(token[at]);
    if (digit >= base) return std::nullopt;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return std::nullopt;
  }
  auto pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

}  // namespace console
