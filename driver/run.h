#pragma once
/// The program's one pass through the dialogue, and the entry that wraps it.

namespace driver {

/// The dialogue from the dimension prompt to the final wait. Failures leave it
/// as exceptions derived from Exception.
void Run();

/// Prepares the process, runs the dialogue under the one failure handler and
/// ends the process: status 0 after a completed run, 1 after a report.
[[noreturn]] void RunProgram() noexcept;

}  // namespace driver
