#pragma once
/// GoogleTest checks over the support library, for the suites that use
/// GoogleTest (the library itself does not, so that the fuzz target can link
/// it).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "tests/support/bytes.h"
#include "tests/support/facilities.h"

namespace support {

/// Equal bytes, or a failure that says where they part (see WhereTheyPart).
inline testing::AssertionResult SameBytes(const char* actual_expr,
                                          const char* expected_expr,
                                          std::string_view actual,
                                          std::string_view expected) {
  const std::string parting = WhereTheyPart(actual, expected);
  if (parting.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << actual_expr << " differs from " << expected_expr << " " << parting;
}

}  // namespace support

#define EXPECT_BYTES(actual, expected) \
  EXPECT_PRED_FORMAT2(::support::SameBytes, actual, expected)

// A case is skipped for one of two reasons, and says which; each skip is
// counted (RecordSkipsFor) and listed in the summary of tests/check:
//
//  - SKIP_NOT_APPLICABLE: the case does not apply to this build or to the
//    platform the program runs on (a sanitizer's runtime that cannot start
//    under a memory limit; a loader that owns the console). No machine could
//    run it there, so it is skipped under ARRAYS_EVERY_CASE_MUST_RUN=1 too.
//  - REQUIRE_FACILITY: the case applies, but this machine lacks something it
//    needs. Skipped with what is missing; under ARRAYS_EVERY_CASE_MUST_RUN=1,
//    where every case must run, it fails instead.
//
// Both are for a case's body or SetUp (they return from the function). No
// case calls GTEST_SKIP itself.

namespace support {
/// The message of a skip that does not apply begins with this.
inline constexpr std::string_view kNotApplicable = "does not apply: ";
/// And of one for what the machine lacks.
inline constexpr std::string_view kMachineLacks = "this machine lacks it: ";
}  // namespace support

#define SKIP_NOT_APPLICABLE(reason) GTEST_SKIP() << ::support::kNotApplicable << reason

#define REQUIRE_FACILITY(facility)                                              \
  if (const std::string& arrays_why_missing = ::support::WhyMissing(facility); \
      arrays_why_missing.empty()) {                                             \
  } else if (::support::EveryCaseMustRun())                                     \
    GTEST_FAIL() << arrays_why_missing                                          \
                 << " (ARRAYS_EVERY_CASE_MUST_RUN=1: every case must run)";     \
  else                                                                          \
    GTEST_SKIP() << ::support::kMachineLacks << arrays_why_missing

namespace support {

/// Where the environment variable ARRAYS_SKIPS names a file, each skipped
/// case adds a line "SUITE_NAME CASE: MESSAGE" to it (the message's first
/// line), so that a run of many processes, as ctest makes, can be summed
/// up. Call before RUN_ALL_TESTS.
inline void RecordSkipsFor(std::string_view suite_name) {
  class Recorder : public testing::EmptyTestEventListener {
   public:
    Recorder(std::string path, std::string_view suite) : path_(std::move(path)), suite_(suite) {}

   private:
    void OnTestEnd(const testing::TestInfo& info) override {
      const testing::TestResult& result = *info.result();
      if (!result.Skipped()) return;
      std::string message;
      for (int i = 0; i < result.total_part_count(); ++i) {
        const testing::TestPartResult& part = result.GetTestPartResult(i);
        if (part.skipped()) message = part.message();
      }
      message = message.substr(0, message.find('\n'));
      const std::string line = suite_ + " " + info.test_suite_name() + "." + info.name() +
                               ": " + (message.empty() ? "(no reason given)" : message) + "\n";
      // One write of one line, appended: processes that run at the same
      // time do not mix their lines.
      if (std::FILE* file = std::fopen(path_.c_str(), "a")) {
        std::setvbuf(file, nullptr, _IOFBF, line.size() + 1);
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
      }
    }
    std::string path_;
    std::string suite_;
  };
  const char* path = std::getenv("ARRAYS_SKIPS");
  if (path == nullptr || *path == '\0') return;
  testing::UnitTest::GetInstance()->listeners().Append(new Recorder(path, suite_name));
}

}  // namespace support
