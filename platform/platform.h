#pragma once
/// The few operating-system calls the program needs, as free functions.
/// One implementation per OS (posix.cpp, win32.cpp); the build picks the file,
/// so no caller contains a conditional on the OS. Nothing here throws: a failed
/// call reports the OS's own error number, which callers pass on unchanged
/// (a write that moves nothing, which has none, reports kNothingWritten).

#include <cstddef>
#include <cstdint>

namespace platform {

/// Prepares the process before the dialogue starts. On POSIX a write to a pipe
/// whose reader is gone, or past the file-size limit, must fail with an error
/// number instead of ending the process, so SIGPIPE and SIGXFSZ are ignored;
/// interrupt keys keep their default action.
void StartUp() noexcept;

enum class OutputKind {
  kUnavailable,      // there is no standard output handle
  kUndetermined,     // there is a handle, but its kind cannot be told
  kCharacterDevice,  // a console, a terminal, /dev/null
  kOther,            // a regular file, a pipe, a socket, anything else
};

/// Obtains the standard output handle and tells what kind of object it is.
OutputKind OpenStandardOutput() noexcept;

/// Obtains the standard input handle; false when the process has none.
bool OpenStandardInput() noexcept;

struct ReadResult {
  std::size_t count;   // bytes delivered; 0 means end of input
  std::int32_t error;  // 0, or the error number of a failed request
};

/// One read request for up to `size` bytes from standard input. A broken pipe
/// is reported as a request that delivered nothing, with no error.
ReadResult ReadStandardInput(unsigned char* buffer, std::size_t size) noexcept;

/// What WriteStandardOutput gives for a request that the OS took without an
/// error but that moved no byte: no OS has it as an error number. Asking
/// again could go on for ever, so the request counts as failed.
inline constexpr std::int32_t kNothingWritten = -1;

/// One write request on standard output for all `size` bytes (on POSIX, write
/// calls until every byte is out: a short or interrupted call is continued).
/// Returns 0 once every byte is out, the error number of the failure, or
/// kNothingWritten.
std::int32_t WriteStandardOutput(const unsigned char* bytes,
                                 std::size_t size) noexcept;

/// Whether the OS numbers its errors as the I/O message table does (2: file
/// not found, 5: access denied, ...). Where it does not, an error number is
/// shown as a number.
bool ErrorNumbersHaveTableTexts() noexcept;

/// Writes to standard error. Nobody examines the outcome.
void WriteStandardError(const char* bytes, std::size_t size) noexcept;

/// The low 32 bits of the finest clock the OS offers, for seeding.
std::uint32_t ClockSeed() noexcept;

inline constexpr std::size_t kMaxModuleName = 260;

struct CodeLocation {
  char module_name[kMaxModuleName + 1];  // NUL-terminated, no directory
  std::uint32_t offset;                  // address less the module's load base
};

/// Names the executable module that holds `address`, and the address's offset
/// from the base at which that module is loaded.
CodeLocation LocateCode(const void* address) noexcept;

/// Converts report text in place from the OS's ANSI code page to its OEM code
/// page; a no-op where the OS has no such code pages.
void ConvertToOem(char* text, std::size_t size) noexcept;

/// Asks for the block at `block` of `size` bytes to be backed by large pages
/// where the OS has them: the array is touched from end to end, and a page
/// fault for every 4 KiB of it costs more than its zeroing. Only a hint.
void PreferLargePages(void* block, std::size_t size) noexcept;

/// Ends the process with `status`.
[[noreturn]] void ExitProcess(int status) noexcept;

}  // namespace platform
