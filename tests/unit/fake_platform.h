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

// Starts a test from a fresh OS and fresh streams.
void Reset();

// Everything written, in one string.
std::string Written();

}  // namespace fake
