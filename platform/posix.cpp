#include "platform/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;
constexpr int kError = 2;

bool IsOpen(int fd) noexcept { return fcntl(fd, F_GETFD) != -1; }

// Every byte goes out: an interrupted call is repeated, a short one continued.
// A call that moves nothing without an error would be repeated for ever.
std::int32_t WriteAll(int fd, const void* bytes, std::size_t size) noexcept {
  const auto* next = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const ssize_t written = write(fd, next, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return kNothingWritten;
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

const char* FileName(const char* path) noexcept {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// Whether the processor's time-stamp counter runs at one rate whatever the
// processor's state: then it is the finest monotonic counter there is.
bool invariant_tsc = false;

bool HasInvariantTsc() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(0x80000007, &eax, &ebx, &ecx, &edx) != 0 &&
         (edx & (1u << 8)) != 0;
#else
  return false;
#endif
}

}  // namespace

void StartUp() noexcept {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  invariant_tsc = HasInvariantTsc();
}

OutputKind OpenStandardOutput() noexcept {
  if (!IsOpen(kOutput)) return OutputKind::kUnavailable;
  struct stat status;
  if (fstat(kOutput, &status) != 0) return OutputKind::kUndetermined;
  return S_ISCHR(status.st_mode) ? OutputKind::kCharacterDevice
                                 : OutputKind::kOther;
}

bool OpenStandardInput() noexcept { return IsOpen(kInput); }

ReadResult ReadStandardInput(unsigned char* buffer, std::size_t size) noexcept {
  for (;;) {
    const ssize_t count = read(kInput, buffer, size);
    if (count >= 0) return {static_cast<std::size_t>(count), 0};
    if (errno == EINTR) continue;
    if (errno == EPIPE) return {0, 0};
    return {0, errno};
  }
}

std::int32_t WriteStandardOutput(const unsigned char* bytes,
                                 std::size_t size) noexcept {
  return WriteAll(kOutput, bytes, size);
}

// errno values are not the table's numbers: EIO is 5, which the table calls
// "File access denied".
bool ErrorNumbersHaveTableTexts() noexcept { return false; }

void WriteStandardError(const char* bytes, std::size_t size) noexcept {
  WriteAll(kError, bytes, size);
}

std::uint32_t ClockSeed() noexcept {
  // The generated fill reseeds before every element.
  // Against the monotonic clock: saves 10.0 % generated, 0.0 % typed at 10^6
  // (bench/run.sh --devices, 492553e).
#if defined(__x86_64__) || defined(__i386__)
  if (invariant_tsc) return static_cast<std::uint32_t>(__rdtsc());
#endif
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto nanoseconds =
      static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
      static_cast<std::uint64_t>(now.tv_nsec);
  return static_cast<std::uint32_t>(nanoseconds);
}

CodeLocation LocateCode(const void* address) noexcept {
  CodeLocation location{};
  Dl_info info{};
  if (dladdr(address, &info) != 0 && info.dli_fbase != nullptr) {
    location.offset = static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(address) -
        reinterpret_cast<std::uintptr_t>(info.dli_fbase));
  }
  // The running file's own name, where Linux's /proc tells it: a renamed
  // copy reports its new name. Elsewhere, the loader's record.
  const char* name = "";
#if defined(__linux__)
  char path[4096];
  const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
#else
  char path[1];
  const ssize_t size = 0;
#endif
  if (size > 0) {
    path[size] = '\0';
    name = FileName(path);
  } else if (info.dli_fname != nullptr) {
    name = FileName(info.dli_fname);
  }
  const std::size_t length = std::min(std::strlen(name), kMaxModuleName);
  std::memcpy(location.module_name, name, length);
  return location;
}

void ConvertToOem(char*, std::size_t) noexcept {}

// Linux's transparent huge pages; elsewhere only a hint that is not given.
void PreferLargePages([[maybe_unused]] void* block,
                      [[maybe_unused]] std::size_t size) noexcept {
#if defined(MADV_HUGEPAGE)
  // The advice takes whole pages: those inside the block.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) / page * page;
  if (end > begin) {
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
#endif
}

void ExitProcess(int status) noexcept { std::exit(status); }

}  // namespace platform
