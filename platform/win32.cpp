#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>

namespace platform {

namespace {

HANDLE output_handle = nullptr;
HANDLE input_handle = nullptr;

bool IsUsable(HANDLE handle) noexcept {
  return handle != INVALID_HANDLE_VALUE && handle != nullptr;
}

DWORD RequestSize(std::size_t size) noexcept {
  constexpr DWORD kMaxRequest = 0x7FFFFFFF;
  return size < kMaxRequest ? static_cast<DWORD>(size) : kMaxRequest;
}

}  // namespace

void StartUp() noexcept {}

OutputKind OpenStandardOutput() noexcept {
  output_handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!IsUsable(output_handle)) return OutputKind::kUnavailable;
  // FILE_TYPE_UNKNOWN is also the answer for a valid handle of an unknown
  // kind; only the error number tells a failed call apart.
  ::SetLastError(NO_ERROR);
  const DWORD type = ::GetFileType(output_handle);
  if (type == FILE_TYPE_CHAR) return OutputKind::kCharacterDevice;
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
    return OutputKind::kUndetermined;
  }
  return OutputKind::kOther;
}

bool OpenStandardInput() noexcept {
  input_handle = ::GetStdHandle(STD_INPUT_HANDLE);
  return IsUsable(input_handle);
}

ReadResult ReadStandardInput(unsigned char* buffer, std::size_t size) noexcept {
  DWORD count = 0;
  if (::ReadFile(input_handle, buffer, RequestSize(size), &count, nullptr)) {
    return {count, 0};
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_BROKEN_PIPE) return {0, 0};
  return {0, static_cast<std::int32_t>(error)};
}

std::int32_t WriteStandardOutput(const unsigned char* bytes,
                                 std::size_t size) noexcept {
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteFile(output_handle, bytes, RequestSize(size), &written,
                     nullptr)) {
      return static_cast<std::int32_t>(::GetLastError());
    }
    // A successful request that moved nothing would be repeated for ever.
    if (written == 0) return kNothingWritten;
    if (written >= size) break;
    bytes += written;
    size -= written;
  }
  return 0;
}

// ERROR_FILE_NOT_FOUND is 2, ERROR_ACCESS_DENIED 5, and so on: the table
// was made for these numbers.
bool ErrorNumbersHaveTableTexts() noexcept { return true; }

void WriteStandardError(const char* bytes, std::size_t size) noexcept {
  const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  if (!IsUsable(handle)) return;
  DWORD written = 0;
  ::WriteFile(handle, bytes, RequestSize(size), &written, nullptr);
}

std::uint32_t ClockSeed() noexcept {
  LARGE_INTEGER counter;
  if (::QueryPerformanceCounter(&counter)) return counter.LowPart;
  return ::GetTickCount();
}

CodeLocation LocateCode(const void* address) noexcept {
  CodeLocation location{};
  MEMORY_BASIC_INFORMATION region{};
  if (::VirtualQuery(address, &region, sizeof region) == 0 ||
      region.State != MEM_COMMIT) {
    return location;
  }
  const auto base = static_cast<const char*>(region.AllocationBase);
  location.offset =
      static_cast<std::uint32_t>(static_cast<const char*>(address) - base);

  // Room for the longest path Windows knows, so the name at its end is
  // never the part that gets cut off.
  static char path[32768];
  const DWORD length = ::GetModuleFileNameA(
      static_cast<HMODULE>(region.AllocationBase), path, sizeof path);
  const char* name = path;
  for (DWORD i = 0; i < length; ++i) {
    if (path[i] == '\\' || path[i] == '/') name = path + i + 1;
  }
  const std::size_t name_length = path + length - name;
  const std::size_t kept =
      name_length < kMaxModuleName ? name_length : kMaxModuleName;
  std::memcpy(location.module_name, name, kept);
  location.module_name[kept] = '\0';
  return location;
}

void ConvertToOem(char* text, std::size_t size) noexcept {
  // CharToOemA works on NUL-terminated strings; the text is a counted one,
  // so it is converted piece by piece through a terminated copy.
  char piece[1025];
  while (size > 0) {
    const std::size_t n = size < sizeof piece - 1 ? size : sizeof piece - 1;
    std::memcpy(piece, text, n);
    piece[n] = '\0';
    ::CharToOemA(piece, piece);
    std::memcpy(text, piece, n);
    text += n;
    size -= n;
  }
}

// Large pages need a privilege that a console program does not hold.
void PreferLargePages(void*, std::size_t) noexcept {}

[[noreturn]] void ExitProcess(int status) noexcept {
  ::ExitProcess(static_cast<UINT>(status));
}

}  // namespace platform
