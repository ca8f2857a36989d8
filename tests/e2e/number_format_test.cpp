// How numbers are read: the forms of a token, its limits, and how blanks,
// line ends and the end of input are taken. A value is observed by typing it
// as the one element of a one-element array: the sum, the extremes and the
// listings then all show it.

#include <cstdint>
#include <string>

#include "expected.h"

namespace e2e {
namespace {

class NumberFormat : public ProgramTest {};

std::string OneElementRun(const std::string& token) {
  return Lines({"1", "1", token, "1", ""});
}

TEST_F(NumberFormat, AcceptedTokensReadAsTheirValue) {
  const struct {
    std::string token;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"+7", 7},
      {"-0", 0},
      {"007", 7},
      {"0000000000000042", 42},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-02147483648", INT32_MIN},
      {"$1F", 31},
      {"x1F", 31},
      {"X1F", 31},
      {"0x1f", 31},
      {"0X1F", 31},
      {"$aBcD", 0xABCD},
      {"+$1F", 31},
      {"-$10", -16},
      {"-0x10", -16},
      {"-$1", -1},
      {"$FFFFFFFF", -1},
      {"-$FFFFFFFF", 1},
      {"$80000000", INT32_MIN},
      {"-$80000000", INT32_MIN},
      {"$7FFFFFFF", 2147483647},
      {"$000000000001F", 31},  // leading zeros are no significant digits
      // 32 bytes is the longest token; the 33rd byte stays in the line.
      {"+" + std::string(29, '0') + "12", 12},
      {"+" + std::string(30, '0') + "12", 1},
      {std::string(31, '0') + "7" + "abc", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("token \"" + c.token + "\"");
    const RunResult run = RunProgram({.input = OneElementRun(c.token)});
    EXPECT_TRUE(Completed(run));
    EXPECT_BYTES(run.out, ExpectedRun({c.value}, true, 1).bytes());
  }
}

TEST_F(NumberFormat, EveryOtherTokenIsInvalidNumericInput) {
  const std::string cases[] = {
      "12abc", "1.5", "1,5", "+", "-", "+-1", "--1", "-+1", "$", "x", "0x",
      "-$", "$-1", "0x-1", "1F", "0x1G", "$$1", "0xx1", "five", "1e3",
      "пять",           // bytes from 128 up
      "5\xFF",          // one such byte after a digit
      "\x7F",           // 127 belongs to tokens too
      "2147483648", "-2147483649", "4294967296", "99999999999",
      "$100000000",     // nine significant hexadecimal digits
      "-$100000000", "0x123456789",
      std::string(33, '1'),  // cut to 32 digits, still beyond the limit
  };
  for (const std::string& token : cases) {
    SCOPED_TRACE("token \"" + token + "\"");
    const RunResult run = RunProgram({.input = OneElementRun(token)});
    EXPECT_TRUE(Failed(run, "EInOutError", kInvalidNumber));
    EXPECT_BYTES(run.out,
                 Dialogue().DimensionPrompt().MethodPrompt().TypedElements(1).bytes());
  }
}

TEST_F(NumberFormat, BlanksLineEndsAndEndOfInput) {
  const struct {
    const char* name;
    std::string input;
    std::vector<std::int32_t> values;
    std::int32_t deletion;  // what the deletion read gives
  } cases[] = {
      {"LF line ends", "3\n1\n5\n1\n3\n2\n\n", {5, 1, 3}, 2},
      {"CR LF line ends", "3\r\n1\r\n5\r\n1\r\n3\r\n2\r\n\r\n", {5, 1, 3}, 2},
      {"a lone CR is no line end", "1\n1\n5\r7\r\n1\n\n", {5}, 1},
      {"CR alone between lines: the skip goes on to the LF",
       "2\n1\n5\r6\r7\n8\n1\n\n", {5, 8}, 1},
      {"blank lines and control bytes before a number",
       "\n\r\n \t\x01\x1f" "1\n\n\n1\n   \v\f5\n\n1\n", {5}, 1},
      {"text after a number is discarded with its line",
       "2\n1\n12 34\n7\t8\n2 x\n\n", {12, 7}, 2},
      {"a line longer than 128 bytes",
       "1\n1\n5 " + std::string(300, 'x') + "\n1\n\n", {5}, 1},
      {"300 blanks before a number", "1\n1\n" + std::string(300, ' ') + "5\n1\n\n", {5}, 1},
      {"a token across two read requests",
       "1\n1\n" + std::string(122, ' ') + "12345\n1\n\n", {12345}, 1},
      {"a last number without a line end", "1\n1\n42", {42}, 0},
      {"0x1A ends a token and the input", "2\n1\n42\x1a" "7\n3\n", {42, 0}, 0},
      {"0x1A among the blanks", "2\n1\n9\n \x1a" "5\n1\n", {9, 0}, 0},
      {"0x1A after the last line is not read past", "1\n1\n6\n1\n\x1a\n\n", {6}, 1},
      {"no input at all: dimension 0", "", {}, 0},
      {"0x1A first: dimension 0", "\x1a" "3\n1\n", {}, 0},
      {"only blank lines: dimension 0", "\n\n \r\n", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunProgram({.input = c.input});
    EXPECT_TRUE(Completed(run));
    EXPECT_BYTES(run.out, ExpectedRun(c.values, true, c.deletion).bytes());
  }
}

}  // namespace
}  // namespace e2e
