#pragma once
/// The number format of the dialogue, as pure functions over bytes: the
/// conversion of one input token to a 32-bit integer, and the decimal form
/// written for a value.

#include <cstddef>
#include <cstdint>
#include <charconv>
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

/// Room for the longest decimal form, "-2147483648".
inline constexpr std::size_t kMaxDecimalSize = 11;

/// Writes the decimal form of `value` (a minus for negatives, no leading
/// zeros) at the start of `out`, which has room for kMaxDecimalSize bytes,
/// and returns its length.
inline std::size_t FormatDecimal(std::int32_t value, char* out) noexcept {
  return static_cast<std::size_t>(std::to_chars(out, out + kMaxDecimalSize, value).ptr - out);
}

}  // namespace console
