// Token conversion, over the table of token forms that the end-to-end cases
// also run, and the decimal form.
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/number.h"
#include "tests/support/bytes.h"
#include "tests/support/dialogue.h"

namespace {

std::optional<std::int32_t> Convert(const std::string& token) {
  return console::ConvertToken(
      reinterpret_cast<const unsigned char*>(token.data()), token.size());
}

TEST(ConvertToken, TokenForms) {
  for (const support::TokenForm& form : support::kTokenForms) {
    SCOPED_TRACE(support::Escaped(form.token));
    EXPECT_EQ(Convert(std::string(form.token)), form.value);
  }
  // Longer than the reader ever collects: still no number.
  EXPECT_EQ(Convert(std::string(33, '9')), std::nullopt);
}

TEST(FormatDecimalLine, Forms) {
  const struct {
    std::int32_t value;
    const char* form;
  } cases[] = {{0, "0"},       {9, "9"},         {10, "10"},
               {99, "99"},     {100, "100"},     {-1, "-1"},
               {-10, "-10"},   {999999999, "999999999"},
               {1000000000, "1000000000"},       {INT32_MAX, "2147483647"},
               {INT32_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    char out[console::kDecimalLineRoom];
    EXPECT_EQ(std::string(out, console::FormatDecimalLine(c.value, out)),
              std::string(c.form) + "\r\n");
  }
}

// The form against the standard library's, over every value of up to six
// digits, both sides of every multiple of 10^4 (where the split into halves
// of four digits turns) and of every power of ten, and a spread of others,
// each with its minus too, each followed by its line end. The bytes after
// them stay within the room.
TEST(FormatDecimalLine, AgreesWithTheStandardForm) {
  std::vector<std::int64_t> values;
  for (std::int64_t v = 0; v < 1000000; ++v) values.push_back(v);
  for (std::int64_t k = 1; k <= 10000; ++k) {
    values.push_back(k * 10000 - 1);
    values.push_back(k * 10000);
  }
  for (std::int64_t power = 10; power <= 1000000000; power *= 10) {
    for (std::int64_t v = power - 2; v <= power + 1; ++v) values.push_back(v);
  }
  std::uint32_t spread = 12345;
  for (int i = 0; i < 1000000; ++i) {
    spread = spread * 134775813u + 1;
    values.push_back(spread);
  }
  values.push_back(INT32_MAX);
  for (const std::int64_t wide : values) {
    for (const std::int64_t signed_wide : {wide, -wide}) {
      if (signed_wide < INT32_MIN || signed_wide > INT32_MAX) continue;
      const auto value = static_cast<std::int32_t>(signed_wide);
      char expected[16];
      const auto made = std::to_chars(expected, expected + sizeof expected, value);
      char out[console::kDecimalLineRoom + 4];
      std::memset(out, '#', sizeof out);
      const std::size_t size = console::FormatDecimalLine(value, out);
      ASSERT_EQ(std::string(out, size), std::string(expected, made.ptr) + "\r\n") << value;
      for (std::size_t i = console::kDecimalLineRoom; i < sizeof out; ++i) {
        ASSERT_EQ(out[i], '#') << "written past the room, for " << value;
      }
    }
  }
}

}  // namespace
