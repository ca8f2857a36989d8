#pragma once
/// The program's one pass through the dialogue, and the entry that wraps it.

namespace driver {

/// The dialogue from the dimension prompt to the final wait. A failure is
/// raised to the top level that is installed, and the dialogue is not resumed.
/// A test seam: the program enters through RunProgram; the fuzz target runs
/// the dialogue under a top level of its own.
void Run();

/// Prepares the process, installs the top level, runs the dialogue and ends
/// the process: status 0 after a completed run, 1 after a report.
[[noreturn]] void RunProgram() noexcept;

}  // namespace driver
