#pragma once
/// The program's one pass through the dialogue, and the entry that wraps it.

#include "failures/failures.h"

namespace driver {

/// The dialogue from the dimension prompt to the final wait. A failure is
/// raised to the top level that is installed, and the dialogue is not resumed.
void Run();

/// The top level of the program: reports `failure` and ends the run with
/// status 1. The stages it was raised in are abandoned, not unwound: their
/// temporary texts live in their own frames and need no release.
[[noreturn]] void EndWithReport(const failures::Exception& failure,
                                const void* address) noexcept;

/// Prepares the process, installs the top level, runs the dialogue and ends
/// the process: status 0 after a completed run, 1 after a report.
[[noreturn]] void RunProgram() noexcept;

}  // namespace driver
