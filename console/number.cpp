#include "console/number.h"

namespace console {
namespace {

constexpr std::uint64_t kDecimalLimit = 2147483647;          // INT32_MAX
constexpr std::uint64_t kNegativeDecimalLimit = 2147483648;  // -INT32_MIN
constexpr std::uint64_t kHexLimit = 0xFFFFFFFF;              // any 32-bit pattern

int DigitValue(unsigned char byte, bool hex) noexcept {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (hex && byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (hex && byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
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

  const std::uint64_t limit =
      hex ? kHexLimit : (negative ? kNegativeDecimalLimit : kDecimalLimit);
  const std::uint64_t base = hex ? 16 : 10;
  std::uint64_t magnitude = 0;
  for (; at < size; ++at) {
    const int digit = DigitValue(token[at], hex);
    if (digit < 0) return std::nullopt;
    // Stops before the product can leave 64 bits: the limit is below 2^32.
    magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) return std::nullopt;
  }

  auto pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

std::size_t FormatDecimal(std::int32_t value, char* out) noexcept {
  char digits[kMaxDecimalSize];
  std::size_t count = 0;
  auto magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  std::size_t size = 0;
  if (value < 0) out[size++] = '-';
  while (count > 0) out[size++] = digits[--count];
  return size;
}

}  // namespace console
