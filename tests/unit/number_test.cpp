// Token conversion, over the table of token forms that the end-to-end cases
// also run, and the decimal form.
#include <cstdint>
#include <optional>
#include <string>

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
