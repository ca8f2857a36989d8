// A benchmark tool, never part of the program: a shared library preloaded
// (LD_PRELOAD) into the program or the floor, that gives every read request
// on standard input (fd 0) and every write request on standard output (fd 1)
// a chosen cost, so that one machine can show how the program would fare on
// a host whose system calls cost that much.
//
//   BENCH_REQUEST_NS=C    each request on fd 0 or fd 1 costs C ns: the caller's
//                         thread busy-waits on the clock (no system call) until
//                         C ns have passed since the request began; the
//                         shim's own cost is measured at load and taken off C
//   BENCH_REPORT=path     at exit, one line: "bytes lines checksum reads writes
//                         bias_ns" of what was written to fd 1
//
// Standard input is taken into memory at load and served from there; what is
// written to standard output is checksummed and dropped. The descriptors stay
// open as they were, so the program still finds a regular file or a pipe.
// Every other descriptor passes straight to the kernel.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/checksum.h"

namespace {

struct Input {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t next = 0;
};

struct Output {
  bench::Checksum sum;
  std::uint64_t reads = 0;
  std::uint64_t writes = 0;
};

Input input;
Output output;
std::int64_t cost_ns = 0;  // what each request must take
std::int64_t bias_ns = 0;  // the shim's own cost outside the timed span
const char* report_path = nullptr;

std::int64_t Now() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Waits until the request that began at `start` has taken its cost.
void Spend(std::int64_t start) noexcept {
  const std::int64_t until = start + cost_ns - bias_ns;
  while (Now() < until) {
  }
}

// The whole of standard input, mapped where it is a regular file and read
// into memory where it is not.
void TakeInput() noexcept {
  struct stat status{};
  if (fstat(0, &status) != 0) return;
  if (S_ISREG(status.st_mode)) {
    if (status.st_size == 0) return;
    void* map = mmap(nullptr, static_cast<std::size_t>(status.st_size),
                     PROT_READ, MAP_PRIVATE | MAP_POPULATE, 0, 0);
    if (map == MAP_FAILED) return;
    input.bytes = static_cast<const unsigned char*>(map);
    input.size = static_cast<std::size_t>(status.st_size);
    return;
  }
  std::size_t room = 1 << 20, size = 0;
  auto* bytes = static_cast<unsigned char*>(std::malloc(room));
  for (;;) {
    if (size == room) {
      room *= 2;
      bytes = static_cast<unsigned char*>(std::realloc(bytes, room));
    }
    const long count = syscall(SYS_read, 0, bytes + size, room - size);
    if (count <= 0) break;
    size += static_cast<std::size_t>(count);
  }
  input.bytes = bytes;
  input.size = size;
}

std::size_t Serve(void* buffer, std::size_t size) noexcept {
  const std::size_t left = input.size - input.next;
  const std::size_t count = size < left ? size : left;
  std::memcpy(buffer, input.bytes + input.next, count);
  input.next += count;
  return count;
}

// The shim's own cost outside the span that Spend times: the clock read that
// starts it and the wait's last reading. Measured on fake write requests, as
// the least of several batches, so that a batch the scheduler interrupts
// does not count.
void MeasureBias() noexcept {
  constexpr int kBatches = 16;
  constexpr int kTrials = 256;
  constexpr std::int64_t kTarget = 400;
  unsigned char block[128] = {};
  bench::Checksum scratch;
  const std::int64_t saved = cost_ns;
  cost_ns = kTarget;
  bias_ns = 0;
  std::int64_t least = INT64_MAX;
  for (int batch = 0; batch < kBatches; ++batch) {
    const std::int64_t start = Now();
    for (int i = 0; i < kTrials; ++i) {
      const std::int64_t begin = Now();
      scratch.Add(block, sizeof block);
      Spend(begin);
    }
    const std::int64_t per_request = (Now() - start) / kTrials;
    if (per_request < least) least = per_request;
  }
  bias_ns = least > kTarget ? least - kTarget : 0;
  cost_ns = saved;
}

__attribute__((constructor)) void Load() {
  if (const char* text = std::getenv("BENCH_REQUEST_NS")) {
    cost_ns = std::strtoll(text, nullptr, 10);
  }
  report_path = std::getenv("BENCH_REPORT");
  if (cost_ns > 0) MeasureBias();
  TakeInput();
}

__attribute__((destructor)) void Unload() {
  if (report_path == nullptr) return;
  const int fd = static_cast<int>(syscall(
      SYS_openat, AT_FDCWD, report_path, O_WRONLY | O_CREAT | O_TRUNC, 0644));
  if (fd < 0) return;
  char line[160];
  const int size = std::snprintf(
      line, sizeof line, "%llu %llu %016llx %llu %llu %lld\n",
      static_cast<unsigned long long>(output.sum.bytes),
      static_cast<unsigned long long>(output.sum.Lines()),
      static_cast<unsigned long long>(output.sum.Final()),
      static_cast<unsigned long long>(output.reads),
      static_cast<unsigned long long>(output.writes),
      static_cast<long long>(bias_ns));
  syscall(SYS_write, fd, line, static_cast<std::size_t>(size));
  close(fd);
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t size) {
  if (fd != 0) return syscall(SYS_read, fd, buffer, size);
  const std::int64_t start = cost_ns > 0 ? Now() : 0;
  const std::size_t count = Serve(buffer, size);
  ++output.reads;
  if (cost_ns > 0) Spend(start);
  return static_cast<ssize_t>(count);
}

ssize_t __read_chk(int fd, void* buffer, size_t size, size_t) {
  return read(fd, buffer, size);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  if (fd != 1) return syscall(SYS_write, fd, bytes, size);
  const std::int64_t start = cost_ns > 0 ? Now() : 0;
  output.sum.Add(static_cast<const unsigned char*>(bytes), size);
  ++output.writes;
  if (cost_ns > 0) Spend(start);
  return static_cast<ssize_t>(size);
}

}  // extern "C"
