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
//   FAULT_SERVE=1         serve many runs from one start (see Serve below)
//
// Requests are counted from 1 per descriptor; tries refused with EINTR do not
// count. The kernel is called directly, so nothing here depends on which libc
// symbol the next library in line would offer.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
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
  long main_thread = 0;  // the id of the thread that runs main
};

struct Counters {
  long requests = 0;
  bool interrupted = false;  // the last try was refused with EINTR
};

Settings settings;
Counters reads;
Counters writes;

// A setting by its name without the FAULT_ prefix, or null.
using Lookup = const char* (*)(const char* name);

const char* FromEnvironment(const char* name) {
  char variable[64];
  snprintf(variable, sizeof variable, "FAULT_%s", name);
  return getenv(variable);
}

long Number(Lookup lookup, const char* name) {
  const char* text = lookup(name);
  return text == nullptr ? 0 : strtol(text, nullptr, 10);
}

void LoadSettings(Lookup lookup) {
  settings = Settings{};
  settings.main_thread = syscall(SYS_gettid);
  if (const char* path = lookup("LOG")) {
    settings.log_fd = static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, path,
                O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  }
  settings.read_fail = Number(lookup, "READ_FAIL");
  settings.write_fail = Number(lookup, "WRITE_FAIL");
  settings.zero_write = Number(lookup, "ZERO_WRITE");
  if (lookup("ERRNO") != nullptr) {
    settings.fail_errno = static_cast<int>(Number(lookup, "ERRNO"));
  }
  settings.eintr = Number(lookup, "EINTR") != 0;
  settings.short_read = static_cast<size_t>(Number(lookup, "SHORT_READ"));
  settings.short_write = static_cast<size_t>(Number(lookup, "SHORT_WRITE"));
}

// Serving runs. Starting the program costs far more than most of its runs,
// above all under a sanitizer (the loader, the C++ runtime, the sanitizer's
// shadow memory), and a sweep makes hundreds of runs. With FAULT_SERVE=1
// the shim's constructor, which runs once the loader and a sanitizer's
// runtime are ready and before any of the program's own initialisation,
// becomes a server: for each request line on fd 0 it forks, the copy takes
// the request's streams and settings and goes on into the program as a
// fresh start would, and the server waits for it and answers on fd 1.
//
// A request is one line of fields, each ended by a tab:
//   INPUT OUTPUT ERRORS SECONDS [NAME=VALUE...]
// the file the run reads as fd 0, the file it writes as fd 1 (emptied, or
// made) and the one it writes as fd 2 (the same), the seconds after which
// SIGALRM ends it,
// and its settings as above, without the FAULT_ prefix. The answer is one
// line, "STATUS SIGNAL": the exit status or -1, and the signal that ended
// the run or 0. At end of input the server exits. The server's first line,
// before any request, is "serving".
constexpr int kMaxFields = 32;
char request[16384];
const char* fields[kMaxFields];
int field_count = 0;

const char* FromRequest(const char* name) {
  const size_t length = strlen(name);
  for (int i = 4; i < field_count; ++i) {
    if (strncmp(fields[i], name, length) == 0 && fields[i][length] == '=') {
      return fields[i] + length + 1;
    }
  }
  return nullptr;
}

void Write(int fd, const char* text) {
  const size_t size = strlen(text);
  if (syscall(SYS_write, fd, text, size) != static_cast<long>(size)) _exit(2);
}

[[noreturn]] void Quit(const char* why) {
  Write(2, "fault shim: ");
  Write(2, why);
  Write(2, "\n");
  _exit(2);
}

// Reads the next request into `fields`; false at end of input.
bool ReadRequest() {
  static size_t held = 0;  // bytes in `request` from the last read
  static size_t used = 0;  // of them, the request last handed out
  memmove(request, request + used, held - used);
  held -= used;
  used = 0;
  char* end;
  while ((end = static_cast<char*>(memchr(request, '\n', held))) == nullptr) {
    if (held == sizeof request) Quit("request too long");
    const long got = syscall(SYS_read, 0, request + held, sizeof request - held);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    held += static_cast<size_t>(got);
  }
  used = static_cast<size_t>(end - request) + 1;
  *end = '\0';
  field_count = 0;
  for (char* field = request; field < end;) {
    char* tab = strchr(field, '\t');
    if (tab == nullptr || field_count == kMaxFields) Quit("bad request");
    *tab = '\0';
    fields[field_count++] = field;
    field = tab + 1;
  }
  if (field_count < 4) Quit("bad request");
  return true;
}

bool Reopen(int fd, const char* path, int flags) {
  const int opened = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, 0600));
  if (opened < 0) return false;
  if (opened != fd) {
    if (dup2(opened, fd) < 0) return false;
    close(opened);
  }
  return true;
}

// In the copy: the request's streams, time and settings.
void BecomeRun() {
  if (!Reopen(0, fields[0], O_RDONLY) ||
      !Reopen(1, fields[1], O_WRONLY | O_CREAT | O_TRUNC) ||
      !Reopen(2, fields[2], O_WRONLY | O_CREAT | O_TRUNC)) {
    Quit("cannot open the run's streams");
  }
  alarm(static_cast<unsigned>(strtoul(fields[3], nullptr, 10)));
  LoadSettings(FromRequest);
}

// Returns only in a copy that is to run the program.
void Serve() {
  Write(1, "serving\n");
  while (ReadRequest()) {
    const pid_t run = fork();
    if (run < 0) Quit("cannot fork");
    if (run == 0) {
      BecomeRun();
      return;
    }
    int status = 0;
    while (waitpid(run, &status, 0) < 0) {
      if (errno != EINTR) Quit("cannot wait");
    }
    char answer[32];
    snprintf(answer, sizeof answer, "%d %d\n",
             WIFEXITED(status) ? WEXITSTATUS(status) : -1,
             WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    Write(1, answer);
  }
  _exit(0);
}

__attribute__((constructor)) void Start() {
  if (Number(FromEnvironment, "SERVE") != 0) {
    Serve();
  } else {
    LoadSettings(FromEnvironment);
  }
}

// The program may end without running destructors, so every record goes
// out at once.
void Log(char kind, size_t asked, long result, int error) {
  if (settings.log_fd < 0) return;
  char line[96];
  const bool main_thread = syscall(SYS_gettid) == settings.main_thread;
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
