#pragma once
/// Where every unit test of the console and the exercises starts: the OS in
/// memory (tests/support/fake_os.h) fresh, the streams closed, and a top level
/// that throws what it is handed, so that a test can catch what a run would
/// report.

#include <cstdint>
#include <string>

#include "tests/support/fake_os.h"

namespace unit {

/// What the top level saw of a raised failure.
struct Raised {
  std::string class_name;
  std::string message;
  std::int32_t code;  // of an EInOutError; 0 for the others
  const void* address;
};

/// A fresh OS and fresh streams, with the throwing top level installed.
void Reset();

}  // namespace unit
