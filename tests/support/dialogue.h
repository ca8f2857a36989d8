#pragma once
/// Inputs of the dialogue that several suites use: the worked example and the
/// forms of a number token.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace support {

/// The lines, each followed by `line_end`.
std::string Lines(std::span<const std::string_view> lines,
                  std::string_view line_end = "\n");
std::string Lines(std::initializer_list<std::string_view> lines);

/// The worked example: dimension 3, typed in, the elements 5 1 3, the element
/// at position 2 of the descending order deleted, and the final Enter; and
/// what the run works out from them.
struct WorkedExample {
  // The answers in the order the program asks for them, one line each.
  std::array<std::string_view, 7> answers;
  std::size_t deletion_answer;  // the index of the deletion's in `answers`

  std::array<std::int32_t, 3> elements;
  std::int32_t deletion;
  std::int32_t sum;
  std::int32_t maximum, maximum_position;
  std::int32_t minimum, minimum_position;
  std::array<std::int32_t, 3> ascending;
  std::array<std::int32_t, 3> descending;
  std::array<std::int32_t, 2> after_deletion;

  /// All the answers as input, each line ended by LF.
  std::string Input() const { return Lines(answers); }
  /// The answers before the deletion's, and up to and including it.
  std::span<const std::string_view> BeforeDeletion() const {
    return std::span(answers).first(deletion_answer);
  }
  std::span<const std::string_view> ThroughDeletion() const {
    return std::span(answers).first(deletion_answer + 1);
  }
};

inline constexpr WorkedExample kWorked{
    .answers = {"3", "1", "5", "1", "3", "2", ""},
    .deletion_answer = 5,
    .elements = {5, 1, 3},
    .deletion = 2,
    .sum = 9,
    .maximum = 5,
    .maximum_position = 1,
    .minimum = 1,
    .minimum_position = 2,
    .ascending = {1, 3, 5},
    .descending = {5, 3, 1},
    .after_deletion = {5, 1},
};

/// A number token and the value it stands for, or none for a token that is
/// no valid number. Every token here is read whole by the program: at most 32
/// bytes, none of them a blank.
struct TokenForm {
  std::string_view token;
  std::optional<std::int32_t> value;
};

inline constexpr TokenForm kTokenForms[] = {
    // Decimal.
    {"0", 0},
    {"+7", 7},
    {"-0", 0},
    {"007", 7},
    {"0000000000000042", 42},
    {"2147483647", INT32_MAX},
    {"-2147483648", INT32_MIN},
    {"-02147483648", INT32_MIN},
    {"00000000000000000000002147483647", INT32_MAX},  // 32 bytes
    // 9 to 17 digits, a non-zero one among the first eight: the second eight
    // of a long token scale the first by their own power of ten.
    {"123456789", 123456789},
    {"000000012", 12},
    {"0000000123", 123},
    {"00000001234", 1234},
    {"000000012345", 12345},
    {"0000000123456", 123456},
    {"00000001234567", 1234567},
    {"000000012345678", 12345678},
    {"-000000021474836", -21474836},
    {"0000000123456789", 123456789},
    {"00000002147483647", INT32_MAX},
    // Hexadecimal, after each prefix; a 32-bit pattern that a minus negates.
    {"$1F", 31},
    {"x1F", 31},
    {"X1F", 31},
    {"0x1f", 31},
    {"0X1F", 31},
    {"$aBcD", 0xABCD},
    {"+$1F", 31},
    {"+$10", 16},
    {"-$10", -16},
    {"-0x10", -16},
    {"-$1", -1},
    {"$FFFFFFFF", -1},
    {"-$FFFFFFFF", 1},
    {"$80000000", INT32_MIN},
    {"-$80000000", INT32_MIN},
    {"$7FFFFFFF", INT32_MAX},
    {"$000000000001", 1},
    {"$000000000001F", 31},  // leading zeros are no significant digits
    // No number.
    {"12abc", std::nullopt},
    {"1.5", std::nullopt},
    {"1,5", std::nullopt},
    {"1e3", std::nullopt},
    {"1-", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"+-1", std::nullopt},
    {"--1", std::nullopt},
    {"-+1", std::nullopt},
    {"$", std::nullopt},
    {"x", std::nullopt},
    {"0x", std::nullopt},
    {"-$", std::nullopt},
    {"$-1", std::nullopt},
    {"0x-1", std::nullopt},
    {"1F", std::nullopt},
    {"0x1G", std::nullopt},
    {"$$1", std::nullopt},
    {"0xx1", std::nullopt},
    {"00x1", std::nullopt},
    {"abc", std::nullopt},
    {"five", std::nullopt},
    {"пять", std::nullopt},  // bytes from 128 up
    {"\x80", std::nullopt},
    {"12\xFF", std::nullopt},  // one such byte after a digit
    {"\x7F", std::nullopt},    // 127 belongs to tokens too
    // Beyond 32 bits.
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"4294967296", std::nullopt},
    {"99999999999", std::nullopt},
    {"99999999999999999999999999999999", std::nullopt},  // past 64 bits too
    {"$100000000", std::nullopt},  // nine significant hexadecimal digits
    {"-$100000000", std::nullopt},
    {"0x123456789", std::nullopt},
};

}  // namespace support
