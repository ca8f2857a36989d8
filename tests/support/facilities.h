#pragma once
/// What a case may need that a machine may not give, found out once per
/// process by trying it, and the one rule for a case that cannot have it:
/// it is skipped with the reason, except under ARRAYS_EVERY_CASE_MUST_RUN=1,
/// where every case must run and it fails with the reason (REQUIRE_FACILITY
/// in expect.h).

#include <string>

namespace support {

enum class Facility {
  // /proc/PID/syscall of a child can be read: the call it is blocked in
  // (Child::WaitUntilReadingInput). Restricted ptrace access forbids it.
  kSyscallOfChild,
  // strace can trace a child.
  kStrace,
  // A pseudo-terminal can be opened (Stdout::kPty).
  kPseudoTerminal,
  // arrays_launch --fixed-stack: no address randomisation, a stack limit.
  kFixedStack,
  // arrays_launch --hide-proc: a mount namespace with an empty /proc.
  kHiddenProc,
};

/// Why `facility` does not work here, or "" where it does. The first call
/// for each facility tries it; later calls give the same answer.
const std::string& WhyMissing(Facility facility);

/// Whether every case must run: ARRAYS_EVERY_CASE_MUST_RUN=1 in the
/// environment (tests/check sets it under CI=true).
bool EveryCaseMustRun();

/// The launcher's path (tests/support/launch.cpp), built beside the suites.
const char* LauncherPath();

}  // namespace support
