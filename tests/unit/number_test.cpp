// Token conversion and decimal form, one table each.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "console/number.h"

namespace {

std::optional<std::int32_t> Convert(const std::string& token) {
  return console::ConvertToken(
      reinterpret_cast<const unsigned char*>(token.data()), token.size());
}

TEST(ConvertToken, AcceptedForms) {
  const struct {
    const char* token;
    std::int32_t value;
  } cases[] = {
      {"0", 0}, {"+7", 7}, {"-0", 0}, {"007", 7}, {"0000000000000042", 42},
      {"$1F", 31}, {"x1F", 31}, {"X1F", 31}, {"0x1f", 31}, {"0X1F", 31},
      {"-$10", -16}, {"+$10", 16}, {"$FFFFFFFF", -1}, {"-$1", -1},
      {"-$FFFFFFFF", 1}, {"$80000000", INT32_MIN}, {"$000000000001", 1},
      {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"00000000000000000000002147483647", INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(Convert(c.token), c.value);
  }
}

TEST(ConvertToken, RejectedForms) {
  const char* cases[] = {
      "12abc", "1.5", "1,5", "+", "-", "+-1", "--1", "$", "0x", "x", "-$",
      "1F", "abc", "2147483648", "-2147483649", "4294967296", "$100000000",
      "0x1G", "$-1", "00x1", "1-", "\x80", "12\xFF",
      "999999999999999999999999999999999",  // would overflow 64 bits unchecked
  };
  for (const char* token : cases) {
    SCOPED_TRACE(token);
    EXPECT_EQ(Convert(token), std::nullopt);
  }
}

TEST(FormatDecimal, Forms) {
  const struct {
    std::int32_t value;
    const char* form;
  } cases[] = {{0, "0"},       {9, "9"},         {10, "10"},
               {99, "99"},     {100, "100"},     {-1, "-1"},
               {-10, "-10"},   {999999999, "999999999"},
               {1000000000, "1000000000"},       {INT32_MAX, "2147483647"},
               {INT32_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    char out[console::kMaxDecimalSize];
    EXPECT_EQ(std::string(out, console::FormatDecimal(c.value, out)), c.form);
  }
}

}  // namespace
