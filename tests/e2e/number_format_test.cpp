// How numbers are read: the forms of a token, its limits, and how blanks,
// line ends and the end of input are taken. A value is observed by typing it
// as the one element of a one-element array: the sum, the extremes and the
// listings then all show it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expected.h"

namespace e2e {
namespace {

class NumberFormat : public ProgramTest {};

std::string OneElementRun(std::string_view token) {
  return Lines({"1", "1", token, "1", ""});
}

void ExpectReadAs(std::string_view token, std::int32_t value) {
  SCOPED_TRACE("token \"" + support::Escaped(token) + "\"");
  const RunResult run = RunProgram({.input = OneElementRun(token)});
  EXPECT_TRUE(Completed(run));
  EXPECT_BYTES(run.out, ExpectedRun({value}, true, 1).bytes());
}

void ExpectInvalid(std::string_view token) {
  SCOPED_TRACE("token \"" + support::Escaped(token) + "\"");
  const RunResult run = RunProgram({.input = OneElementRun(token)});
  EXPECT_TRUE(Failed(run, "EInOutError", kInvalidNumber));
  EXPECT_BYTES(run.out,
               Dialogue().DimensionPrompt().MethodPrompt().TypedElements(1).bytes());
}

TEST_F(NumberFormat, AcceptedTokensReadAsTheirValue) {
  for (const support::TokenForm& form : support::kTokenForms) {
    if (form.value) ExpectReadAs(form.token, *form.value);
  }
  // 32 bytes is the longest token; the 33rd byte stays in the line.
  ExpectReadAs("+" + std::string(29, '0') + "12", 12);
  ExpectReadAs("+" + std::string(30, '0') + "12", 1);
  ExpectReadAs(std::string(31, '0') + "7" + "abc", 7);
}

TEST_F(NumberFormat, EveryOtherTokenIsInvalidNumericInput) {
  for (const support::TokenForm& form : support::kTokenForms) {
    if (!form.value) ExpectInvalid(form.token);
  }
  ExpectInvalid(std::string(33, '1'));  // cut to 32 digits, still beyond the limit
}

TEST_F(NumberFormat, BlanksLineEndsAndEndOfInput) {
  const std::vector<std::int32_t> worked(kWorked.elements.begin(),
                                         kWorked.elements.end());
  const struct {
    const char* name;
    std::string input;
    std::vector<std::int32_t> values;
    std::int32_t deletion;  // what the deletion read gives
  } cases[] = {
      {"LF line ends", kWorked.Input(), worked, kWorked.deletion},
      {"CR LF line ends", Lines(kWorked.answers, "\r\n"), worked, kWorked.deletion},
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
      // Read byte by byte, where nothing follows it in the buffer: the token
      // before it leaves its "x" behind in the reader's room.
      {"a lone 0 after a hexadecimal token, at the end of the input",
       "2\n1\n0x1F\n0", {31, 0}, 0},
      {"a lone 0 after a hexadecimal token, the last byte of a read request",
       "2\n1\n0x1F\n" + std::string(118, ' ') + "0\n1\n\n", {31, 0}, 1},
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
