#pragma once
/// The calls of a built program, as tests/support/calls.sh reads them from
/// its disassembly: which call a reported failure address is the return
/// point of. Every check of where failures are placed reads the program
/// through this one reader.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace support {

struct Call {
  // The address of the instruction after the call, counted from the start
  // of the program's image, as a report's address is.
  std::uint64_t return_point;
  std::string caller;  // the function the call is in, demangled
  std::string callee;  // the function it goes to
  // A jump to the callee's start: the callee then returns to a caller
  // further up, and not to this return point.
  bool jump;
};

struct ProgramCalls {
  // Whether the reader knows the processor's code, and where it does not,
  // or where the file could not be read, why.
  bool applies = true;
  std::string why_not;
  std::vector<Call> calls;

  bool Read() const { return applies && why_not.empty(); }
  /// The call or jump whose return point is `address`, or null.
  const Call* ReturningTo(std::uint64_t address) const;
};

/// Reads `program` (an ELF or a PE file with its symbols) with `objdump`.
ProgramCalls ReadCalls(const std::string& program, const std::string& objdump = "objdump");

/// Of the program as written (target arrays_as_written, where each function
/// that reads its own return point calls failures::ReadsReturnPoint): those
/// functions.
std::set<std::string> ReturnPointReaders(const ProgramCalls& as_written);

}  // namespace support
