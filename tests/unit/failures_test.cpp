// The failure objects: the I/O message for each code, and what each kind of
// raise hands the top level.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "failures/failures.h"
#include "tests/unit/fixture.h"

namespace {

// The flag decides whether a code may use its table text: 5 expects "File access denied" with it
// and "I/O error 5" without. Codes 104, 105, 112 and 0 have the flag yet expect the numbered form,
// so a code without a text falls back to its number.
TEST(EInOutError, MessageForEachCode) {
  const struct {
    std::int32_t code;
    bool has_table_text;
    const char* message;
  } cases[] = {
      {2, true, "File not found"},
      {3, true, "Invalid filename"},
      {4, true, "Too many open files"},
      {5, true, "File access denied"},
      {100, true, "Read beyond end of file"},
      {101, true, "Disk full"},
      {106, true, "Invalid numeric input"},
      {104, true, "I/O error 104"},
      {105, true, "I/O error 105"},
      {112, true, "I/O error 112"},
      {0, true, "I/O error 0"},
      // An OS error number that is not the table's: always a number.
      {5, false, "I/O error 5"},
      {106, false, "I/O error 106"},
      {INT32_MIN, false, "I/O error -2147483648"},
  };
  for (const auto& c : cases) {
    // The suffix tells apart the rows that share a code, such as the two for 5.
    SCOPED_TRACE(std::to_string(c.code) + (c.has_table_text ? "" : " from the OS"));
    const failures::EInOutError failure({c.code, c.has_table_text});
    EXPECT_EQ(failure.Message(), c.message);
    EXPECT_EQ(failure.Code(), c.code);
    EXPECT_STREQ(failure.ClassName(), "EInOutError");
  }
}

TEST(SignalFailure, EachKindReachesTheTopLevelWithItsAddress) {
  // Installs the top level that throws unit::Raised, which the catch below depends on.
  unit::Reset();
  int here = 0;
  const struct {
    failures::FailureKind kind;
    const char* class_name;
    const char* message;
  } cases[] = {
      {failures::FailureKind::kInOut, "EInOutError", "I/O error 32"},
      {failures::FailureKind::kOutOfMemory, "EOutOfMemory", "Out of memory"},
      {failures::FailureKind::kRangeCheck, "ERangeError", "Range check error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.class_name);
    try {
      // Each kind is handed code 32, but only the EInOutError shows it in its message; the other
      // two keep fixed texts.
      failures::SignalFailure(c.kind, &here, {32, false});
    } catch (const unit::Raised& raised) {
      EXPECT_EQ(raised.class_name, c.class_name);
      EXPECT_EQ(raised.message, c.message);
      EXPECT_EQ(raised.address, &here);
    }
  }
}

}  // namespace
