#pragma once
/// The OS layer of the fuzz target: standard input is a byte string handed in
/// before each run, standard output and standard error are kept in memory.
/// The way requests are served can vary between runs, as it does between a
/// file, a pipe and a console.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_platform {

struct Streams {
  const std::uint8_t* input = nullptr;
  std::size_t input_size = 0;
  std::size_t input_taken = 0;
  bool console = false;        // standard output is a character device
  std::size_t read_limit = 0;  // 0: a read delivers all it may (a file)
  std::size_t reads = 0;
  std::string out;
  std::string err;
};

/// The state of the run in progress.
Streams& Current();

/// Starts a run over `input`, served as the given kind of stream.
void Begin(const std::uint8_t* input, std::size_t size, bool console,
           std::size_t read_limit);

}  // namespace fuzz_platform
