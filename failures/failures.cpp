/*
 * Turns a failure kind into an exception object and passes it by reference, with its address, to
 * the single installed handler. SignalFailure chooses the object and Raise makes the call. A
 * handler has to be in place before the first signal, or the process aborts unreported.
 */
#include "failures/failures.h"

#include <charconv>
#include <cstdlib>

namespace failures {
namespace {

// Made before the run starts, so that running out of memory is reported
// without asking for any.
constinit const EOutOfMemory out_of_memory;

TopLevel top_level = nullptr;

struct IoMessageRow {
  std::int32_t code;
  std::string_view text;
};

constexpr IoMessageRow kIoMessages[] = {
    {2, "File not found"},          {3, "Invalid filename"},
    {4, "Too many open files"},     {5, "File access denied"},
    {100, "Read beyond end of file"}, {101, "Disk full"},
    {106, "Invalid numeric input"},
};

std::string_view TableText(std::int32_t code) noexcept {
  for (const IoMessageRow& row : kIoMessages) {
    if (row.code == code) return row.text;
  }
  return {};
}

[[noreturn]] void Raise(const Exception& failure, const void* address) {
  if (top_level != nullptr) top_level(failure, address);
  std::abort();  // nobody to take the failure, or a top level that returned
}

}  // namespace

EInOutError::EInOutError(IoCode code) noexcept
    : Exception({}), code_(code.number) {
  const std::string_view text =
      code.has_table_text ? TableText(code.number) : std::string_view{};
  // Empty text means the table was barred or lacks the code: 7 becomes "I/O error 7".
  if (!text.empty()) {
    AddToMessage(text);
    return;
  }
  // Fits -2147483648, 11 characters; to_chars adds no terminator, so the length comes from its end
  // pointer.
  char decimal[12];
  const auto end =
      std::to_chars(decimal, decimal + sizeof decimal, code.number).ptr;
  AddToMessage("I/O error ");
  AddToMessage({decimal, static_cast<std::size_t>(end - decimal)});
}

void InstallTopLevel(TopLevel handler) noexcept { top_level = handler; }

void SignalFailure(FailureKind kind, const void* address, IoCode code) {
  switch (kind) {
    case FailureKind::kInOut:
      // The temporary lives until Raise ends, which covers the handler's use of it. Raise never
      // returns, so no case falls through.
      Raise(EInOutError(code), address);
    case FailureKind::kOutOfMemory:
      Raise(out_of_memory, address);
    case FailureKind::kRangeCheck:
      break;
  }
  Raise(ERangeError(), address);
}

}  // namespace failures
