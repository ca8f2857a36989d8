#pragma once
/// GoogleTest checks over the support library, for the suites that use
/// GoogleTest (the library itself does not, so that the fuzz target can link
/// it).

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

/// Skips the case, with the reason, where `facility` does not work here; under
/// CI=true fails it instead, with the same reason. For a case's body or
/// SetUp (it returns from the function).
#define REQUIRE_FACILITY(facility)                                              \
  if (const std::string& arrays_why_missing = ::support::WhyMissing(facility); \
      arrays_why_missing.empty()) {                                             \
  } else if (::support::EveryCaseMustRun())                                     \
    GTEST_FAIL() << arrays_why_missing << " (under CI=true every case must run)"; \
  else                                                                          \
    GTEST_SKIP() << arrays_why_missing
