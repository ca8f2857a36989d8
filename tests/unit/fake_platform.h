#pragma once
// A scripted OS layer for unit tests: read requests are answered from a queue
// of steps, write requests are recorded one by one.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fake {

struct ReadStep {
  std::string bytes;       // delivered by the request
  std::int32_t error = 0;  // or the request fails with this number
};

struct Platform {
  platform::OutputKind output_kind = platform::OutputKind::kOther;
  bool input_available = true;
  std::deque<ReadStep> reads;  // once empty, a request delivers nothing
  int read_requests = 0;
  std::vector<std::string> writes;
  std::deque<std::int32_t> write_errors;  // per request; 0 or missing succeeds
  std::uint32_t clock = 0;
};

extern Platform os;

// What the top level saw of a raised failure. The top level that tests
// install throws one of these, so a test can catch what a run would report.
struct Raised {
  std::string class_name;
  std::string message;
  std::int32_t code;  // of an EInOutError; 0 for the others
  const void* address;
};

// Starts a test from a fresh OS and fresh streams, with the throwing top
// level installed.
void Reset();

// Everything written, in one string.
std::string Written();

}  // namespace fake
