#pragma once
/// An OS layer held in memory, in place of platform/posix.cpp or win32.cpp,
/// for the suites that run the program's code in their own process: the unit
/// tests and the fuzz target. Standard input is served from a script of read
/// requests; what the write requests send is kept. A suite sets `os` up
/// before a run and reads it afterwards.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fake {

struct ReadStep {
  std::string bytes;       // delivered over as many requests as it takes
  std::int32_t error = 0;  // or the request fails with this number
};

struct Os {
  platform::OutputKind output_kind = platform::OutputKind::kOther;
  bool input_available = true;

  std::deque<ReadStep> reads;  // once empty, a request delivers nothing
  std::size_t taken = 0;       // bytes of the first step already delivered
  // Request n delivers at most 1 + (n - 1) % read_limit bytes, as a pipe or
  // a terminal may; 0: as many as asked for and left, as a file does.
  std::size_t read_limit = 0;
  int read_requests = 0;

  std::string out;                        // what the write requests sent
  std::vector<std::size_t> write_sizes;   // one per request that succeeded
  std::deque<std::int32_t> write_errors;  // per request; 0 or missing succeeds
  std::string err;                        // standard error

  // ClockSeed adds the step, then answers the clock.
  std::uint32_t clock = 0;
  std::uint32_t clock_step = 0;
};

extern Os os;

}  // namespace fake
