// A test-only shared library, loaded into the program with LD_PRELOAD, that
// stands between the program and the kernel for read requests on standard
// input (fd 0) and write requests on standard output (fd 1). Writes on
// standard error (fd 2) are only logged, every other descriptor passes
// straight through. Settings come from the environment:
//
//   FAULT_LOG=path        one line per request: "R|W|E asked result errno T",
//                         T is m for the process's main thread, o for another
//   FAULT_READ_FAIL=N     the Nth read request on fd 0 fails, reading nothing
//   FAULT_WRITE_FAIL=N    the Nth write request on fd 1 fails, writing nothing
//   FAULT_ERRNO=E         the error number of that failure (default EIO)
//   FAULT_ZERO_WRITE=N    the Nth write request on fd 1 and every later one
//                         returns 0, writing nothing: a file that takes no more
//   FAULT_EINTR=1         the first try of every request fails with EINTR
//   FAULT_SHORT_READ=K    a read delivers at most K bytes
//   FAULT_SHORT_WRITE=K   a write sends at most K bytes, for real
//
// Requests are counted from 1 per descriptor; tries refused with EINTR do not
// count. The kernel is called directly, so nothing here depends on which libc
// symbol the next library in line would offer.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

namespace {

struct Settings {
  int log_fd = -1;
  long read_fail = 0;
  long write_fail = 0;
  long zero_write = 0;
  int fail_errno = EIO;
  bool eintr = false;
  size_t short_read = 0;
  size_t short_write = 0;
};

struct Counters {
  long requests = 0;
  bool interrupted = false;  // the last try was refused with EINTR
};

Settings settings;
Counters reads;
Counters writes;

long NumberFromEnvironment(const char* name) {
  const char* text = getenv(name);
  return text == nullptr ? 0 : strtol(text, nullptr, 10);
}

__attribute__((constructor)) void LoadSettings() {
  if (const char* path = getenv("FAULT_LOG")) {
    settings.log_fd = static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, path,
                O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  }
  settings.read_fail = NumberFromEnvironment("FAULT_READ_FAIL");
  settings.write_fail = NumberFromEnvironment("FAULT_WRITE_FAIL");
  settings.zero_write = NumberFromEnvironment("FAULT_ZERO_WRITE");
  if (getenv("FAULT_ERRNO") != nullptr) {
    settings.fail_errno =
        static_cast<int>(NumberFromEnvironment("FAULT_ERRNO"));
  }
  settings.eintr = NumberFromEnvironment("FAULT_EINTR") != 0;
  settings.short_read =
      static_cast<size_t>(NumberFromEnvironment("FAULT_SHORT_READ"));
  settings.short_write =
      static_cast<size_t>(NumberFromEnvironment("FAULT_SHORT_WRITE"));
}

// The program may end without running destructors, so every record goes
// out at once.
void Log(char kind, size_t asked, long result, int error) {
  if (settings.log_fd < 0) return;
  char line[96];
  const bool main_thread = syscall(SYS_gettid) == getpid();
  const int size = snprintf(line, sizeof line, "%c %zu %ld %d %c\n", kind,
                            asked, result, error, main_thread ? 'm' : 'o');
  syscall(SYS_write, settings.log_fd, line, static_cast<size_t>(size));
}

long Fail(int error) {
  errno = error;
  return -1;
}

// Decides the fate of one try before it reaches the kernel: returns true and
// sets *result when the try is refused.
bool Refuse(Counters& counters, long fail_at, long* result) {
  if (settings.eintr && !counters.interrupted) {
    counters.interrupted = true;
    *result = Fail(EINTR);
    return true;
  }
  counters.interrupted = false;
  ++counters.requests;
  if (counters.requests == fail_at) {
    *result = Fail(settings.fail_errno);
    return true;
  }
  return false;
}

long Finish(char kind, size_t asked, long result) {
  const int error = result < 0 ? errno : 0;
  Log(kind, asked, result, error);
  if (result < 0) errno = error;
  return result;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t size) {
  if (fd != 0) return syscall(SYS_read, fd, buffer, size);
  long result;
  if (!Refuse(reads, settings.read_fail, &result)) {
    size_t asked = size;
    if (settings.short_read > 0 && asked > settings.short_read) {
      asked = settings.short_read;
    }
    result = syscall(SYS_read, fd, buffer, asked);
  }
  return Finish('R', size, result);
}

ssize_t __read_chk(int fd, void* buffer, size_t size, size_t /*buffer_size*/) {
  return read(fd, buffer, size);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  if (fd == 2) return Finish('E', size, syscall(SYS_write, fd, bytes, size));
  if (fd != 1) return syscall(SYS_write, fd, bytes, size);
  long result;
  if (!Refuse(writes, settings.write_fail, &result)) {
    size_t asked = size;
    if (settings.short_write > 0 && asked > settings.short_write) {
      asked = settings.short_write;
    }
    const bool takes_nothing =
        settings.zero_write > 0 && writes.requests >= settings.zero_write;
    result = takes_nothing ? 0 : syscall(SYS_write, fd, bytes, asked);
  }
  return Finish('W', size, result);
}

}  // extern "C"
